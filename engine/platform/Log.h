// The engine's one log function: printf-style, no levels, one line per call.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// Formats like printf, appends one line feed and writes the text to the platform's log
// outputs (standard output everywhere, the debugger output on Windows). Never fails loudly:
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

namespace detail {
// The platform outputs: one implementation per operating system.
void writeLogPieceToPlatform(std::string_view piece);
void flushPlatformLog();
}  // namespace detail

}  // namespace engine
