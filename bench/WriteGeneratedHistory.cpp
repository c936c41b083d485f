// Writes the generated points history of at least the given megabytes, and optionally a
// names table of the given rows, for the whole-process benchmark:
//   write_generated_history EXPORT.xml MEGABYTES [NAMES.csv ROWS]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/GeneratedHistory.h"

namespace {

bool writeFile(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fputs("usage: write_generated_history EXPORT.xml MEGABYTES [NAMES.csv ROWS]\n", stderr);
        return 2;
    }
    const std::size_t megabytes = std::strtoul(argv[2], nullptr, 10);
    if (!writeFile(argv[1], vemra::tallymark::bench::generatedHistory(megabytes * 1000 * 1000))) {
        std::perror(argv[1]);
        return 1;
    }
    if (argc == 5 && !writeFile(argv[3], vemra::tallymark::bench::generatedNamesTable(
                                             std::strtoul(argv[4], nullptr, 10)))) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
