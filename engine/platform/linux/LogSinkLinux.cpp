#include <cstdio>

#include "engine/platform/Log.h"
#include "engine/platform/LogFile.h"

namespace engine::detail {

// Standard output is the log on Linux; a debugger shows it in its console.
void writeLogPieceToPlatform(std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); }

void flushPlatformLog() { std::fflush(stdout); }

// File names are bytes on Linux, UTF-8 on any ordinary system.
std::FILE* openLogFile(const std::string& path, bool emptyFirst) {
    return std::fopen(path.c_str(), emptyFirst ? "wbe" : "abe");
}

bool replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace engine::detail
