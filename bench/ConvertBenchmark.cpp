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
#include "app/core/ImportFile.h"
#include "app/core/NameTranslationParser.h"
#include "app/core/XmlParserRegistry.h"
#include "bench/GeneratedHistory.h"

namespace {

namespace parsers = vemra::tallymark::tallymarker::parsers;
namespace data = vemra::tallymark::tallymarker::data;

// 58,720,256 bytes, which Finalize prints as 58.7 MB because it divides by a million.
constexpr std::size_t kTargetBytes = std::size_t{56} * 1024 * 1024;

// Half the roster has chat names, as in a guild where not everyone filled in the sheet.
parsers::NamesTableHolder rosterTable() {
    parsers::NamesTableHolder holder;
    // 20 rows at a step of 2 name the roster's players 0, 2, 4 and so on up to 38, which is 20 of
    // the 40.
    parsers::NameTranslationParser(&holder).parse(vemra::tallymark::bench::generatedNamesTable(20, 2));
    return holder;
}

// Built on first use and then shared, so the benchmarks work on the same bytes. They first call it
// outside their timed loops, which keeps the cost of generating out of the results.
const std::string& history() {
    static const std::string bytes = vemra::tallymark::bench::generatedHistory(kTargetBytes);
    return bytes;
}

// Kept apart from historyFile so that main can remove the file without generating and writing it
// first.
std::string historyFilePath() {
    return (std::filesystem::temp_directory_path() / "pointbridge-convert-bench.xml").string();
}

const std::string& historyFile() {
    static const std::string path = [] {
        std::string file = historyFilePath();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a benchmark reads it. Binary mode keeps the line ends as generated.
        std::ofstream(file, std::ios::binary)
            .write(history().data(), static_cast<std::streamsize>(history().size()));
        return file;
    }();
    return path;
}

void BM_BareTinyxml2Parse(benchmark::State& state) {
    const std::string& bytes = history();
    for (auto _ : state) {
        // Built and destroyed within the loop, so the document's allocations and their release
        // count towards the floor.
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        benchmark::DoNotOptimize(document.Parse(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_ConvertToClipboardText(benchmark::State& state) {
    const std::string& bytes = history();
    // The registry is given the table's address, so the table is declared first and outlives it.
    const parsers::NamesTableHolder names = rosterTable();
    const parsers::XmlParserRegistry registry(&names);
    // Overwritten on each pass, not summed. The input stays the same, so the last values describe
    // one conversion.
    std::size_t commandBytes = 0;
    std::size_t records = 0;
    for (auto _ : state) {
        const parsers::ParseResult result =
            registry.parseText(bytes, parsers::ImportSource::file("generated"));
        const std::string commands = data::joinCommands(result.entries);
        commandBytes = commands.size();
        records = result.entries.size();
        benchmark::DoNotOptimize(commands.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["records"] = static_cast<double>(records);
    state.counters["commandBytes"] = static_cast<double>(commandBytes);
}

// Gets the command text from the registry in one call, where the benchmark above takes entries and
// joins them itself. Input and names are the same, so the two times can be compared directly.
void BM_ConvertToCommandTextSink(benchmark::State& state) {
    const std::string& bytes = history();
    const parsers::NamesTableHolder names = rosterTable();
    const parsers::XmlParserRegistry registry(&names);
    for (auto _ : state) {
        const parsers::CommandsResult result =
            registry.convertTextToCommands(bytes, parsers::ImportSource::file("generated"));
        benchmark::DoNotOptimize(result.commands.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_ConvertFileToClipboardText(benchmark::State& state) {
    const std::string& path = historyFile();
    const parsers::NamesTableHolder names = rosterTable();
    const parsers::XmlParserRegistry registry(&names);
    for (auto _ : state) {
        // Reading the file lies inside the timed loop, so this result covers the whole way from
        // file to text.
        const parsers::ParseResult result =
            registry.parseText(parsers::readImportText(path), parsers::ImportSource::file(path));
        benchmark::DoNotOptimize(data::joinCommands(result.entries).data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * history().size()));
}

// At least two seconds of running averages the time over more passes. The order of these lines
// does not matter to the ratios, which are worked out after the last run.
BENCHMARK(BM_BareTinyxml2Parse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ConvertToClipboardText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ConvertToCommandTextSink)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ConvertFileToClipboardText)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the conversion's time as a multiple of the bare parse once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Skips aggregate rows such as mean and median, and runs without iterations, which
            // would divide by zero.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // The accumulated time covers all iterations: 2.4 s over 30 of them is stored as
                // 0.08. A repetition of the same benchmark replaces the earlier value.
                _secondsPerIteration[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto bare = _secondsPerIteration.find("BM_BareTinyxml2Parse");
        // A filter on the command line can leave out the bare parse; without that divisor no ratio
        // is printed.
        if (bare == _secondsPerIteration.end()) {
            return;
        }
        std::printf("history: %.1f MB\n", static_cast<double>(history().size()) / 1e6);
        for (const auto& [name, seconds] : _secondsPerIteration) {
            if (name != bare->first) {
                // A conversion of 0.12 s against a parse of 0.08 s prints 1.500.
                std::printf("%s / bare parse = %.3f\n", name.c_str(), seconds / bare->second);
            }
        }
    }

private:
    std::map<std::string, double> _secondsPerIteration;
};

}  // namespace

int main(int argc, char** argv) {
    // Takes the flags it knows out of argv, so whatever is left for the next check is a mistake.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    // The file is there only if the file benchmark ran. This overload reports failure through the
    // error code instead of throwing, so cleaning up cannot end the program.
    std::filesystem::remove(historyFilePath(), ignored);
    return 0;
}
