/*
 * Runs a program with a modified copy of this process's environment and gathers what it prints
 * through one pipe. The constructor merges the changes, spawns the child and keeps the pipe's read
 * end; wait() drains that pipe, reaps the child and yields its status. The destructor first kills
 * a child nobody waited for, so that it is gone before its private data folder is removed.
 */
#include "app/testing/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace vemra::tallymark::testing {
namespace {

std::vector<std::string> changedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        result.emplace_back(*entry);
    }
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        // The '=' in the compared prefix keeps longer names apart: the change "A=1" drops "A=0"
        // but leaves "AB=2". A bare "A" drops the entry and adds nothing.
        std::erase_if(result, [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
        if (change.find('=') != std::string::npos) {
            result.push_back(change);
        }
    }
    return result;
}

bool namesVariable(const std::vector<std::string>& changes, const std::string& name) {
    for (const std::string& change : changes) {
        if (change.substr(0, change.find('=')) == name) {
            return true;
        }
    }
    return false;
}

std::string makePrivateDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pointbridge-child-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so pattern holds the real folder name
    // afterwards.
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace

ChildProcess::ChildProcess(const std::string& executable,
                           const std::vector<std::string>& environmentChanges) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return;
    }
    std::vector<std::string> changes = environmentChanges;
    if (!namesVariable(changes, "XDG_DATA_HOME")) {
        _privateDataHome = makePrivateDataHome();
        changes.push_back("XDG_DATA_HOME=" + _privateDataHome);
    }
    std::vector<std::string> environment = changedEnvironment(changes);
    std::vector<char*> environmentPointers;
    environmentPointers.reserve(environment.size() + 1);
    for (std::string& entry : environment) {
        // These pointers lead into the strings of environment, which must stay unchanged until the
        // spawn call returns.
        environmentPointers.push_back(entry.data());
    }
    environmentPointers.push_back(nullptr);
    std::string program = executable;
    char* arguments[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    if (posix_spawn(&_pid, program.c_str(), &actions, nullptr, arguments, environmentPointers.data()) != 0) {
        _pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept this write end, the read in wait() would never see end of file.
    close(pipeEnds[1]);
    _outputPipe = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
    if (_pid > 0) {
        kill(_pid, SIGKILL);
        wait();
    }
    if (_outputPipe >= 0) {
        close(_outputPipe);
    }
    if (!_privateDataHome.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_privateDataHome, ignored);
    }
}

int ChildProcess::wait() {
    if (_pid <= 0) {
        return -1;
    }
    char buffer[4096];
    ssize_t count = 0;
    // Reading to the end comes before waitpid, since a child blocked on a full pipe would never
    // exit.
    while ((count = read(_outputPipe, buffer, sizeof(buffer))) > 0) {
        _output.append(buffer, static_cast<std::size_t>(count));
    }
    int status = 0;
    waitpid(_pid, &status, 0);
    // Forgetting the id makes a second wait() return -1 and keeps the destructor from signalling a
    // process that has since got the same id.
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vemra::tallymark::testing
