// The second yardstick for the program's start-up: the bare window of bare_window, which then
// draws what the program's first frame needs of the driver and nothing else. It compiles the
// engine's own colour and texture programs, fills the window with a white quad drawn by the
// first and blends one textured quad over it with the second, presents that once and waits
// for the close. On a software driver compiling and running these two programs is most of a
// drawing program's start-up cost, so the program is measured against this as well.
#include <array>
#include <cstddef>
#include <cstdio>

#include "bench/YardstickWindow.h"
#include "engine/renderer/shaders/BuiltinShaders.h"

namespace {

GLuint compileShader(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE ? shader : 0;
}

// Attribute locations as the engine binds them: position 0, colour 1, texture coordinate 2.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource) {
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0) {
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_texCoord");
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE ? program : 0;
}

struct Vertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

// Two triangles over the rectangle from (left, bottom) to (right, top) in clip space.
std::array<Vertex, 6> quad(float left, float bottom, float right, float top) {
    return {{{left, bottom, 0, 1, 1, 1, 1, 0, 0},
             {right, bottom, 0, 1, 1, 1, 1, 1, 0},
             {right, top, 0, 1, 1, 1, 1, 1, 1},
             {left, bottom, 0, 1, 1, 1, 1, 0, 0},
             {right, top, 0, 1, 1, 1, 1, 1, 1},
             {left, top, 0, 1, 1, 1, 1, 0, 1}}};
}

void drawQuad(GLuint program, const std::array<Vertex, 6>& vertices, bool textured) {
    static constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "u_MVPMatrix"), 1, GL_FALSE, kIdentity.data());
    const auto* base = reinterpret_cast<const char*>(vertices.data());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), base);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, r));
    if (textured) {
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, u));
    } else {
        glDisableVertexAttribArray(2);
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}

}  // namespace

int main() {
    GLFWwindow* window = bench::openYardstickWindow("drawing_window");
    if (window == nullptr) {
        return 1;
    }
    const GLuint colourProgram =
        linkProgram(engine::shaders::positionColorVert, engine::shaders::positionColorFrag);
    const GLuint textureProgram =
        linkProgram(engine::shaders::positionTextureColorVert, engine::shaders::positionTextureColorFrag);
    if (colourProgram == 0 || textureProgram == 0) {
        std::fputs("drawing_window: the engine's programs did not compile\n", stderr);
        glfwTerminate();
        return 1;
    }
    GLuint texture = 0;
    const std::array<unsigned char, 4> greyPixel{128, 128, 128, 255};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, greyPixel.data());

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawQuad(colourProgram, quad(-1, -1, 1, 1), false);
    drawQuad(textureProgram, quad(-0.5f, -0.25f, 0.5f, 0.25f), true);
    bench::presentAndWaitForClose(window);
    return 0;
}
