// The window the start-up yardsticks open: the program's size and framebuffer, made current,
// with GLEW loaded, and the wait for its close once the picture is presented.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>

namespace bench {

// Null, with a line on standard error naming the program, when any step fails.
inline GLFWwindow* openYardstickWindow(const char* program) {
    if (glfwInit() != GLFW_TRUE) {
        std::fprintf(stderr, "%s: glfwInit failed\n", program);
        return nullptr;
    }
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_SAMPLES, 0);
    GLFWwindow* window = glfwCreateWindow(900, 480, "Pointbridge", nullptr, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "%s: the window could not be created\n", program);
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "%s: glewInit failed\n", program);
        glfwTerminate();
        return nullptr;
    }
    return window;
}

inline void presentAndWaitForClose(GLFWwindow* window) {
    glfwSwapBuffers(window);
    while (glfwWindowShouldClose(window) != GLFW_TRUE) {
        glfwWaitEvents();
    }
    glfwTerminate();
}

}  // namespace bench
