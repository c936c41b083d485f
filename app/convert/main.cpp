// pointbridge-convert: see ConverterCommand.h; `--help` describes the command line.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "app/convert/ConverterCommand.h"
#include "app/convert/StandardStreams.h"
#include "app/core/ControlCharacters.h"
#include "engine/platform/Log.h"

namespace {

namespace converter = vemra::tallymark::converter;

// Standard output carries only the converted text, so the engine's log lines (a file that
// cannot be opened, say) go to standard error, with control characters from paths escaped
// and only the line feeds that end lines left as they are.
void logToStandardError(std::string_view piece) {
    std::string escaped;
    std::size_t start = 0;
    for (std::size_t lineFeed = piece.find('\n'); start < piece.size(); lineFeed = piece.find('\n', start)) {
        const std::size_t end = lineFeed == std::string_view::npos ? piece.size() : lineFeed;
        escaped +=
            vemra::tallymark::tallymarker::parsers::escapeControlCharacters(piece.substr(start, end - start));
        if (lineFeed == std::string_view::npos) {
            break;
        }
        escaped += '\n';
        start = lineFeed + 1;
    }
    converter::writeToStandardStream(converter::StandardStream::error, escaped);
}

int runWithArguments(const std::vector<std::string_view>& arguments) {
    // The bytes must match the clipboard's, the messages read as they do on every other
    // platform, and an export read from standard input keeps its bytes too.
    converter::prepareStandardStreams();
    engine::setLogSink(logToStandardError);
    // Standard output's buffer is given now: taken from the heap after the conversion, it
    // would cost the allocator a sweep of everything the conversion freed.
    static char outputBuffer[BUFSIZ];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    const auto output = converter::runConverter(arguments);

    converter::writeToStandardStream(converter::StandardStream::error, output.standardError);
    if (!converter::writeToStandardStream(converter::StandardStream::output, output.standardOutput)) {
        converter::writeToStandardStream(converter::StandardStream::error,
                                         "error: standard output could not be written\n");
        return converter::kConversionFailed;
    }
    return output.status;
}

#if defined(_WIN32)
std::string utf8FromWide(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}
#endif

}  // namespace

#if defined(_WIN32)
// The wide entry point: the narrow argv of a Windows program is in the ANSI code page, which
// turns names such as "Зоя.xml" into question marks.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> texts;
    for (int i = 1; i < argc; ++i) {
        texts.push_back(utf8FromWide(argv[i]));
    }
    return runWithArguments({texts.begin(), texts.end()});
}
#else
int main(int argc, char** argv) { return runWithArguments({argv + (argc > 0 ? 1 : 0), argv + argc}); }
#endif
