// The converter's two output streams. What it writes is UTF-8 and reaches a file or a pipe as
// those bytes; a Windows console is given the same text as UTF-16, the only form in which it
// shows characters outside its code page.
#pragma once

#include <string_view>

namespace vemra::tallymark::converter {

enum class StandardStream {
    output,
    error,
};

// Before anything is read or written: on Windows the C runtime's streams stop turning line
// feeds into CR LF, so the bytes match the clipboard's on every platform.
void prepareStandardStreams();

// Writes all of `utf8` and flushes it; false when the stream took less.
bool writeToStandardStream(StandardStream stream, std::string_view utf8);

}  // namespace vemra::tallymark::converter
