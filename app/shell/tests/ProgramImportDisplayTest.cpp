#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/platform/tests/X11ClipboardManager.h"
#include "app/platform/tests/X11ClipboardReader.h"
#include "app/shell/tests/ChildProcess.h"
#include "app/shell/tests/X11DragSource.h"
#include "app/shell/tests/X11WindowProbe.h"

namespace vemra::tallymark::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(POINTBRIDGE_SOURCE_DIR) / "data" / "samples";
constexpr auto kPatience = std::chrono::seconds(20);

// What pointbridge-convert prints for the export, after the names if given: the text the
// window must put on the clipboard.
std::string converterOutput(const std::optional<fs::path>& names, const fs::path& history) {
    std::string command = std::string("'") + POINTBRIDGE_CONVERTER + "'";
    if (names) {
        command += " --names '" + names->string() + "'";
    }
    command += " '" + history.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "(the converter did not start)";
    }
    std::string output;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, count);
    }
    pclose(pipe);
    return output;
}

// The samples under names a guild officer's files may have: non-ASCII, spaces, upper case.
fs::path copySample(const std::string& sample, const std::string& name) {
    const fs::path directory = fs::path(::testing::TempDir()) / "pointbridge drops \xC3\xA9";
    fs::create_directories(directory);
    const fs::path target = directory / name;
    fs::copy_file(kSamples / sample, target, fs::copy_options::overwrite_existing);
    return target;
}

TEST(ProgramImportDisplayTest, DroppedFilesPutTheConverterOutputOnAClipboardThatOutlivesTheProgram) {
    const X11ClipboardManager manager;
    ASSERT_TRUE(manager.running()) << "no X display, or another clipboard manager runs";
    X11WindowProbe probe;
    ASSERT_TRUE(probe.connected()) << "no X display";
    const fs::path names = copySample("names.csv", "Gildenamen \xD0\x98\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0.CSV");
    const fs::path dkp =
        copySample("dkp-history.xml", "\xD0\xB8\xD1\x81\xD1\x82\xD0\xBE\xD1\x80\xD0\xB8\xD1\x8F.xml");
    const fs::path loot = copySample("loot-history.xml", "loot history.XML");

    ChildProcess program(POINTBRIDGE_EXECUTABLE, {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(program.started());
    const std::optional<ProbedWindow> window =
        probe.waitForWindow("Pointbridge", program.processId(), kPatience);
    ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";

    struct Round {
        const char* name;
        std::vector<std::string> drop;
        std::vector<std::string> boxes;
        std::optional<fs::path> names;
        fs::path history;
    };
    const Round rounds[] = {
        {"points before any names", {dkp.string()}, {"Warning!", "DKP"}, std::nullopt, dkp},
        {"names and points together", {names.string(), dkp.string()}, {"DKP"}, names, dkp},
        {"loot after the names", {loot.string()}, {"DKP"}, names, loot},
    };
    std::string expected;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        ASSERT_EQ(dropFilesOnWindow(window->id, round.drop, kPatience), "");
        for (const std::string& title : round.boxes) {
            const std::optional<ProbedWindow> box =
                probe.waitForWindow(title, program.processId(), kPatience);
            ASSERT_TRUE(box.has_value()) << "no box titled " << title << " appeared";
            probe.requestClose(*box);
        }
        expected = converterOutput(round.names, round.history);
        ASSERT_NE(expected.find("!dkp [add] ["), std::string::npos) << expected;
        EXPECT_EQ(readClipboardWithXclip([] {}), expected);
    }

    probe.requestClose(*window);
    EXPECT_EQ(program.wait(), 0) << program.output();
    EXPECT_EQ(manager.savedText(), expected);
    EXPECT_EQ(readClipboardWithXclip([] {}), expected);
}

}  // namespace
}  // namespace vemra::tallymark::testing
