// pointbridge-convert: see ConverterCommand.h; `--help` describes the command line.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "app/convert/ConverterCommand.h"
#include "app/core/ControlCharacters.h"
#include "engine/platform/Log.h"

namespace {

// Standard output carries only the converted text, so the engine's log lines (a file that
// cannot be opened, say) go to standard error, with control characters from paths escaped
// and only the line feeds that end lines left as they are.
void logToStandardError(std::string_view piece) {
    std::size_t start = 0;
    for (std::size_t lineFeed = piece.find('\n'); start < piece.size(); lineFeed = piece.find('\n', start)) {
        const std::size_t end = lineFeed == std::string_view::npos ? piece.size() : lineFeed;
        const std::string line =
            vemra::tallymark::tallymarker::parsers::escapeControlCharacters(piece.substr(start, end - start));
        std::fwrite(line.data(), 1, line.size(), stderr);
        if (lineFeed == std::string_view::npos) {
            return;
        }
        std::fputc('\n', stderr);
        start = lineFeed + 1;
    }
}

bool writeAll(std::FILE* stream, std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
}

int runWithArguments(const std::vector<std::string_view>& arguments) {
#if defined(_WIN32)
    // The bytes must match the clipboard's: no line feed may become CR LF on the way out,
    // the messages read as they do on every other platform, and an export read from standard
    // input keeps its bytes too.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    engine::setLogSink(logToStandardError);
    // Standard output's buffer is given now: taken from the heap after the conversion, it
    // would cost the allocator a sweep of everything the conversion freed.
    static char outputBuffer[BUFSIZ];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    const auto output = vemra::tallymark::converter::runConverter(arguments);

    writeAll(stderr, output.standardError);
    if (!writeAll(stdout, output.standardOutput)) {
        std::fputs("error: standard output could not be written\n", stderr);
        return vemra::tallymark::converter::kConversionFailed;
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
