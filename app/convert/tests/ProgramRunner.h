// Runs a built program as a child process from a chosen working directory and collects its
// standard output, standard error and exit status, as a shell on its platform would.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vemra::tallymark::converter::testing {

struct ProgramRun {
    // -1 when the program could not be started or did not exit normally.
    int status = -1;
    std::string standardOutput;
    std::string standardError;
};

// Arguments and paths are UTF-8; the output streams pass through files in `scratch`. Standard
// input is the file `standardInput` when one is named.
ProgramRun runProgram(const std::string& program, const std::string& workingDirectory,
                      const std::vector<std::string>& arguments, const std::filesystem::path& scratch,
                      const std::string& standardInput = {});

#if defined(_WIN32)
struct ConsoleRun {
    int status = -1;
    // Every row the program wrote, trailing blanks removed, each ended by a line feed; UTF-8.
    std::string shown;
};

// Runs the program with both output streams on the calling process's console, which must be
// empty and at least as wide as the longest line, and reads back what the console shows.
// The console is emptied again afterwards.
ConsoleRun runProgramOnConsole(const std::string& program, const std::string& workingDirectory,
                               const std::vector<std::string>& arguments);
#endif

}  // namespace vemra::tallymark::converter::testing
