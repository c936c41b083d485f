#include "engine/platform/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine {
namespace {

constexpr std::size_t kInitialBufferSize = 16384;
// Room kept free after the formatted text for the line feed and the terminating zero.
constexpr std::size_t kReservedTail = 3;

std::atomic<LogSink> installedSink{nullptr};

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<char, FreeDeleter>;

// Formats into a heap buffer that grows until the whole text fits; returns the text's length,
// or a negative value when formatting or an allocation failed.
long formatIntoBuffer(Buffer& buffer, const char* format, va_list args) {
    std::size_t capacity = kInitialBufferSize;
    for (;;) {
        Buffer grown{static_cast<char*>(std::realloc(buffer.release(), capacity))};
        if (!grown) {
            return -1;
        }
        buffer = std::move(grown);
        va_list attempt;
        va_copy(attempt, args);
        const int needed = std::vsnprintf(buffer.get(), capacity - kReservedTail, format, attempt);
        va_end(attempt);
        if (needed < 0) {
            if (capacity > (std::size_t{1} << 30)) {
                return -1;
            }
            capacity *= 2;
            continue;
        }
        if (static_cast<std::size_t>(needed) < capacity - kReservedTail) {
            return needed;
        }
        capacity = static_cast<std::size_t>(needed) + kReservedTail + 1;
    }
}

bool isUtf8ContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The length of the next piece: at most kLogPieceSize bytes, shortened so that it does not end
// inside a UTF-8 character, since each piece is converted on its own. Text that is not UTF-8
// (more continuation bytes in a row than a character holds) is cut at the limit.
std::size_t nextPieceLength(std::string_view rest) {
    if (rest.size() <= kLogPieceSize) {
        return rest.size();
    }
    constexpr std::size_t kLongestCharacter = 4;
    for (std::size_t back = 0; back < kLongestCharacter; ++back) {
        if (!isUtf8ContinuationByte(rest[kLogPieceSize - back])) {
            return kLogPieceSize - back;
        }
    }
    return kLogPieceSize;
}

void emit(std::string_view text) {
    const LogSink sink = installedSink.load();
    std::size_t pieceLength = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += pieceLength) {
        pieceLength = nextPieceLength(text.substr(offset));
        const std::string_view piece = text.substr(offset, pieceLength);
        if (sink) {
            sink(piece);
        } else {
            detail::writeLogPieceToPlatform(piece);
        }
    }
    if (!sink) {
        detail::flushPlatformLog();
    }
}

}  // namespace

void setLogSink(LogSink sink) { installedSink.store(sink); }

void writeLog(const char* format, ...) {
    Buffer buffer;
    va_list args;
    va_start(args, format);
    const long length = formatIntoBuffer(buffer, format, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    char* text = buffer.get();
    text[length] = '\n';
    text[length + 1] = '\0';
    emit(std::string_view{text, static_cast<std::size_t>(length) + 1});
}

}  // namespace engine
