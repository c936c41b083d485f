// pointbridge-convert: see ConverterCommand.h; `--help` describes the command line.
#include <cstdio>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "app/convert/ConverterCommand.h"
#include "engine/platform/Log.h"

namespace {

// Standard output carries only the converted text, so the engine's log lines (a file that
// cannot be opened, say) go to standard error.
void logToStandardError(std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stderr); }

bool writeAll(std::FILE* stream, std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // The bytes must match the clipboard's: no line feed may become CR LF on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    engine::setLogSink(logToStandardError);

    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto output = vemra::tallymark::converter::runConverter(arguments);

    writeAll(stderr, output.standardError);
    if (!writeAll(stdout, output.standardOutput)) {
        std::fputs("error: standard output could not be written\n", stderr);
        return vemra::tallymark::converter::kConversionFailed;
    }
    return output.status;
}
