// The warnings of an import as its confirmation box shows them: the first few in full, where
// the user reads them, and how many more there are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vemra::tallymark::scenes {

inline constexpr std::size_t kWarningsShownInFull = 5;

// Each of the first five warnings on a line of its own, then "and N more" for the rest,
// every line after a line break of its own; empty when there are none.
std::string confirmationWarningLines(const std::vector<std::string>& warnings);

}  // namespace vemra::tallymark::scenes
