// A large points history made up the same way on every run, shaped like the addon's export,
// and a names table for its players: what the conversion benchmarks convert.
#pragma once

#include <cstddef>
#include <string>

namespace vemra::tallymark::bench {

// At least `targetBytes` of export: raids of 10 to 25 players of a roster of 40, a trailing
// comma after the players, some per-player values and weekly decays, pretty-printed with CRLF
// and tabs like the addon's export.
std::string generatedHistory(std::size_t targetBytes);

// A names CSV of `rows` rows: row i names roster player i * step while there is one, then
// players of the guild who are not in the history.
std::string generatedNamesTable(std::size_t rows, std::size_t step = 1);

}  // namespace vemra::tallymark::bench
