// Cutting the comma-separated fields of a history entry into pieces, without copying: the
// pieces view the text they were cut from.
#pragma once

#include <string_view>
#include <vector>

namespace vemra::tallymark::tallymarker::parsers {

// Every comma ends a piece: n commas give n + 1 pieces, empty ones included. An empty text
// gives no piece. `pieces` is cleared first so a caller can reuse its storage.
void splitOnEveryComma(std::string_view text, std::vector<std::string_view>& pieces);

// A run of commas is one separator; a run at the very start still yields one empty first
// piece and a run at the very end one empty last piece. An empty text gives no piece.
void splitOnCommaRuns(std::string_view text, std::vector<std::string_view>& pieces);

}  // namespace vemra::tallymark::tallymarker::parsers
