/*
 * Builds benchmark input in memory: an XML history with records one minute apart, and a CSV that
 * pairs chat names with players. Both take their players from the same roster in the same order,
 * so the table's names match those in the history. The random numbers start from a fixed state on
 * each call, so equal arguments give equal bytes.
 */
#include "bench/GeneratedHistory.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include <fmt/format.h>

namespace vemra::tallymark::bench {

namespace {

constexpr std::size_t kRosterSize = 40;

// A small deterministic generator, so every run converts the same history.
class Lcg {
public:
    std::uint32_t next(std::uint32_t bound) {
        _state = _state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Uses the upper 31 bits, as the low bits of such a generator repeat after short periods.
        // The result lies between 0 and bound - 1, so bound must not be zero.
        return static_cast<std::uint32_t>(_state >> 33) % bound;
    }

private:
    std::uint64_t _state = 0x9E3779B97F4A7C15ULL;
};

std::vector<std::string> rosterNames() {
    const char* stems[] = {"Anna",   "Bo",     "Zoë",     "Ærwen",  "Владимир",
                           "Зоряна", "Ingrid", "Halvard", "Mirela", "Tobias"};
    std::vector<std::string> names;
    for (std::size_t index = 0; index < kRosterSize; ++index) {
        // Index 0 gives Anna0, 12 gives Zoë1 and 39 gives Tobias3, so all 40 names differ.
        names.push_back(fmt::format("{}{}", stems[index % std::size(stems)], index / std::size(stems)));
    }
    return names;
}

}  // namespace

std::string generatedHistory(std::size_t targetBytes) {
    const std::vector<std::string> roster = rosterNames();
    const char* reasons[] = {"On Time Bonus", "DKP Adjust", "Boss Kill Bonus", "Weekly Decay"};
    Lcg random;
    std::string xml = "<dkphistory>\r\n";
    // The spare 4096 bytes hold the record that crosses the target and the closing tag, so the
    // text is not moved while it grows.
    xml.reserve(targetBytes + 4096);
    for (std::uint64_t timestamp = 1700000000; xml.size() < targetBytes; timestamp += 60) {
        const std::size_t count = 10 + random.next(16);
        // On average one record in ten has a value per player, one is a decay, and eight share a
        // single value from 5 to 50.
        const std::uint32_t kind = random.next(10);
        std::string players;
        std::string dkp;
        for (std::size_t slot = 0; slot < count; ++slot) {
            // The random part can land on the same player twice, so a record may repeat a name.
            players += roster[(slot * 7 + random.next(kRosterSize)) % kRosterSize];
            players += ',';
            if (kind == 0) {
                dkp += fmt::format("{}{}", slot == 0 ? "" : ",", 5 * (1 + random.next(4)));
            }
        }
        if (kind == 0) {
            // The list of values has no trailing comma, so the players' one goes too and both
            // lists have the same number of items.
            players.pop_back();
        } else {
            dkp = kind == 1 ? "-10%" : fmt::format("{}", 5 * (1 + random.next(10)));
        }
        fmt::format_to(std::back_inserter(xml),
                       "\t<historyentry>\r\n\t\t<playerstring>{}</playerstring>\r\n\t\t<dkp>{}</dkp>\r\n"
                       "\t\t<timestamp>{}</timestamp>\r\n\t\t<reason>{}</reason>\r\n\t\t<boss></boss>\r\n"
                       "\t\t<zone>Molten Core</zone>\r\n\t\t<index>{}-{}</index>\r\n\t</historyentry>\r\n",
                       players, dkp, timestamp, kind == 1 ? reasons[3] : reasons[random.next(3)], roster[0],
                       timestamp);
    }
    xml += "</dkphistory>\r\n";
    return xml;
}

std::string generatedNamesTable(std::size_t rows, std::size_t step) {
    const std::vector<std::string> roster = rosterNames();
    std::string csv;
    for (std::size_t index = 0; index < rows; ++index) {
        const std::size_t player = index * step;
        // With a step of 2, row 20 asks for player 40, past the end of the roster, and becomes
        // chat_40,Alt20.
        const std::string inGameName = player < roster.size() ? roster[player] : fmt::format("Alt{}", index);
        csv += fmt::format("chat_{},{}\r\n", player, inGameName);
    }
    return csv;
}

}  // namespace vemra::tallymark::bench
