/*
 * Picks the entries that go on the clipboard and keeps their command lines in step with their
 * keys. selectEntries builds both lists together, and keysOfPart later uses line numbers to find
 * the keys of one part, ready to be recorded as sent. The rest words a time for the user.
 */
#include "app/core/SentSelection.h"

#include <algorithm>

#include <fmt/format.h>

namespace vemra::tallymark::tallymarker::data {

SelectedEntries selectEntries(const EntryList& entries, std::span<const SentKey> keys,
                              const SentClassification& classified, bool onlyNew) {
    SelectedEntries selected;
    for (std::size_t index = 0; index < entries.size() && index < keys.size(); ++index) {
        // An entry without a flag counts as new and is kept.
        if (onlyNew && index < classified.sentBefore.size() && classified.sentBefore[index]) {
            continue;
        }
        const std::size_t before = selected.commands.size();
        entries[index]->appendCommand(selected.commands);
        // A record without a command line (a names row) has no line to be recorded by.
        if (selected.commands.size() != before) {
            selected.keys.push_back(keys[index]);
        }
    }
    return selected;
}

std::span<const SentKey> keysOfPart(const SelectedEntries& selected, const MessagePart& part) {
    // Every history record gives exactly one line, so line i is the entry of key i.
    const std::span<const SentKey> keys(selected.keys);
    const std::size_t first = std::min(part.firstLine, keys.size());
    return keys.subspan(first, std::min(part.lineCount, keys.size() - first));
}

std::string sentTimeText(const std::tm& time) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // tm_mon counts from 0, as the table does; the clamp keeps a bad value from indexing outside
    // it.
    const int month = std::clamp(time.tm_mon, 0, 11);
    return fmt::format("{} {} {}, {:02}:{:02}", time.tm_mday, kMonths[month], time.tm_year + 1900,
                       time.tm_hour, time.tm_min);
}

std::string localSentTimeText(SentTime when) {
    const auto seconds = static_cast<std::time_t>(when);
    std::tm local{};
#if defined(_WIN32)
    // The Windows function takes its arguments the other way round and returns an error number,
    // not a pointer.
    if (localtime_s(&local, &seconds) != 0) {
        return "an unknown time";
    }
#else
    if (localtime_r(&seconds, &local) == nullptr) {
        return "an unknown time";
    }
#endif
    return sentTimeText(local);
}

}  // namespace vemra::tallymark::tallymarker::data
