/*
 * Stores both shader sources, taken by value so that temporaries move in uncopied.
 */
#include "engine/renderer/backend/Program.h"

#include <utility>

namespace engine::backend {

Program::Program(std::string vertexShader, std::string fragmentShader)
    : _vertexShader(std::move(vertexShader)), _fragmentShader(std::move(fragmentShader)) {}

}  // namespace engine::backend
