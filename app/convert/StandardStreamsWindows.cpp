#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/convert/StandardStreams.h"

namespace vemra::tallymark::converter {
namespace {

// Well below what every console version takes in one call.
constexpr std::size_t kConsoleChunk = 8192;

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Ill-formed bytes (a path from a file, say) become U+FFFD, as any UTF-8 reader shows them.
std::wstring wideFromUtf8(std::string_view utf8) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    }
    return wide;
}

// A chunk never ends between the two halves of a surrogate pair.
bool writeToConsole(HANDLE console, std::string_view utf8) {
    const std::wstring wide = wideFromUtf8(utf8);
    std::size_t done = 0;
    while (done < wide.size()) {
        std::size_t count = std::min(kConsoleChunk, wide.size() - done);
        if (done + count < wide.size() && IS_HIGH_SURROGATE(wide[done + count - 1])) {
            --count;
        }
        DWORD written = 0;
        if (WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(count), &written, nullptr) == 0 ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

void prepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}

bool writeToStandardStream(StandardStream stream, std::string_view utf8) {
    const bool toOutput = stream == StandardStream::output;
    std::FILE* file = toOutput ? stdout : stderr;
    const HANDLE handle = GetStdHandle(toOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (isConsole(handle)) {
        // Whatever the C runtime still holds goes first, so the order on screen is kept.
        std::fflush(file);
        return writeToConsole(handle, utf8);
    }
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size();
    return std::fflush(file) == 0 && written;
}

}  // namespace vemra::tallymark::converter
