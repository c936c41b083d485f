/*
 * Builds one shell command that changes directory, starts the program and redirects its streams to
 * files, then reads those files back once std::system has returned. Paths and arguments go through
 * quoted, so the shell expands nothing in them.
 */
#include <sys/wait.h>

#include <cstdlib>

#include "app/convert/tests/ProgramRunner.h"
#include "app/testing/CoreTestSupport.h"

namespace vemra::tallymark::converter::testing {
namespace {

std::string quoted(const std::string& text) {
    std::string result = "'";
    for (const char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and reopens it: it's becomes 'it'\''s'.
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::string& workingDirectory,
                      const std::vector<std::string>& arguments, const std::filesystem::path& scratch,
                      const std::string& standardInput) {
    const std::string outPath = (scratch / "stdout").string();
    const std::string errPath = (scratch / "stderr").string();
    std::string command = "cd " + quoted(workingDirectory) + " && " + quoted(program);
    for (const std::string& argument : arguments) {
        command += " " + quoted(argument);
    }
    if (!standardInput.empty()) {
        command += " <" + quoted(standardInput);
    }
    // The shell opens these files after cd, so scratch must be absolute for the reads below to
    // find them.
    command += " >" + quoted(outPath) + " 2>" + quoted(errPath);
    const int waitStatus = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    run.standardOutput = tallymarker::testing::readFileBytes(outPath);
    run.standardError = tallymarker::testing::readFileBytes(errPath);
    return run;
}

}  // namespace vemra::tallymark::converter::testing
