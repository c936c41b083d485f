// The built-in shader programs, compiled and linked together on first use.
#pragma once

#include <map>
#include <string>

#include "engine/renderer/backend/Program.h"

namespace engine::backend {

class ProgramCache {
public:
    static ProgramCache* instance();
    // Releases every built-in program and the shader cache.
    static void destroyInstance();

    // Null when the type is not a registered built-in.
    Program* builtinProgram(ProgramType type) const;

    ~ProgramCache();

private:
    ProgramCache() = default;
    void addBuiltinPrograms();
    void addProgram(ProgramType type, const std::string& vertexSource, const std::string& fragmentSource);

    std::map<ProgramType, Program*> _programs;
};

}  // namespace engine::backend
