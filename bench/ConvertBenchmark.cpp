// Converting a large generated points history to clipboard text, against a bare tinyxml2
// parse of the same bytes: the parse is the floor, the ratio says what the conversion adds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <tinyxml2.h>

#include "app/core/EntryTexts.h"
#include "app/core/NameTranslationParser.h"
#include "app/core/XmlParserRegistry.h"

namespace {

namespace parsers = vemra::tallymark::tallymarker::parsers;
namespace data = vemra::tallymark::tallymarker::data;

constexpr std::size_t kTargetBytes = std::size_t{56} * 1024 * 1024;
constexpr std::size_t kRosterSize = 40;

// A small deterministic generator, so every run converts the same history.
class Lcg {
public:
    std::uint32_t next(std::uint32_t bound) {
        _state = _state * 6364136223846793005ULL + 1442695040888963407ULL;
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
        names.push_back(fmt::format("{}{}", stems[index % std::size(stems)], index / std::size(stems)));
    }
    return names;
}

// Pretty-printed with CRLF and tabs like the addon's export: raids of 10 to 25 players, a
// trailing comma after the players, some per-player values and weekly decays.
std::string generatedHistory() {
    const std::vector<std::string> roster = rosterNames();
    const char* reasons[] = {"On Time Bonus", "DKP Adjust", "Boss Kill Bonus", "Weekly Decay"};
    Lcg random;
    std::string xml = "<dkphistory>\r\n";
    xml.reserve(kTargetBytes + 4096);
    for (std::uint64_t timestamp = 1700000000; xml.size() < kTargetBytes; timestamp += 60) {
        const std::size_t count = 10 + random.next(16);
        const std::uint32_t kind = random.next(10);
        std::string players;
        std::string dkp;
        for (std::size_t slot = 0; slot < count; ++slot) {
            players += roster[(slot * 7 + random.next(kRosterSize)) % kRosterSize];
            players += ',';
            if (kind == 0) {
                dkp += fmt::format("{}{}", slot == 0 ? "" : ",", 5 * (1 + random.next(4)));
            }
        }
        if (kind == 0) {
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

// Half the roster has chat names, as in a guild where not everyone filled in the sheet.
parsers::NamesTableHolder rosterTable() {
    std::string csv;
    const std::vector<std::string> roster = rosterNames();
    for (std::size_t index = 0; index < roster.size(); index += 2) {
        csv += fmt::format("_chat{},{}\r\n", index, roster[index]);
    }
    parsers::NamesTableHolder holder;
    parsers::NameTranslationParser(&holder).parse(csv);
    return holder;
}

const std::string& history() {
    static const std::string bytes = generatedHistory();
    return bytes;
}

std::string historyFilePath() {
    return (std::filesystem::temp_directory_path() / "pointbridge-convert-bench.xml").string();
}

const std::string& historyFile() {
    static const std::string path = [] {
        std::string file = historyFilePath();
        std::ofstream(file, std::ios::binary)
            .write(history().data(), static_cast<std::streamsize>(history().size()));
        return file;
    }();
    return path;
}

void BM_BareTinyxml2Parse(benchmark::State& state) {
    const std::string& bytes = history();
    for (auto _ : state) {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        benchmark::DoNotOptimize(document.Parse(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_ConvertToClipboardText(benchmark::State& state) {
    const std::string& bytes = history();
    const parsers::NamesTableHolder names = rosterTable();
    const parsers::XmlParserRegistry registry(&names);
    std::size_t commandBytes = 0;
    std::size_t records = 0;
    for (auto _ : state) {
        const parsers::ParseResult result = registry.parseText(bytes, "generated");
        const std::string commands = data::joinCommands(result.entries);
        commandBytes = commands.size();
        records = result.entries.size();
        benchmark::DoNotOptimize(commands.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["records"] = static_cast<double>(records);
    state.counters["commandBytes"] = static_cast<double>(commandBytes);
}

void BM_ConvertFileToClipboardText(benchmark::State& state) {
    const std::string& path = historyFile();
    const parsers::NamesTableHolder names = rosterTable();
    const parsers::XmlParserRegistry registry(&names);
    for (auto _ : state) {
        const parsers::ParseResult result = registry.parse(path);
        benchmark::DoNotOptimize(data::joinCommands(result.entries).data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * history().size()));
}

BENCHMARK(BM_BareTinyxml2Parse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ConvertToClipboardText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ConvertFileToClipboardText)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the conversion's time as a multiple of the bare parse once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                _secondsPerIteration[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto bare = _secondsPerIteration.find("BM_BareTinyxml2Parse");
        if (bare == _secondsPerIteration.end()) {
            return;
        }
        std::printf("history: %.1f MB\n", static_cast<double>(history().size()) / 1e6);
        for (const auto& [name, seconds] : _secondsPerIteration) {
            if (name != bare->first) {
                std::printf("%s / bare parse = %.3f\n", name.c_str(), seconds / bare->second);
            }
        }
    }

private:
    std::map<std::string, double> _secondsPerIteration;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove(historyFilePath(), ignored);
    return 0;
}
