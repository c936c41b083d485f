// The built-in shader programs, each compiled and linked the first time it is asked for: a
// screen uses two or three of the thirty, and a compiled program costs start-up time and, on a
// software driver, megabytes of generated code.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "engine/renderer/backend/Program.h"

namespace engine::backend {

class ProgramCache {
public:
    static ProgramCache* instance();
    // Releases every built-in program and the shader cache.
    static void destroyInstance();

    // Built on first request; null when the type is not a registered built-in.
    Program* builtinProgram(ProgramType type);
    // How many built-in programs have been built so far.
    std::size_t builtProgramCount() const { return _programs.size(); }

    ~ProgramCache();

private:
    ProgramCache() = default;
    Program* addBuiltinProgram(ProgramType type);

    std::map<ProgramType, Program*> _programs;
};

}  // namespace engine::backend
