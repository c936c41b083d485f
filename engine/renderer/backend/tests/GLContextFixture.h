// A hidden GLFW window with an OpenGL compatibility context, made once per test process and
// current on the main thread for every display test.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

namespace engine::testing {

class GLContext {
public:
    static GLContext& instance() {
        static GLContext context;
        return context;
    }

    bool ready() const { return _window != nullptr; }
    const std::string& error() const { return _error; }
    GLFWwindow* window() const { return _window; }

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

private:
    static constexpr int kWindowWidth = 64;
    static constexpr int kWindowHeight = 64;

    GLContext() {
        if (!glfwInit()) {
            _error = "glfwInit failed (is an X server running? run the test under xvfb-run -a)";
            return;
        }
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_STENCIL_BITS, 8);
        _window = glfwCreateWindow(kWindowWidth, kWindowHeight, "backend test", nullptr, nullptr);
        if (!_window) {
            _error = "glfwCreateWindow failed for an OpenGL 2.1 compatibility context";
            return;
        }
        glfwMakeContextCurrent(_window);
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK) {
            _error = "glewInit failed";
            glfwDestroyWindow(_window);
            _window = nullptr;
        }
    }

    ~GLContext() {
        if (_window) {
            glfwDestroyWindow(_window);
        }
        glfwTerminate();
    }

    GLFWwindow* _window = nullptr;
    std::string _error;
};

// Base of display tests: fails the test when no context can be had.
class GLContextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GLContext::instance().ready()) << GLContext::instance().error(); }
};

}  // namespace engine::testing
