/*
 * Walks a zero-based index through the parts of one split, while the texts shown count from 1.
 * With three parts the index starts at 1 and the item reads "Next part (2 of 3)". The second
 * advance brings it to 3, which empties everything.
 */
#include "app/shell/RemainingParts.h"

#include <utility>

#include <fmt/format.h>

namespace vemra::tallymark::scenes {

namespace data = tallymarker::data;

void RemainingParts::startAfterFirst(data::SelectedEntries selected, data::MessageParts split) {
    _selected = std::move(selected);
    _split = std::move(split);
    // A split of one part leaves nothing to send, as 1 < 1 fails in any().
    _next = 1;
}

void RemainingParts::clear() {
    _selected = {};
    _split = {};
    _next = 0;
}

std::string_view RemainingParts::nextText() const {
    return any() ? data::partText(_selected.commands, _split.parts[_next]) : std::string_view();
}

std::span<const data::SentKey> RemainingParts::nextKeys() const {
    return any() ? data::keysOfPart(_selected, _split.parts[_next]) : std::span<const data::SentKey>();
}

// Call it after using nextText() and nextKeys(), which read the index moved here.
void RemainingParts::advance() {
    if (!any()) {
        return;
    }
    ++_next;
    if (!any()) {
        // Nothing is left to send; the commands need not stay in memory.
        clear();
    }
}

std::string RemainingParts::itemText() const {
    return fmt::format("Next part ({} of {})", nextNumber(), count());
}

std::string partOnClipboardText(std::size_t number, std::size_t count) {
    return fmt::format("Part {} of {} is on the clipboard.", number, count);
}

}  // namespace vemra::tallymark::scenes
