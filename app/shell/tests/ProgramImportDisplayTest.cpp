#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Runs a shell command line and tells whether it succeeded.
// Whether the process has GTK mapped: the program loads it with its first dialog only.
bool mapsGtk(long processId) {
    std::ifstream maps("/proc/" + std::to_string(processId) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/libgtk-3.so") != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A click with the left button at a point of the window, in its pixels from the top left.
bool clickAt(const ProbedWindow& window, int x, int y) {
    return run("xdotool mousemove --window " + std::to_string(window.id) + " " + std::to_string(x) + " " +
               std::to_string(y) + " click 1");
}

// A user at the keyboard in the open dialog: the location entry, the path, Enter. The
// leading '/' goes alone, since GTK's entry may open its own location popup on it and drop
// the key after it.
bool typeIntoDialog(const ProbedWindow& dialog, const fs::path& path) {
    const std::string id = std::to_string(dialog.id);
    const std::string rest = path.string().substr(1);
    const std::string keys =
        "xdotool windowactivate --sync " + id + " && sleep 0.3 && xdotool key --window " + id +
        " ctrl+l && sleep 0.5 && xdotool key ctrl+a && xdotool type --delay 30 / && sleep 0.5 && "
        "xdotool type --delay 30 '" +
        rest + "' && sleep 0.5 && xdotool key Return";
    // xdotool gives up when a window it walks past vanishes; the dialog is still there then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (run(keys)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return false;
}

// Clicks until the program's open dialog shows: the first click may come while the window
// manager is still placing the window.
std::optional<ProbedWindow> clickForDialog(X11WindowProbe& probe, long processId, const ProbedWindow& window,
                                           int y) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!clickAt(window, 450, y)) {
            continue;
        }
        if (std::optional<ProbedWindow> dialog =
                probe.waitForWindow("Open", processId, std::chrono::seconds(5))) {
            return dialog;
        }
    }
    return std::nullopt;
}

TEST(ProgramImportDisplayTest, EachButtonAtItsPlaceImportsTheFileTypedIntoTheDialog) {
    const X11ClipboardManager manager;
    ASSERT_TRUE(manager.running()) << "no X display, or another clipboard manager runs";
    X11WindowProbe probe;
    ASSERT_TRUE(probe.connected()) << "no X display";
    // Keyboard focus moves between the program's window and its dialogs as on a desktop.
    ChildProcess windowManager("/usr/bin/openbox", {});
    ASSERT_TRUE(windowManager.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Typed at the keyboard, so plain ASCII paths; the names inside are not.
    const fs::path directory = fs::path(::testing::TempDir()) / "pointbridge-clicks";
    fs::create_directories(directory);
    for (const char* sample : {"names.csv", "dkp-history.xml", "loot-history.xml"}) {
        fs::copy_file(kSamples / sample, directory / sample, fs::copy_options::overwrite_existing);
    }
    const fs::path names = directory / "names.csv";

    ChildProcess program(POINTBRIDGE_EXECUTABLE, {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(program.started());
    const std::optional<ProbedWindow> window =
        probe.waitForWindow("Pointbridge", program.processId(), kPatience);
    ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The design is 450 x 240 points in a 900 x 480 window; the buttons sit at three quarters,
    // a half and a quarter of its height, counted from the bottom.
    struct Click {
        const char* name;
        int y;
        fs::path file;
        bool confirms;
    };
    const Click clicks[] = {
        {"names button", 120, names, false},
        {"DKP button", 360, directory / "dkp-history.xml", true},
        {"loot button", 240, directory / "loot-history.xml", true},
    };
    // GTK comes with the first dialog, which still opens and answers.
    EXPECT_FALSE(mapsGtk(program.processId())) << "GTK is loaded before any dialog opened";
    std::string expected;
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.name);
        const std::optional<ProbedWindow> dialog =
            clickForDialog(probe, program.processId(), *window, click.y);
        ASSERT_TRUE(dialog.has_value()) << "no open dialog appeared";
        EXPECT_TRUE(mapsGtk(program.processId()));
        ASSERT_TRUE(typeIntoDialog(*dialog, click.file));
        if (!click.confirms) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            continue;
        }
        const std::optional<ProbedWindow> box = probe.waitForWindow("DKP", program.processId(), kPatience);
        ASSERT_TRUE(box.has_value()) << "no confirmation box appeared";
        probe.requestClose(*box);
        expected = converterOutput(names, click.file);
        EXPECT_EQ(readClipboardWithXclip([] {}), expected);
    }

    probe.requestClose(*window);
    EXPECT_EQ(program.wait(), 0) << program.output();
    EXPECT_EQ(readClipboardWithXclip([] {}), expected);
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
