// The engine's one log function: printf-style, no levels, one line per call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Formats like printf, appends one line feed and writes the text to the platform's log
// outputs (standard output everywhere, the debugger output on Windows) and to the log file
// once one is started. Never fails loudly:
// when memory for the text cannot be had, the call writes nothing.
void writeLog(const char* format, ...)
#if defined(__MINGW32__)
    // MinGW's libstdc++ switches the C library to its own C99 printf, which writeLog formats
    // with; the plain printf archetype there checks against the older Microsoft set without %zu.
    __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Largest piece handed to a log output in one write.
inline constexpr std::size_t kLogPieceSize = 16384;

// Receives every finished log text in pieces of at most kLogPieceSize bytes, never cut inside a
// UTF-8 character (each piece is converted on its own on Windows). Tests install
// their own to capture what is logged; passing nullptr restores the platform outputs.
using LogSink = void (*)(std::string_view piece);
void setLogSink(LogSink sink);

// Largest size of the log file; with the previous file kept beside it, the log takes at most
// twice this on disk.
inline constexpr std::size_t kLogFileSizeBound = std::size_t{4} << 20;

// Also writes every log text from now on to the UTF-8 file at `path`, appending to what it
// holds; at `sizeBound` the file becomes the previous log (LogFile) and a new one begins. The
// file is written whatever sink is installed. False, with a log line naming the file and the
// reason, when it cannot be opened; the log then goes on without a file.
bool startLogFile(const std::string& path, std::size_t sizeBound = kLogFileSizeBound);
void stopLogFile();
// The file the log goes to, for texts that send the user to the log; empty while there is none.
std::string logFilePath();

namespace detail {
// The length of the longest start of `text` of at most `limit` bytes that does not end inside
// a UTF-8 character. Text that is not UTF-8 (more continuation bytes in a row than a
// character holds) is cut at the limit.
std::size_t utf8LengthWithin(std::string_view text, std::size_t limit);

// The platform outputs: one implementation per operating system.
void writeLogPieceToPlatform(std::string_view piece);
void flushPlatformLog();
}  // namespace detail

}  // namespace engine
