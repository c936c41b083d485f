// One GLSL shader stage compiled by the driver.
#pragma once

#include <GL/glew.h>

#include "engine/renderer/backend/ShaderModule.h"

namespace engine::backend {

class ShaderModuleGL final : public ShaderModule {
public:
    ShaderModuleGL(ShaderStage stage, const std::string& source);
    ~ShaderModuleGL() override;

    // 0 when the source did not compile.
    GLuint shader() const { return _shader; }

private:
    GLuint _shader = 0;
};

}  // namespace engine::backend
