/*
 * Writes the converter's text to stdout or stderr unchanged and flushes it.
 */
#include <cstdio>

#include "app/convert/StandardStreams.h"

namespace vemra::tallymark::converter {

void prepareStandardStreams() {}

bool writeToStandardStream(StandardStream stream, std::string_view utf8) {
    std::FILE* file = stream == StandardStream::output ? stdout : stderr;
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size();
    // A full disk may show only at the flush, so both results count.
    return std::fflush(file) == 0 && written;
}

}  // namespace vemra::tallymark::converter
