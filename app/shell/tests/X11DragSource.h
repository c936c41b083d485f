// Drops files on a window the way a file manager does, through the XDND protocol, on its own
// X connection. For display tests of the program's drag and drop.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vemra::tallymark::testing {

// Drags the files over the window's centre and drops them. Returns once the window has
// accepted the drop and fetched the list, before the window has finished with the files; an
// empty text then, or else what failed.
std::string dropFilesOnWindow(unsigned long window, const std::vector<std::string>& paths,
                              std::chrono::milliseconds timeout);

}  // namespace vemra::tallymark::testing
