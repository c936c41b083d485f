// How much text the program's window can hand another program in one answer to a clipboard
// request. GLFW writes the whole text into the requestor's property with one ChangeProperty
// request and has no INCR transfer for longer texts, so a text larger than the X server takes
// in one request reaches nobody.
#pragma once

#include <cstddef>

namespace vemra::tallymark::platform::x11 {

// The largest text in bytes on GLFW's X connection; 0 while GLFW has no connection.
std::size_t largestSelectionText();

}  // namespace vemra::tallymark::platform::x11
