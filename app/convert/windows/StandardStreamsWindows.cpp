#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/convert/StandardStreams.h"

namespace vemra::tallymark::converter {
namespace {

// UTF-8 bytes converted and written at a time: well below what every console version takes
// in one call, and never an int overflow however long the text.
constexpr std::size_t kConsoleChunk = 8192;

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The longest start of `utf8` within a chunk that ends before a character, not inside one
// (a chunk of nothing but continuation bytes is taken whole).
std::size_t chunkLength(std::string_view utf8) {
    if (utf8.size() <= kConsoleChunk) {
        return utf8.size();
    }
    std::size_t length = kConsoleChunk;
    while (length > 0 && isContinuationByte(utf8[length])) {
        --length;
    }
    return length > 0 ? length : kConsoleChunk;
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

bool writeWide(HANDLE console, const std::wstring& wide) {
    std::size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        if (WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written,
                          nullptr) == 0 ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

bool writeToConsole(HANDLE console, std::string_view utf8) {
    while (!utf8.empty()) {
        const std::size_t length = chunkLength(utf8);
        const std::wstring wide = wideFromUtf8(utf8.substr(0, length));
        if (wide.empty() || !writeWide(console, wide)) {
            return false;
        }
        utf8.remove_prefix(length);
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
