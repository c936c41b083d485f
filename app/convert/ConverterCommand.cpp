#include "app/convert/ConverterCommand.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"
#include "app/core/CsvParserRegistry.h"
#include "app/core/EntryTexts.h"
#include "app/core/ImportFile.h"
#include "app/core/NamesTable.h"
#include "app/core/XmlParserRegistry.h"

namespace vemra::tallymark::converter {

namespace {

namespace parsers = tallymarker::parsers;
namespace data = tallymarker::data;

constexpr std::string_view kUsageLine =
    "Usage: pointbridge-convert [--names NAMES.csv] [--describe] EXPORT.xml\n";

constexpr std::string_view kStandardInputPath = "-";

constexpr std::string_view kHelpText =
    "\n"
    "Converts a points-history or loot-history export of the raid-points addon into chat-bot\n"
    "commands: exactly the text the Pointbridge window puts on the clipboard, one command per\n"
    "line, each ending in a line feed.\n"
    "\n"
    "Options:\n"
    "  --names NAMES.csv  import the names-translation CSV first, as the window's first button\n"
    "                     does (chat name in the first column, in-game name in the last); the\n"
    "                     commands then name players by their chat names\n"
    "  --describe         write the descriptions of the records instead of the commands\n"
    "  -h, --help, /?     show this text and exit\n"
    "  --                 end of options; the next argument is the export even if it begins\n"
    "                     with '-'\n"
    "\n"
    "An EXPORT.xml of '-' reads the export from standard input. Either file is refused when it\n"
    "is larger than 1 GiB.\n"
    "\n"
    "Standard output receives the commands (or, with --describe, the descriptions) and nothing\n"
    "else. Warnings, such as an entry whose values do not match its players and that was\n"
    "skipped, go to standard error, with control characters of the files escaped. Relative\n"
    "paths are taken relative to the working directory.\n"
    "\n"
    "Exit status:\n"
    "  0  converted\n"
    "  1  a file could not be converted; the error is on standard error and nothing is\n"
    "     written to standard output\n"
    "  2  the command line was not understood\n";

struct Options {
    std::optional<std::string> namesPath;
    std::optional<std::string> exportPath;
    bool describe = false;
    bool help = false;
};

struct UsageProblem {
    std::string text;
};

ConverterOutput usageError(const std::string& problem) {
    ConverterOutput output;
    output.status = kUsageError;
    output.standardError = fmt::format("{}: {}\n{}Try '{} --help' for more information.\n", kProgramName,
                                       parsers::escapeControlCharacters(problem), kUsageLine, kProgramName);
    return output;
}

std::optional<UsageProblem> setNamesPath(Options& options, std::string_view path) {
    if (options.namesPath) {
        return UsageProblem{"--names is given more than once"};
    }
    options.namesPath = std::string(path);
    return std::nullopt;
}

std::optional<UsageProblem> setExportPath(Options& options, std::string_view path) {
    if (options.exportPath) {
        return UsageProblem{fmt::format("only one export can be converted at a time, but '{}' follows '{}'",
                                        path, *options.exportPath)};
    }
    options.exportPath = std::string(path);
    return std::nullopt;
}

// "/?" is how help is asked for on Windows; no export is named that.
bool isHelpOption(std::string_view argument) {
    return argument == "--help" || argument == "-h" || argument == "/?";
}

std::optional<UsageProblem> readOptions(std::span<const std::string_view> arguments, Options& options) {
    constexpr std::string_view kNamesPrefix = "--names=";
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        std::optional<UsageProblem> problem;
        if (!optionsEnded && isHelpOption(argument)) {
            options.help = true;
        } else if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            problem = setExportPath(options, argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--describe") {
            options.describe = true;
        } else if (argument == "--names") {
            if (index + 1 == arguments.size()) {
                return UsageProblem{"--names needs the path of a names CSV"};
            }
            problem = setNamesPath(options, arguments[++index]);
        } else if (argument.starts_with(kNamesPrefix)) {
            problem = setNamesPath(options, argument.substr(kNamesPrefix.size()));
        } else {
            return UsageProblem{fmt::format("unknown option '{}'", argument)};
        }
        if (problem) {
            return problem;
        }
    }
    return std::nullopt;
}

// Paths are read as they are given, so a relative one means what it means in the shell that
// started the converter.
std::string readInput(const std::string& path, std::FILE* standardInput) {
    if (path != kStandardInputPath) {
        return parsers::readImportText(path);
    }
    parsers::ImportFile input = parsers::readImportStream(standardInput);
    if (input.status == parsers::ImportStatus::readFailed) {
        throw std::runtime_error("standard input could not be read");
    }
    if (input.status != parsers::ImportStatus::read) {
        throw std::logic_error(parsers::importFailureText(input.status, path));
    }
    return std::move(input.bytes);
}

// The descriptions come from the records; the commands are written straight from the
// parse, through the same formatter the records use.
parsers::CommandsResult convertExport(const std::string& exportPath, bool describe,
                                      const parsers::NamesTableHolder& names, std::FILE* standardInput) {
    const parsers::XmlParserRegistry registry(&names);
    const std::string input = readInput(exportPath, standardInput);
    const parsers::ImportSource source = parsers::ImportSource::file(exportPath);
    if (!describe) {
        return registry.convertTextToCommands(input, source);
    }
    parsers::ParseResult records = registry.parseText(input, source);
    return {.commands = data::joinDescriptions(records.entries),
            .warnings = std::move(records.warnings),
            .history = *records.history};
}

void addWarnings(const std::vector<std::string>& warnings, std::string& standardError) {
    for (const std::string& warning : warnings) {
        standardError += fmt::format("warning: {}\n", warning);
    }
}

ConverterOutput convert(const Options& options, std::FILE* standardInput) {
    ConverterOutput output;
    try {
        parsers::NamesTableHolder names;
        if (options.namesPath) {
            std::vector<std::string> namesWarnings;
            parsers::CsvParserRegistry(&names).parse(parsers::readImportText(*options.namesPath),
                                                     parsers::ImportSource::file(*options.namesPath),
                                                     parsers::CsvType::namesTranslation, &namesWarnings);
            addWarnings(namesWarnings, output.standardError);
        }
        parsers::CommandsResult result =
            convertExport(*options.exportPath, options.describe, names, standardInput);
        addWarnings(result.warnings, output.standardError);
        output.standardOutput = std::move(result.commands);
    } catch (const std::exception& error) {
        output.status = kConversionFailed;
        output.standardOutput.clear();
        output.standardError += fmt::format("error: {}\n", error.what());
    }
    return output;
}

}  // namespace

ConverterOutput runConverter(std::span<const std::string_view> arguments, std::FILE* standardInput) {
    Options options;
    if (const std::optional<UsageProblem> problem = readOptions(arguments, options)) {
        return usageError(problem->text);
    }
    if (options.help) {
        ConverterOutput output;
        output.standardOutput = std::string(kUsageLine) + std::string(kHelpText);
        return output;
    }
    if (!options.exportPath) {
        return usageError("no export given");
    }
    return convert(options, standardInput);
}

}  // namespace vemra::tallymark::converter
