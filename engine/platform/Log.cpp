/*
 * Turns a printf-style call into one finished line and delivers it twice: in pieces to the
 * installed sink or, without one, to the platform's outputs, then whole to the log file, which
 * ignores it while none is open. Formatting uses a buffer of the call's own, so threads share just
 * the atomic sink pointer and the one LogFile, whose uses here are all made under logFileLock.
 */
#include "engine/platform/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "engine/platform/LogFile.h"

namespace engine {
namespace {

constexpr std::size_t kInitialBufferSize = 16384;
// Room kept free after the formatted text for the line feed and the terminating zero.
constexpr std::size_t kReservedTail = 3;

std::atomic<LogSink> installedSink{nullptr};

// Lines may come from worker threads; one file write at a time keeps them whole.
std::mutex logFileLock;
LogFile& logFile() {
    static LogFile file;
    return file;
}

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
        // vsnprintf uses up the list it reads, so each try gets a copy and a larger try can start
        // again from the first argument.
        va_copy(attempt, args);
        const int needed = std::vsnprintf(buffer.get(), capacity - kReservedTail, format, attempt);
        va_end(attempt);
        // A negative result gives no length to grow to, so the capacity is doubled instead, until
        // a try with more than 2^30 bytes has failed too.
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
        // The length is now known, so the next try fits: a text of 20000 bytes fails at 16384,
        // then gets 20004, whose limit is 20001.
        capacity = static_cast<std::size_t>(needed) + kReservedTail + 1;
    }
}

std::size_t nextPieceLength(std::string_view rest) { return detail::utf8LengthWithin(rest, kLogPieceSize); }

void emit(std::string_view text) {
    // Read once, so that all pieces of one text reach the same output even if setLogSink runs
    // meanwhile.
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
    const std::lock_guard<std::mutex> guard(logFileLock);
    logFile().write(text);
}

}  // namespace

void setLogSink(LogSink sink) { installedSink.store(sink); }

bool startLogFile(const std::string& path, std::size_t sizeBound) {
    std::string error;
    bool opened = false;
    {
        const std::lock_guard<std::mutex> guard(logFileLock);
        opened = logFile().open(path, sizeBound, error);
    }
    // Logged only after the lock is released: emit takes the same mutex, which is not recursive,
    // and would deadlock.
    if (!opened) {
        writeLog("startLogFile: cannot open '%s' for the log: %s", path.c_str(), error.c_str());
    }
    return opened;
}

void stopLogFile() {
    const std::lock_guard<std::mutex> guard(logFileLock);
    logFile().close();
}

std::string logFilePath() {
    const std::lock_guard<std::mutex> guard(logFileLock);
    return logFile().path();
}

namespace detail {

std::size_t utf8LengthWithin(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    const auto isContinuationByte = [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
    };
    constexpr std::size_t kLongestCharacter = 4;
    // text[limit] is the first byte left out, and the cut is good when that byte begins a
    // character. With limit 4 and three ASCII letters before a three-byte character, byte 4 is a
    // continuation and byte 3 the lead, so 3 is returned.
    for (std::size_t back = 0; back < kLongestCharacter && back <= limit; ++back) {
        if (!isContinuationByte(text[limit - back])) {
            return limit - back;
        }
    }
    return limit;
}

}  // namespace detail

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
