/*
 * Turns the converter's arguments into one ConverterOutput, a status and the text for both
 * streams, without writing to either stream. readOptions fills Options, runConverter settles help
 * and clashing options, and convert then does the file work. A names CSV, when given, is parsed
 * first into a holder that the export's parsers are handed afterwards. The export then takes one
 * of three routes: descriptions, commands passed to deliverCommands, or, with --sent, parsed
 * entries passed to deliverNewEntries. Command-line problems travel back as returned values, while
 * failures to read or parse are thrown and become an error line in convert.
 */
#include "app/convert/ConverterCommand.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/convert/ConverterDelivery.h"
#include "app/core/ControlCharacters.h"
#include "app/core/CsvParserRegistry.h"
#include "app/core/EntryTexts.h"
#include "app/core/ImportFile.h"
#include "app/core/NamesTable.h"
#include "app/core/SentEntriesStore.h"
#include "app/core/XmlParserRegistry.h"

namespace vemra::tallymark::converter {

namespace {

namespace parsers = tallymarker::parsers;
namespace data = tallymarker::data;

// Ends in a line feed because usageError puts its hint straight after it and the help text
// continues from it.
constexpr std::string_view kUsageLine =
    "Usage: pointbridge-convert [--names NAMES.csv] [--describe] [--part-size N] [--part K]\n"
    "                           [--sent FILE] EXPORT.xml\n";

constexpr std::string_view kStandardInputPath = "-";

// Follows kUsageLine directly, hence the empty first line. Nothing ties this text to the code: the
// default part size comes from data::kDefaultPartSize in deliverCommands and the statuses from
// ExitStatus, so a change to either has to be repeated here.
constexpr std::string_view kHelpText =
    "\n"
    "Converts a points-history or loot-history export of the raid-points addon into chat-bot\n"
    "commands: exactly the text the Pointbridge window puts on the clipboard, one command per\n"
    "line, each ending in a line feed (the window gives them in parts; see --part-size).\n"
    "\n"
    "Options:\n"
    "  --names NAMES.csv  import the names-translation CSV first, as the window's first button\n"
    "                     does (chat name in the first column, in-game name in the last); the\n"
    "                     commands then name players by their chat names\n"
    "  --describe         write the descriptions of the records instead of the commands\n"
    "  --part-size N      cut the commands into parts of at most N characters, as the chat\n"
    "                     counts them (UTF-16 code units), only at line ends, as the window\n"
    "                     puts them on the clipboard; 0 keeps them in one part. Standard\n"
    "                     error says how many parts there are. Without --part-size and\n"
    "                     --part the commands are written whole\n"
    "  --part K           write only part K (counted from 1) instead of all parts with one\n"
    "                     empty line between them; parts of 2000 without --part-size\n"
    "  --sent FILE        leave out the entries FILE lists as printed before, and add the\n"
    "                     ones printed now to it (the memory file the window keeps of what\n"
    "                     it put on the clipboard, in the same format); it is made when\n"
    "                     missing, and a damaged one is kept as FILE.damaged. With --part,\n"
    "                     only that part's entries are added, so the next run's part 1 is\n"
    "                     what follows\n"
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

// The paths are optional so that a second one on the command line can be told from the first.
// convert dereferences exportPath unchecked, which is why runConverter tests it beforehand.
struct Options {
    std::optional<std::string> namesPath;
    std::optional<std::string> exportPath;
    bool describe = false;
    bool help = false;
    DeliveryOptions delivery;
};

// Appends to what is already there, so warnings appear in the order of the calls: the names CSV's
// first, then the export's.
void addWarnings(const std::vector<std::string>& warnings, std::string& standardError) {
    for (const std::string& warning : warnings) {
        standardError += fmt::format("warning: {}\n", warning);
    }
}

// Returned inside an optional; an empty optional means the argument was accepted.
struct UsageProblem {
    std::string text;
};

// The problem may quote an argument as typed, so it is escaped. The usage line is not, as its line
// feeds have to stay.
ConverterOutput usageError(const std::string& problem) {
    ConverterOutput output;
    output.status = kUsageError;
    output.standardError = fmt::format("{}: {}\n{}Try '{} --help' for more information.\n", kProgramName,
                                       parsers::escapeControlCharacters(problem), kUsageLine, kProgramName);
    return output;
}

// Keeps the first path and refuses a second one, even when both are the same.
std::optional<UsageProblem> setNamesPath(Options& options, std::string_view path) {
    if (options.namesPath) {
        return UsageProblem{"--names is given more than once"};
    }
    options.namesPath = std::string(path);
    return std::nullopt;
}

// With the arguments 'a.xml b.xml', the second call reports that 'b.xml' follows 'a.xml'.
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

// Goes through the arguments once and stops at the first problem, leaving options partly filled,
// so the caller must not use them then. A help option does not end the loop: '--help --nonsense'
// is still reported as an unknown option. After '--' each argument counts as an export path, so
// '-- --help' names a file.
std::optional<UsageProblem> readOptions(std::span<const std::string_view> arguments, Options& options) {
    constexpr std::string_view kNamesPrefix = "--names=";
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        std::optional<UsageProblem> problem;
        std::string deliveryProblem;
        // Has to come before the path test, since '/?' has no leading dash and would be taken for
        // the export.
        if (!optionsEnded && isHelpOption(argument)) {
            options.help = true;
        } else if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            // A lone '-' begins with a dash but is still a path, which readInput takes as standard
            // input.
            problem = setExportPath(options, argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--describe") {
            options.describe = true;
        } else if (argument == "--names") {
            if (index + 1 == arguments.size()) {
                return UsageProblem{"--names needs the path of a names CSV"};
            }
            // The next argument is the path whatever it looks like, so '--names --describe' asks
            // for a file called '--describe'. Moving index here keeps the loop from reading the
            // value again as an argument.
            problem = setNamesPath(options, arguments[++index]);
        } else if (argument.starts_with(kNamesPrefix)) {
            problem = setNamesPath(options, argument.substr(kNamesPrefix.size()));
        } else if (const OptionMatch match =
                       readDeliveryOption(arguments, index, options.delivery, deliveryProblem);
                   match != OptionMatch::other) {
            // OptionMatch::read needs nothing more, as readDeliveryOption has already stored the
            // value and moved index past it.
            if (match == OptionMatch::problem) {
                return UsageProblem{deliveryProblem};
            }
        } else {
            return UsageProblem{fmt::format("unknown option '{}'", argument)};
        }
        // Passes on the refusals of setNamesPath and setExportPath; the other branches return
        // theirs at once.
        if (problem) {
            return problem;
        }
    }
    return std::nullopt;
}

// The memory file is kept through the file utilities, which would look for a relative path
// along their search paths; the converter's paths mean what they mean in the shell that
// started it.
std::string absoluteFromWorkingDirectory(const std::string& path) {
    // An empty path names no file to resolve, so it is handed on as it is.
    if (path.empty()) {
        return path;
    }
    // Through char8_t: a narrow path means the ANSI code page on Windows, where the
    // arguments are UTF-8.
    const std::u8string absolute =
        std::filesystem::absolute(std::filesystem::path(std::u8string(path.begin(), path.end()))).u8string();
    // Copied back byte by byte, so the narrow string holds UTF-8 just as the argument did.
    return std::string(absolute.begin(), absolute.end());
}

// Paths are read as they are given, so a relative one means what it means in the shell that
// started the converter.
std::string readInput(const std::string& path, std::FILE* standardInput) {
    if (path != kStandardInputPath) {
        return parsers::readImportText(path);
    }
    parsers::ImportFile input = parsers::readImportStream(standardInput);
    if (input.status == parsers::ImportStatus::readFailed) {
        // This exception and the one below differ in type but both derive from std::exception,
        // which convert catches, so either ends as an error line and kConversionFailed.
        throw std::runtime_error("standard input could not be read");
    }
    if (input.status != parsers::ImportStatus::read) {
        throw std::logic_error(parsers::importFailureText(input.status, path));
    }
    // A member of a local variable is not moved implicitly on return; without std::move the whole
    // export would be copied.
    return std::move(input.bytes);
}

// Serves the two routes that need separate records, descriptions and --sent. The source is
// labelled with the path as given, which is '-' for standard input.
parsers::ParseResult parseExport(const std::string& exportPath, const parsers::NamesTableHolder& names,
                                 std::FILE* standardInput) {
    return parsers::XmlParserRegistry(&names).parseText(readInput(exportPath, standardInput),
                                                        parsers::ImportSource::file(exportPath));
}

// The descriptions come from the records; the commands are written straight from the
// parse, through the same formatter the records use.
parsers::CommandsResult convertExport(const std::string& exportPath, bool describe,
                                      const parsers::NamesTableHolder& names, std::FILE* standardInput) {
    if (describe) {
        parsers::ParseResult records = parseExport(exportPath, names, standardInput);
        // The descriptions travel in the commands field, so convert can handle the warnings of
        // both kinds of result alike.
        return {.commands = data::joinDescriptions(records.entries),
                .warnings = std::move(records.warnings),
                .historyWarnings = std::move(records.historyWarnings),
                .history = *records.history};
    }
    return parsers::XmlParserRegistry(&names).convertTextToCommands(readInput(exportPath, standardInput),
                                                                    parsers::ImportSource::file(exportPath));
}

// The commands of the entries the memory file does not list, and the memory file told
// which were printed.
Delivery deliverUnsent(const Options& options, const parsers::NamesTableHolder& names,
                       std::FILE* standardInput, std::string& standardError) {
    // Parsed before the store is built, so an export that cannot be read or parsed leaves by
    // exception before the memory file is involved.
    parsers::ParseResult records = parseExport(*options.exportPath, names, standardInput);
    // These go straight into the caller's text and not into the Delivery, so they stand ahead of
    // the notes about the store.
    addWarnings(records.warnings, standardError);
    addWarnings(records.historyWarnings, standardError);
    data::SentEntriesStore store(absoluteFromWorkingDirectory(*options.delivery.sentPath));
    // The time is taken once, so the entries recorded by this run share it.
    return deliverNewEntries(records.entries, options.delivery, store, std::time(nullptr));
}

// `output` holds what the conversion wrote to standard error so far.
ConverterOutput delivered(Delivery delivery, ConverterOutput output) {
    if (delivery.usageProblem) {
        // Whether a part exists is known only after the conversion, so this usage error can follow
        // warnings; they are kept and stand before the usage text. Starting from a fresh output
        // leaves standard output empty.
        ConverterOutput usage = usageError(*delivery.usageProblem);
        usage.standardError = output.standardError + delivery.standardError + usage.standardError;
        return usage;
    }
    output.standardError += delivery.standardError;
    output.standardOutput = std::move(delivery.standardOutput);
    return output;
}

// Relies on runConverter having made sure that an export is named and that --describe comes
// without part or memory options.
ConverterOutput convert(const Options& options, std::FILE* standardInput) {
    ConverterOutput output;
    try {
        // One holder serves both registries. It has to be filled before the export is parsed, or
        // the chat names would come too late for the commands.
        parsers::NamesTableHolder names;
        if (options.namesPath) {
            std::vector<std::string> namesWarnings;
            parsers::CsvParserRegistry(&names).parse(parsers::readImportText(*options.namesPath),
                                                     parsers::ImportSource::file(*options.namesPath),
                                                     parsers::CsvType::namesTranslation, &namesWarnings);
            addWarnings(namesWarnings, output.standardError);
        }
        // Leaving entries out takes separate records, not finished command text, hence a route of
        // its own that skips convertExport.
        if (options.delivery.sentPath) {
            Delivery unsent = deliverUnsent(options, names, standardInput, output.standardError);
            return delivered(std::move(unsent), std::move(output));
        }
        parsers::CommandsResult result =
            convertExport(*options.exportPath, options.describe, names, standardInput);
        addWarnings(result.warnings, output.standardError);
        addWarnings(result.historyWarnings, output.standardError);
        // result.commands holds descriptions here, and they bypass deliverCommands and its
        // splitting.
        if (options.describe) {
            output.standardOutput = std::move(result.commands);
            return output;
        }
        return delivered(deliverCommands(std::move(result.commands), options.delivery), std::move(output));
    } catch (const std::exception& error) {
        // The error line follows whatever warnings standardError holds, while the output text is
        // dropped so that a failed run prints no half result.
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
    // Comes before the export check, since '--help' alone names no export, but after readOptions
    // has accepted the whole command line.
    if (options.help) {
        ConverterOutput output;
        output.standardOutput = std::string(kUsageLine) + std::string(kHelpText);
        return output;
    }
    if (!options.exportPath) {
        return usageError("no export given");
    }
    // partsAsked is true for '--part-size 0' as well, so that is refused together with --describe
    // too.
    if (options.describe && options.delivery.partsAsked()) {
        return usageError("--describe writes descriptions, which are not cut into parts");
    }
    if (options.describe && options.delivery.sentPath) {
        return usageError("--describe writes descriptions, which mark no entry as sent");
    }
    return convert(options, standardInput);
}

}  // namespace vemra::tallymark::converter
