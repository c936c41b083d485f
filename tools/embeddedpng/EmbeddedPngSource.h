// Writes an RGBA picture drawn by one of the tools as a C++ source that embeds its PNG bytes,
// so the program carries the picture without a file beside it.
#pragma once

#include <cstdint>
#include <vector>

namespace pointbridge::tools {

struct EmbeddedPngSource {
    const char* program;    // the tool's name, for its messages
    const char* origin;     // the source's first comment: what wrote it, from what
    const char* header;     // the header that declares the array
    const char* nameSpace;  // where the array lives
    const char* arrayName;  // the array; its size is arrayName + "Size"
};

// The picture as PNG bytes; empty when libpng refuses it.
std::vector<unsigned char> encodePng(const std::vector<std::uint8_t>& rgba, unsigned width, unsigned height);

// The tool's whole main: argv[1] names the source to write. Returns the exit status.
int writeEmbeddedPng(int argc, char** argv, const EmbeddedPngSource& source,
                     const std::vector<std::uint8_t>& rgba, unsigned width, unsigned height);

}  // namespace pointbridge::tools
