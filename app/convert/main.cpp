// pointbridge-convert: see ConverterCommand.h; `--help` describes the command line.
#include <cstdio>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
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

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // The bytes must match the clipboard's: no line feed may become CR LF on the way out,
    // and an export read from standard input keeps its bytes too.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    engine::setLogSink(logToStandardError);
    // Standard output's buffer is given now: taken from the heap after the conversion, it
    // would cost the allocator a sweep of everything the conversion freed.
    static char outputBuffer[BUFSIZ];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto output = vemra::tallymark::converter::runConverter(arguments);

    writeAll(stderr, output.standardError);
    if (!writeAll(stdout, output.standardOutput)) {
        std::fputs("error: standard output could not be written\n", stderr);
        return vemra::tallymark::converter::kConversionFailed;
    }
    return output.status;
}
