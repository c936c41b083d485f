// The parts of the last history import that have not gone on the clipboard yet: the user
// pastes one into the chat, then asks for the next. Each part carries the keys of its
// entries, so it is remembered as sent only when it goes out.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "app/core/MessageParts.h"
#include "app/core/SentEntries.h"
#include "app/core/SentSelection.h"

namespace vemra::tallymark::scenes {

class RemainingParts {
public:
    // Part 1 of `split` is on the clipboard already; the others remain. Replaces what an
    // earlier import left.
    void startAfterFirst(tallymarker::data::SelectedEntries selected, tallymarker::data::MessageParts split);
    void clear();

    bool any() const { return _next < _split.parts.size(); }
    // Counted from 1; only while any() holds.
    std::size_t nextNumber() const { return _next + 1; }
    std::size_t count() const { return _split.parts.size(); }
    std::string_view nextText() const;
    std::span<const tallymarker::data::SentKey> nextKeys() const;
    // The next part went on the clipboard.
    void advance();

    // "Next part (2 of 3)": the screen's item that puts the next part on the clipboard.
    std::string itemText() const;

private:
    tallymarker::data::SelectedEntries _selected;
    tallymarker::data::MessageParts _split;
    std::size_t _next = 0;
};

// "Part 2 of 3 is on the clipboard."
std::string partOnClipboardText(std::size_t number, std::size_t count);

}  // namespace vemra::tallymark::scenes
