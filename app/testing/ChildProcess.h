// Starts the program as a child process for tests, with a chosen environment and its
// standard output and error collected.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vemra::tallymark::testing {

class ChildProcess {
public:
    // Runs the executable with no arguments; "NAME=value" entries replace or add variables,
    // "NAME" alone removes one. Unless the changes name XDG_DATA_HOME, the child gets a fresh
    // per-user folder of its own, removed with this object, so that no run reads or writes the
    // real user's files or another run's.
    ChildProcess(const std::string& executable, const std::vector<std::string>& environmentChanges);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return _pid > 0; }
    long processId() const { return static_cast<long>(_pid); }

    // Waits for the end and returns the exit status, or -1 when the child was killed by a
    // signal or never started. Output written until then is in output().
    int wait();
    const std::string& output() const { return _output; }

private:
    pid_t _pid = -1;
    int _outputPipe = -1;
    std::string _output;
    std::string _privateDataHome;
};

}  // namespace vemra::tallymark::testing
