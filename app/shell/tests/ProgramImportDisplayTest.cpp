#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/ChildProcess.h"
#include "app/testing/X11ClipboardManager.h"
#include "app/testing/X11ClipboardReader.h"
#include "app/testing/X11DragSource.h"
#include "app/testing/X11WindowProbe.h"

namespace vemra::tallymark::testing {
namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

const fs::path kSamples = fs::path(POINTBRIDGE_SOURCE_DIR) / "data" / "samples";
constexpr auto kPatience = std::chrono::seconds(20);
// How long a window the program must not open is waited for: far longer than the program
// takes to answer a click, even on a loaded machine with software OpenGL.
constexpr auto kNothingComesWithin = std::chrono::seconds(3);
// What "at once" must beat: far longer than one answer of the program, far shorter than the
// forever a paste waits when nothing answers it.
constexpr auto kAnswerBound = std::chrono::seconds(3);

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

// A sample copied with every time moved on by `seconds`: the same raid on another night, whose
// entries the program has not put on the clipboard yet.
fs::path copySampleAnotherNight(const std::string& sample, const std::string& name, int seconds) {
    const fs::path target = copySample(sample, name);
    std::string text;
    {
        std::ifstream in(target, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string tag = "<timestamp>";
    for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
        const std::size_t begin = at + tag.size();
        const std::size_t end = text.find('<', begin);
        text.replace(begin, end - begin,
                     std::to_string(std::stoll(text.substr(begin, end - begin)) + seconds));
    }
    std::ofstream(target, std::ios::binary | std::ios::trunc) << text;
    return target;
}

// The environment of a program whose per-user folders are the test's own and start empty: what
// the program remembers stays out of the real user's folders, and reaches only a restart that
// is given the same environment.
std::vector<std::string> privateUserFolders(const std::string& name) {
    const fs::path home = fs::path(::testing::TempDir()) / ("pointbridge-home-" + name);
    fs::remove_all(home);
    fs::create_directories(home);
    return {"ASAN_OPTIONS=detect_leaks=0", "HOME=" + home.string(),
            "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_CACHE_HOME=" + (home / "cache").string()};
}

// Where the program keeps the names file's path under those folders.
fs::path rememberedNamesStore(const std::string& name) {
    return fs::path(::testing::TempDir()) / ("pointbridge-home-" + name) / "data" / "pointbridge" /
           "remembered-names.txt";
}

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

// Runs a shell command line and tells whether it succeeded.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A fresh per-user folder for one run of the program, so that its log file is the test's.
fs::path freshDataHome(const std::string& name) {
    const fs::path home = fs::path(::testing::TempDir()) / name;
    fs::remove_all(home);
    fs::create_directories(home);
    return home;
}

std::string readWhole(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "(no file " + path.string() + ")";
    }
    std::string text;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, count);
    }
    std::fclose(file);
    return text;
}

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a window is on the screen, as xdotool reports it.
std::optional<ScreenRect> screenRectOf(const ProbedWindow& window) {
    const std::string command = "xdotool getwindowgeometry --shell " + std::to_string(window.id);
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    ScreenRect rect;
    int found = 0;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        found += std::sscanf(line, "X=%d", &rect.x) + std::sscanf(line, "Y=%d", &rect.y) +
                 std::sscanf(line, "WIDTH=%d", &rect.width) + std::sscanf(line, "HEIGHT=%d", &rect.height);
    }
    pclose(pipe);
    return found == 4 ? std::optional<ScreenRect>(rect) : std::nullopt;
}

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

    ChildProcess program(POINTBRIDGE_EXECUTABLE, privateUserFolders("clicks"));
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
    // The program asks before it puts entries on the clipboard a second time; each round
    // brings entries of its own.
    const fs::path dkpAgain = copySampleAnotherNight("dkp-history.xml", "dkp-history later.xml", 86400);
    const fs::path lootAgain = copySampleAnotherNight("loot-history.xml", "loot history later.XML", 86400);
    const fs::path dkpLast = copySampleAnotherNight("dkp-history.xml", "dkp-history last.xml", 2 * 86400);
    const fs::path roster = fs::path(::testing::TempDir()) / "pointbridge drops \xC3\xA9" / "roster.xml";
    std::ofstream(roster) << "<guildroster/>";

    ChildProcess program(POINTBRIDGE_EXECUTABLE, privateUserFolders("drops"));
    ASSERT_TRUE(program.started());
    const std::optional<ProbedWindow> window =
        probe.waitForWindow("Pointbridge", program.processId(), kPatience);
    ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";

    struct Round {
        const char* name;
        std::vector<std::string> drop;
        std::vector<std::string> boxes;
        std::optional<fs::path> names;
        std::vector<fs::path> histories;
    };
    const Round rounds[] = {
        {"points before any names", {dkp.string()}, {"Warning!", "DKP"}, std::nullopt, {dkp}},
        {"names and points together", {names.string(), dkpAgain.string()}, {"DKP"}, names, {dkpAgain}},
        {"loot after the names", {loot.string()}, {"DKP"}, names, {loot}},
        {"two exports, an unreadable file and the names, in one box",
         {lootAgain.string(), roster.string(), names.string(), dkpLast.string()},
         {"DKP"},
         names,
         {lootAgain, dkpLast}},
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
        expected.clear();
        for (const fs::path& history : round.histories) {
            expected += converterOutput(round.names, history);
        }
        ASSERT_NE(expected.find("!dkp [add] ["), std::string::npos) << expected;
        EXPECT_EQ(readClipboardWithXclip([] {}), expected);
    }

    probe.requestClose(*window);
    EXPECT_EQ(program.wait(), 0) << program.output();
    const std::string lastBox =
        "Dropped files: 3 of 4 files imported; " +
        std::to_string(std::count(expected.begin(), expected.end(), '\n')) +
        " commands have been put in the clipboard.\nNot imported:\nroster.xml: No parser for "
        "XML of type 'guildroster' from file '" +
        roster.string() + "'.\n";
    EXPECT_NE(program.output().find(lastBox), std::string::npos) << program.output();
    EXPECT_EQ(manager.savedText(), expected);
    EXPECT_EQ(readClipboardWithXclip([] {}), expected);
}

// How often the program's log says it let a failed request about a vanished window pass.
std::size_t ignoredLostWindowErrors(const std::string& output) {
    std::size_t count = 0;
    const std::string line = "Ignoring a request about a window that is gone: X_SendEvent on window ";
    for (std::size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) {
        ++count;
    }
    return count;
}

TEST(ProgramImportDisplayTest, DragSourcesThatCloseBeforeTheWindowAnswersLeaveTheProgramRunning) {
    X11WindowProbe probe;
    ASSERT_TRUE(probe.connected()) << "no X display";
    const fs::path names = copySample("names.csv", "names.csv");
    const fs::path dkp = copySample("dkp-history.xml", "dkp-history.xml");
    const fs::path loot = copySample("loot-history.xml", "loot-history.xml");

    ChildProcess program(POINTBRIDGE_EXECUTABLE, privateUserFolders("closing-sources"));
    ASSERT_TRUE(program.started());
    const std::optional<ProbedWindow> window =
        probe.waitForWindow("Pointbridge", program.processId(), kPatience);
    ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";

    // Until the first box no toolkit has put an X error handler of its own in front of the
    // program's; the first box starts GTK, whose handler does. A names file shows no box.
    struct Drop {
        const char* name;
        DragSource source;
        fs::path file;
        bool confirms;
    };
    const Drop drops[] = {
        {"gone before the status, before any box", DragSource::closesBeforeTheStatus, dkp, false},
        {"gone before the finish, before any box", DragSource::closesBeforeTheFinish, names, false},
        {"points: the names above were read, so no warning comes first", DragSource::staysOpen, dkp, true},
        {"gone before the finish, after a box", DragSource::closesBeforeTheFinish, names, false},
        // Its box opens only once the program has read every reply to the drops before it.
        {"loot", DragSource::staysOpen, loot, true},
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.name);
        ASSERT_EQ(dropFilesOnWindow(window->id, {drop.file.string()}, kPatience, drop.source), "");
        if (drop.confirms) {
            const std::optional<ProbedWindow> box =
                probe.waitForWindow("DKP", program.processId(), kPatience);
            ASSERT_TRUE(box.has_value()) << "no box titled DKP appeared";
            probe.requestClose(*box);
            EXPECT_EQ(readClipboardWithXclip([] {}), converterOutput(names, drop.file));
        }
    }

    probe.requestClose(*window);
    EXPECT_EQ(program.wait(), 0) << program.output();
    EXPECT_EQ(ignoredLostWindowErrors(program.output()), 3U) << program.output();
}

TEST(ProgramImportDisplayTest, WhileTheFileDialogIsOpenTheWindowStaysDrawnAndItsClicksStartNothing) {
    X11WindowProbe probe;
    ASSERT_TRUE(probe.connected()) << "no X display";
    ChildProcess windowManager("/usr/bin/openbox", {});
    ASSERT_TRUE(windowManager.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const fs::path dataHome = freshDataHome("pointbridge-held-window");
    ChildProcess program(POINTBRIDGE_EXECUTABLE,
                         {"ASAN_OPTIONS=detect_leaks=0", "XDG_DATA_HOME=" + dataHome.string()});
    ASSERT_TRUE(program.started());
    const std::optional<ProbedWindow> window =
        probe.waitForWindow("Pointbridge", program.processId(), kPatience);
    ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Rows across the window's margins and through the loot and points buttons; the names
    // button is left out, since it is drawn pressed in the last frame before its dialog.
    const int rows[] = {30, 180, 240, 300, 360, 450};
    std::vector<std::vector<unsigned long>> before;
    for (const int y : rows) {
        before.push_back(probe.pixelRow(*window, y));
        ASSERT_EQ(before.back().size(), 900u);
    }

    const std::optional<ProbedWindow> dialog = clickForDialog(probe, program.processId(), *window, 120);
    ASSERT_TRUE(dialog.has_value()) << "no open dialog appeared";
    // The window manager puts the dialog over the window; moved off it, the dialog uncovers
    // what the X server must paint again, since no frame is drawn while the dialog is open.
    const std::optional<ScreenRect> placed = screenRectOf(*window);
    ASSERT_TRUE(placed.has_value());
    ASSERT_TRUE(run("xdotool windowmove " + std::to_string(dialog->id) + " " +
                    std::to_string(placed->x + placed->width + 20) + " " + std::to_string(placed->y)));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("row " + std::to_string(rows[i]));
        const std::vector<unsigned long> after = probe.pixelRow(*window, rows[i]);
        ASSERT_EQ(after.size(), before[i].size());
        std::vector<std::size_t> changed;
        for (std::size_t x = 0; x < after.size(); ++x) {
            if (after[x] != before[i][x]) {
                changed.push_back(x);
            }
        }
        EXPECT_EQ(changed.size(), 0u)
            << "pixels that are not the window's last picture, from x = "
            << (changed.empty() ? 0 : changed.front()) << " to " << (changed.empty() ? 0 : changed.back())
            << ", the first " << std::hex << (changed.empty() ? 0 : after[changed.front()]);
    }

    // The points button would warn first that no names were imported; the names button would
    // open a second dialog.
    ASSERT_TRUE(clickAt(*window, 450, 360));
    ASSERT_TRUE(clickAt(*window, 450, 120));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    probe.requestClose(*dialog);
    const std::optional<ProbedWindow> warning =
        probe.waitForWindow("Warning!", program.processId(), kNothingComesWithin);
    EXPECT_FALSE(warning.has_value())
        << "a click made while the dialog was open started the points import after it";
    // Left open, the warning and the dialog after it would keep the program from ever closing.
    if (warning) {
        probe.requestClose(*warning);
        if (const std::optional<ProbedWindow> next =
                probe.waitForWindow("Open", program.processId(), kPatience)) {
            probe.requestClose(*next);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(readWhole(dataHome / "pointbridge" / "pointbridge.log").find("Selected file URL"),
              std::string::npos);

    // The window still takes clicks once the dialog is gone.
    const std::optional<ProbedWindow> again = clickForDialog(probe, program.processId(), *window, 120);
    ASSERT_TRUE(again.has_value()) << "the window took no click after the dialog";
    probe.requestClose(*again);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    probe.requestClose(*window);
    EXPECT_EQ(program.wait(), 0) << program.output();
}

TEST(ProgramImportDisplayTest, OtherProgramsPasteTheCommandsWhileTheConfirmationIsStillOpen) {
    X11WindowProbe probe;
    ASSERT_TRUE(probe.connected()) << "no X display";
    const fs::path dataHome = freshDataHome("pointbridge-paste-during-box");
    const fs::path names = copySample("names.csv", "names.csv");
    const fs::path dkp = copySample("dkp-history.xml", "dkp-history.xml");
    ChildProcess program(POINTBRIDGE_EXECUTABLE,
                         {"ASAN_OPTIONS=detect_leaks=0", "XDG_DATA_HOME=" + dataHome.string()});
    ASSERT_TRUE(program.started());
    const std::optional<ProbedWindow> window =
        probe.waitForWindow("Pointbridge", program.processId(), kPatience);
    ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";

    ASSERT_EQ(dropFilesOnWindow(window->id, {names.string(), dkp.string()}, kPatience), "");
    const std::optional<ProbedWindow> box = probe.waitForWindow("DKP", program.processId(), kPatience);
    ASSERT_TRUE(box.has_value()) << "no confirmation box appeared";
    const auto pasteStarted = Clock::now();
    const std::optional<std::string> pasted = readClipboardWithXclip([] {});
    const auto pasteTook = Clock::now() - pasteStarted;
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(pasteTook).count();
    ::testing::Test::RecordProperty("paste_milliseconds", std::to_string(milliseconds));

    EXPECT_EQ(pasted, converterOutput(names, dkp));
    EXPECT_LT(pasteTook, kAnswerBound) << milliseconds << " ms";
    EXPECT_TRUE(probe.waitForWindow("DKP", program.processId(), std::chrono::seconds(1)).has_value())
        << "the box closed before the paste was answered";
    // The log the box sends the user to is the file in the per-user folder.
    const std::string log = readWhole(dataHome / "pointbridge" / "pointbridge.log");
    EXPECT_NE(log.find("Selected file URL: " + dkp.string() + "."), std::string::npos) << log;

    // A click on the points button while the box is open: with the names imported, it would
    // open the file dialog once the box is closed.
    probe.sendLeftClick(*window, 450, 360);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    probe.requestClose(*box);
    const std::optional<ProbedWindow> started =
        probe.waitForWindow("Open", program.processId(), kNothingComesWithin);
    EXPECT_FALSE(started.has_value()) << "a click made while the box was open started an import after it";
    // Left open, that dialog would keep the program from ever closing.
    if (started) {
        probe.requestClose(*started);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    probe.requestClose(*window);
    EXPECT_EQ(program.wait(), 0) << program.output();
}

TEST(ProgramImportDisplayTest, ARestartWithARememberedNamesFileTranslatesWithoutANewNamesImport) {
    const X11ClipboardManager manager;
    ASSERT_TRUE(manager.running()) << "no X display, or another clipboard manager runs";
    X11WindowProbe probe;
    ASSERT_TRUE(probe.connected()) << "no X display";
    const fs::path names = copySample("names.csv", "Gildenamen \xD0\x98\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0.csv");
    const fs::path dkp = copySample("dkp-history.xml", "dkp-history.xml");
    const std::vector<std::string> environment = privateUserFolders("restart");

    struct Run {
        const char* name;
        std::vector<std::string> drop;
        std::vector<std::string> boxes;
    };
    // The names go in by a drop in the first run only. In the second, a warning about missing
    // names would come before the confirmation and hold it back.
    const Run runs[] = {
        {"first run: the names import", {names.string()}, {}},
        {"second run: the export alone", {dkp.string()}, {"DKP"}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        ChildProcess program(POINTBRIDGE_EXECUTABLE, environment);
        ASSERT_TRUE(program.started());
        const std::optional<ProbedWindow> window =
            probe.waitForWindow("Pointbridge", program.processId(), kPatience);
        ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";
        ASSERT_EQ(dropFilesOnWindow(window->id, run.drop, kPatience), "");
        for (const std::string& title : run.boxes) {
            const std::optional<ProbedWindow> box =
                probe.waitForWindow(title, program.processId(), kPatience);
            ASSERT_TRUE(box.has_value()) << "no box titled " << title << " appeared";
            probe.requestClose(*box);
        }
        if (run.boxes.empty()) {
            // A names drop shows nothing; the store tells when it has been read.
            const auto deadline = std::chrono::steady_clock::now() + kPatience;
            while (!fs::exists(rememberedNamesStore("restart")) &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ASSERT_TRUE(fs::exists(rememberedNamesStore("restart")));
        } else {
            EXPECT_EQ(readClipboardWithXclip([] {}), converterOutput(names, dkp));
        }
        probe.requestClose(*window);
        EXPECT_EQ(program.wait(), 0) << program.output();
        if (!run.boxes.empty()) {
            EXPECT_NE(program.output().find("Names read again from '" + names.string() +
                                            "', the names file imported last time: "),
                      std::string::npos)
                << program.output();
        }
    }
}

}  // namespace
}  // namespace vemra::tallymark::testing
