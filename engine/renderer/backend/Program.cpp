#include "engine/renderer/backend/Program.h"

#include <utility>

namespace engine::backend {

Program::Program(std::string vertexShader, std::string fragmentShader)
    : vertexShader_(std::move(vertexShader)), fragmentShader_(std::move(fragmentShader)) {}

}  // namespace engine::backend
