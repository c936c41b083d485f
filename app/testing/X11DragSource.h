// Drops files on a window the way a file manager does, through the XDND protocol, on its own
// X connection. For display tests of the program's drag and drop.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vemra::tallymark::testing {

// How long the drag's source window lives. A source that closes early does so with the
// server grabbed, so the window's next answer always finds the source gone.
enum class DragSource {
    // Open until the test process ends.
    staysOpen,
    // Gone once the files are over the window, before the window says whether it takes them.
    closesBeforeTheStatus,
    // Gone right after handing over the list, before the window says it has finished.
    closesBeforeTheFinish,
};

// Drags the files over the window's centre and drops them. Returns once the window has
// accepted the drop and fetched the list, before the window has finished with the files (or,
// for a source that closes before the status, once it has closed); an empty text then, or
// else what failed.
std::string dropFilesOnWindow(unsigned long window, const std::vector<std::string>& paths,
                              std::chrono::milliseconds timeout, DragSource source = DragSource::staysOpen);

}  // namespace vemra::tallymark::testing
