#include <cstdio>

#include "engine/platform/Log.h"

namespace engine::detail {

// Standard output is the log on Linux; a debugger shows it in its console.
void writeLogPieceToPlatform(std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); }

void flushPlatformLog() { std::fflush(stdout); }

}  // namespace engine::detail
