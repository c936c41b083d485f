// Starts the real program, imports the sample names once and then the sample points history
// again and again by dropping it on the window, closing each confirmation box, and prints the
// program's resident size (VmRSS) after chosen numbers of history imports.
//
// Usage: import_memory_tool [COUNT...]   (default: 5 50); needs an X display.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/ChildProcess.h"
#include "app/testing/X11DragSource.h"
#include "app/testing/X11WindowProbe.h"

namespace {

using vemra::tallymark::testing::ChildProcess;
using vemra::tallymark::testing::ProbedWindow;
using vemra::tallymark::testing::X11WindowProbe;

constexpr auto kPatience = std::chrono::seconds(20);
const std::string kSamples = std::string(POINTBRIDGE_SOURCE_DIR) + "/data/samples/";

std::string residentSize(long processId) {
    std::ifstream status("/proc/" + std::to_string(processId) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return line.substr(line.find_first_not_of(" \t", 6));
        }
    }
    return "unknown";
}

// Drops the files and closes the box the import shows; false with a message when either fails.
bool importByDrop(X11WindowProbe& probe, const ChildProcess& program, const ProbedWindow& window,
                  const std::vector<std::string>& files, const char* boxTitle) {
    const std::string problem = vemra::tallymark::testing::dropFilesOnWindow(window.id, files, kPatience);
    if (!problem.empty()) {
        std::fprintf(stderr, "import_memory_tool: the drop failed: %s\n", problem.c_str());
        return false;
    }
    if (boxTitle == nullptr) {
        return true;
    }
    const std::optional<ProbedWindow> box = probe.waitForWindow(boxTitle, program.processId(), kPatience);
    if (!box) {
        std::fprintf(stderr, "import_memory_tool: no box titled %s appeared\n", boxTitle);
        return false;
    }
    probe.requestClose(*box);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> reportAfter;
    for (int index = 1; index < argc; ++index) {
        reportAfter.push_back(std::atoi(argv[index]));
    }
    if (reportAfter.empty()) {
        reportAfter = {5, 50};
    }
    X11WindowProbe probe;
    if (!probe.connected()) {
        std::fprintf(stderr, "import_memory_tool: no X display\n");
        return 1;
    }
    ChildProcess program(POINTBRIDGE_EXECUTABLE, {});
    const std::optional<ProbedWindow> window =
        probe.waitForWindow("Pointbridge", program.processId(), kPatience);
    if (!window) {
        std::fprintf(stderr, "import_memory_tool: the program's window did not appear\n");
        return 1;
    }
    std::printf("after start: VmRSS %s\n", residentSize(program.processId()).c_str());
    if (!importByDrop(probe, program, *window, {kSamples + "names.csv"}, nullptr)) {
        return 1;
    }
    int done = 0;
    for (const int target : reportAfter) {
        for (; done < target; ++done) {
            if (!importByDrop(probe, program, *window, {kSamples + "dkp-history.xml"}, "DKP")) {
                return 1;
            }
        }
        std::printf("after %d history imports: VmRSS %s\n", done, residentSize(program.processId()).c_str());
        std::fflush(stdout);
    }
    probe.requestClose(*window);
    return program.wait() == 0 ? 0 : 1;
}
