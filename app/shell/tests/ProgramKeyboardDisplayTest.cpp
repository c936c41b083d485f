// The real program worked from the keyboard under a window manager: keys go to the focused
// window as a desktop delivers them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/ChildProcess.h"
#include "app/testing/X11ClipboardReader.h"
#include "app/testing/X11ClipboardWriter.h"
#include "app/testing/X11WindowProbe.h"

namespace vemra::tallymark::testing {
namespace {

namespace fs = std::filesystem;

// The sample exports are read from the source tree, so the tests do not depend on the folder they
// are started in.
const fs::path kSamples = fs::path(POINTBRIDGE_SOURCE_DIR) / "data" / "samples";
constexpr auto kPatience = std::chrono::seconds(20);

// Returns the bytes unchanged. A file that cannot be opened gives a text with its path instead,
// which then shows up in the failed comparison.
std::string readWhole(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "(no file " + path.string() + ")";
    std::string text;
    char buffer[4096];
    // The loop ends when nothing more is read, at the end of the file or on an error. The buffer
    // has no terminating zero, so its length is passed along.
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, count);
    std::fclose(file);
    return text;
}

// What pointbridge-convert prints for the export without names; `options` go before the file.
std::string converterOutput(const fs::path& history, const std::string& options = {}) {
    // The paths are quoted for the shell and must hold no single quote themselves. `options` stays
    // unquoted so that "--part-size 2000 --part 2" reaches the converter as four arguments. Only
    // standard output is compared; messages on standard error are dropped.
    const std::string command =
        std::string("'") + POINTBRIDGE_CONVERTER + "' " + options + " '" + history.string() + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "(the converter did not start)";
    std::string output;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, count);
    // The exit status is not looked at: a run that prints nothing is simply an empty string, which
    // the part counting below relies on.
    pclose(pipe);
    return output;
}

// Focuses the window, as a click on its title would, and types the keys there.
bool typeAt(const ProbedWindow& window, const std::string& keys) {
    const std::string id = std::to_string(window.id);
    // The key command names no window, so the keys go to whichever one has the focus. That is why
    // activation is waited for first, with a short pause after it. `keys` may list several
    // presses, as in "Down Return". The result is true only if each command in the chain
    // succeeded.
    return std::system(
               ("xdotool windowactivate --sync " + id + " && sleep 0.3 && xdotool key " + keys).c_str()) == 0;
}

// Gives each test its own window manager and program with an empty data folder. SetUp leaves the
// main window in `window`, and TearDown closes it and expects exit code 0. The folder has one
// fixed name, so these tests must not run side by side.
class ProgramKeyboardDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(probe.connected()) << "no X display";
        ASSERT_TRUE(windowManager.started());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        dataHome = fs::path(::testing::TempDir()) / "pointbridge-keyboard";
        // Without this, the settings file one test writes would still apply to the program the
        // next test starts.
        fs::remove_all(dataHome);
        fs::create_directories(dataHome);
        // Created only now because the data folder must be ready before the program starts. Leak
        // detection is off so that a sanitizer build does not turn leak reports into a failing
        // exit code.
        program.emplace(
            POINTBRIDGE_EXECUTABLE,
            std::vector<std::string>{"ASAN_OPTIONS=detect_leaks=0", "XDG_DATA_HOME=" + dataHome.string()});
        ASSERT_TRUE(program->started());
        window = probe.waitForWindow("Pointbridge", program->processId(), kPatience);
        ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    void TearDown() override {
        // Empty when SetUp stopped early, perhaps before there was a program at all, or when the
        // test has already closed the program and waited for it.
        if (window) {
            probe.requestClose(*window);
            EXPECT_EQ(program->wait(), 0) << program->output();
        }
    }

    // The question box that comes up next, answered by a key or closed when `keys` is empty.
    void answerQuestion(const std::string& keys) {
        // Question boxes and plain notices share the title "DKP", so only the order of the steps
        // tells them apart.
        const std::optional<ProbedWindow> box = probe.waitForWindow("DKP", program->processId(), kPatience);
        ASSERT_TRUE(box.has_value()) << "no question box appeared";
        if (keys.empty()) {
            probe.requestClose(*box);
        } else {
            ASSERT_TRUE(typeAt(*box, keys));
        }
        // The box is gone before the next step looks for another.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        // A probe that finds no box within 100 ms ends the loop. The deadline only bounds the wait
        // and does not fail the test.
        while (probe.waitForWindow("DKP", program->processId(), std::chrono::milliseconds(100)) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // The export on the clipboard as the game's copy puts it there, then Ctrl+V. The game
    // keeps the clipboard until the program takes it.
    std::unique_ptr<XclipClipboardOwner> pasteExport(const std::string& exported) {
        // The owner is returned so that a caller can keep it alive while it checks that the export
        // is still on the clipboard. The checks here are EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        auto game = std::make_unique<XclipClipboardOwner>(exported, "UTF8_STRING");
        EXPECT_TRUE(game->owns()) << "xclip did not take the clipboard";
        EXPECT_TRUE(typeAt(*window, "ctrl+v"));
        // No names were imported.
        closeBoxTitled("Warning!");
        return game;
    }

    // Unlike answerQuestion, this does not wait for the box to disappear. A failed ASSERT leaves
    // only this helper, and the test goes on with its next step.
    void closeBoxTitled(const std::string& title) {
        const std::optional<ProbedWindow> box = probe.waitForWindow(title, program->processId(), kPatience);
        ASSERT_TRUE(box.has_value()) << "no box titled " << title << " appeared";
        probe.requestClose(*box);
    }

    fs::path dataHome;
    X11WindowProbe probe;
    // Started with the fixture, so it is there before the program opens a window. Members are
    // destroyed in reverse order, so it also outlasts the program.
    ChildProcess windowManager{"/usr/bin/openbox", {}};
    std::optional<ChildProcess> program;
    std::optional<ProbedWindow> window;
};

TEST_F(ProgramKeyboardDisplayTest, CtrlVPutsTheConvertedExportOfAnotherProgramInItsPlace) {
    const fs::path dkp = kSamples / "dkp-history.xml";
    const XclipClipboardOwner game(readWhole(dkp), "UTF8_STRING");
    ASSERT_TRUE(game.owns()) << "xclip did not take the clipboard";
    ASSERT_TRUE(typeAt(*window, "ctrl+v"));
    closeBoxTitled("Warning!");
    closeBoxTitled("DKP");
    const std::string expected = converterOutput(dkp);
    // Shows that the converter really produced commands. Without it, two empty texts would count
    // as a match.
    ASSERT_NE(expected.find("!dkp [add] ["), std::string::npos) << expected;
    EXPECT_EQ(readClipboardWithXclip([] {}), expected);
}

TEST_F(ProgramKeyboardDisplayTest, DownAndReturnOpenTheNamesDialogAsTheFirstButtonDoes) {
    ASSERT_TRUE(typeAt(*window, "Down Return"));
    const std::optional<ProbedWindow> dialog = probe.waitForWindow("Open", program->processId(), kPatience);
    ASSERT_TRUE(dialog.has_value()) << "no open dialog appeared";
    probe.requestClose(*dialog);
    // Leaves the program time to return from the dialog before TearDown asks the main window to
    // close.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// A points export of `count` entries from entry `first` on, none equal to another, with
// player names of more than one alphabet.
std::string generatedHistory(int first, int count) {
    // An entry depends on its index alone, so histories overlap exactly: (0, 80) holds the entries
    // of (0, 70) followed by those of (70, 10). The points repeat every 20 entries, but the
    // timestamp and index do not. Entry 3 has 8 points and timestamp 1700001800.
    std::string text = "<dkphistory>\n";
    for (int index = first; index < first + count; ++index) {
        const std::string number = std::to_string(index);
        text +=
            "\t<historyentry>\n\t\t<playerstring>Anna,Bo,Zo\xC3\xAB,\xC3\x86rwen,"
            "\xD0\x92\xD0\xBB\xD0\xB0\xD0\xB4" +
            number + ",Raider" + number + ",</playerstring>\n\t\t<dkp>" + std::to_string(5 + index % 20) +
            "</dkp>\n\t\t<timestamp>" + std::to_string(1700000000 + index * 600) +
            "</timestamp>\n\t\t<reason>Boss Kill Bonus</reason>\n\t\t<boss>Ragnaros</boss>\n"
            "\t\t<zone>Molten Core</zone>\n\t\t<index>Anna-" +
            number + "</index>\n\t</historyentry>\n";
    }
    return text + "</dkphistory>\n";
}

// Writes the same bytes the test puts on the clipboard, so that the converter and the program work
// from equal input.
fs::path writeExport(const std::string& name, const std::string& text) {
    const fs::path path = fs::path(::testing::TempDir()) / name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return path;
}

TEST_F(ProgramKeyboardDisplayTest, APastedExportGoesPartByPartAndEntriesSentBeforeAreAskedAbout) {
    constexpr int kFirstRaid = 70;
    const std::string exported = generatedHistory(0, kFirstRaid);
    const fs::path file = writeExport("pasted-raid.xml", exported);
    const std::string whole = converterOutput(file);
    // Parts of 2000 can hold no more than 4000 in two, so a longer text needs a third. The loop
    // below then passes through a middle part as well as the last.
    ASSERT_GT(whole.size(), 2 * 2000u) << "the export makes at least three parts";
    int partCount = 1;
    // Asks for one part after another until the converter prints nothing. With three parts, the
    // request for part 4 comes back empty and the count stays at 3.
    while (!converterOutput(file, "--part-size 2000 --part " + std::to_string(partCount + 1)).empty()) {
        ++partCount;
    }

    static_cast<void>(pasteExport(exported));
    closeBoxTitled("DKP");
    EXPECT_EQ(readClipboardWithXclip([] {}), converterOutput(file, "--part-size 2000 --part 1"));
    // Up reaches the last item, "Next part", from no highlight; each part has its box.
    for (int part = 2; part <= partCount; ++part) {
        SCOPED_TRACE("part " + std::to_string(part));
        ASSERT_TRUE(typeAt(*window, "Up Return"));
        closeBoxTitled("DKP");
        EXPECT_EQ(readClipboardWithXclip([] {}),
                  converterOutput(file, "--part-size 2000 --part " + std::to_string(part)));
    }

    // The same export again: cancelled, then "No"; the clipboard keeps the export both times.
    for (const char* keys : {"", "Return"}) {
        SCOPED_TRACE(*keys == '\0' ? "closed" : "No");
        // Kept in a variable until the clipboard has been read, because here the game's own text
        // must still be found there.
        const auto game = pasteExport(exported);
        answerQuestion(keys);
        // Compared whole, not printed: the export is long.
        EXPECT_TRUE(readClipboardWithXclip([] {}) == exported) << "the clipboard changed";
    }

    // The next raid's export holds the first raid's entries and ten more: "Only new".
    const std::string grown = generatedHistory(0, kFirstRaid + 10);
    static_cast<void>(pasteExport(grown));
    // Return takes "Only new" here, though it took "No" above, where the export held no new entry.
    answerQuestion("Return");
    closeBoxTitled("DKP");
    EXPECT_EQ(readClipboardWithXclip([] {}),
              converterOutput(writeExport("new-entries.xml", generatedHistory(kFirstRaid, 10))));
    const std::string asked = "Asked: " + std::to_string(kFirstRaid) + " of the " +
                              std::to_string(kFirstRaid + 10) + " entries were put on the clipboard before";
    // Closed here rather than in TearDown, because the output is searched only once the program
    // has ended. Resetting `window` keeps TearDown from closing and waiting a second time.
    probe.requestClose(*window);
    EXPECT_EQ(program->wait(), 0) << program->output();
    window.reset();
    EXPECT_NE(program->output().find(asked), std::string::npos) << program->output();
}

TEST_F(ProgramKeyboardDisplayTest, ThePartSizeOfTheSettingsFileCountsFromTheNextImport) {
    const std::string exported = generatedHistory(0, 30);
    const fs::path file = writeExport("settings-raid.xml", exported);
    // The program is already running at this point, so a part size of 1500 can only take effect if
    // the file is read after the start.
    fs::create_directories(dataHome / "pointbridge");
    std::FILE* settings = std::fopen((dataHome / "pointbridge" / "settings.txt").c_str(), "wb");
    ASSERT_NE(settings, nullptr);
    std::fputs("# Smaller messages\npart-size = 1500\n", settings);
    std::fclose(settings);
    static_cast<void>(pasteExport(exported));
    closeBoxTitled("DKP");
    const std::string first = converterOutput(file, "--part-size 1500 --part 1");
    // If everything fitted into one part, the first part would equal the whole and the check would
    // say nothing about the setting.
    ASSERT_LT(first.size(), converterOutput(file).size()) << "the export makes more than one part";
    EXPECT_EQ(readClipboardWithXclip([] {}), first);
}

}  // namespace
}  // namespace vemra::tallymark::testing
