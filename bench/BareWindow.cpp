// The yardstick for the program's start-up: a bare GLFW + GLEW program that opens the same
// window with the same framebuffer, clears it once, presents it and waits for the close.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>

int main() {
    if (glfwInit() != GLFW_TRUE) {
        std::fputs("bare_window: glfwInit failed\n", stderr);
        return 1;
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
        std::fputs("bare_window: the window could not be created\n", stderr);
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    if (glewInit() != GLEW_OK) {
        std::fputs("bare_window: glewInit failed\n", stderr);
        glfwTerminate();
        return 1;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glfwSwapBuffers(window);
    while (glfwWindowShouldClose(window) != GLFW_TRUE) {
        glfwWaitEvents();
    }
    glfwTerminate();
    return 0;
}
