// The yardstick for the program's start-up: a bare GLFW + GLEW program that opens the same
// window with the same framebuffer, clears it once, presents it and waits for the close.
#include "bench/YardstickWindow.h"

int main() {
    GLFWwindow* window = bench::openYardstickWindow("bare_window");
    if (window == nullptr) {
        return 1;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    bench::presentAndWaitForClose(window);
    return 0;
}
