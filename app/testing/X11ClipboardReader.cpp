/*
 * Runs xclip as a child and collects its output through a pipe, while pump keeps the caller's own
 * event handling alive. Without that, a clipboard owned by the calling process could not be
 * delivered, as xclip waits for the owner's answer. Reading stops at end of file or at the
 * deadline, and the child is reaped either way.
 */
#include "app/testing/X11ClipboardReader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace vemra::tallymark::testing {

namespace {

constexpr auto kTimeout = std::chrono::seconds(10);

pid_t startXclip(int output) {
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output, STDOUT_FILENO);
        execlp("xclip", "xclip", "-selection", "clipboard", "-target", "UTF8_STRING", "-out",
               static_cast<char*>(nullptr));
        // _exit skips the parent's exit handlers and buffered output, which fork copied into this
        // process.
        _exit(127);
    }
    return pid;
}

}  // namespace

std::optional<std::string> readClipboardWithXclip(const std::function<void()>& pump) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return std::nullopt;
    }
    const pid_t pid = startXclip(pipeEnds[1]);
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return std::nullopt;
    }
    std::string text;
    bool open = true;
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (open && std::chrono::steady_clock::now() < deadline) {
        pump();
        pollfd ready{pipeEnds[0], POLLIN, 0};
        if (poll(&ready, 1, 10) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        } else {
            open = false;
        }
    }
    close(pipeEnds[0]);
    // Still open means the deadline passed; the kill keeps waitpid from blocking on a stuck xclip.
    if (open) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (open || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

}  // namespace vemra::tallymark::testing
