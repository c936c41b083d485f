// The real program worked from the keyboard under a window manager: keys go to the focused
// window as a desktop delivers them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

const fs::path kSamples = fs::path(POINTBRIDGE_SOURCE_DIR) / "data" / "samples";
constexpr auto kPatience = std::chrono::seconds(20);

std::string readWhole(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "(no file " + path.string() + ")";
    std::string text;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, count);
    std::fclose(file);
    return text;
}

// What pointbridge-convert prints for the export without names.
std::string converterOutput(const fs::path& history) {
    const std::string command = std::string("'") + POINTBRIDGE_CONVERTER + "' '" + history.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "(the converter did not start)";
    std::string output;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, count);
    pclose(pipe);
    return output;
}

// Focuses the window, as a click on its title would, and types the keys there.
bool typeAt(const ProbedWindow& window, const std::string& keys) {
    const std::string id = std::to_string(window.id);
    return std::system(
               ("xdotool windowactivate --sync " + id + " && sleep 0.3 && xdotool key " + keys).c_str()) == 0;
}

class ProgramKeyboardDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(probe.connected()) << "no X display";
        ASSERT_TRUE(windowManager.started());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const fs::path dataHome = fs::path(::testing::TempDir()) / "pointbridge-keyboard";
        fs::remove_all(dataHome);
        fs::create_directories(dataHome);
        program.emplace(
            POINTBRIDGE_EXECUTABLE,
            std::vector<std::string>{"ASAN_OPTIONS=detect_leaks=0", "XDG_DATA_HOME=" + dataHome.string()});
        ASSERT_TRUE(program->started());
        window = probe.waitForWindow("Pointbridge", program->processId(), kPatience);
        ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    void TearDown() override {
        if (window) {
            probe.requestClose(*window);
            EXPECT_EQ(program->wait(), 0) << program->output();
        }
    }

    void closeBoxTitled(const std::string& title) {
        const std::optional<ProbedWindow> box = probe.waitForWindow(title, program->processId(), kPatience);
        ASSERT_TRUE(box.has_value()) << "no box titled " << title << " appeared";
        probe.requestClose(*box);
    }

    X11WindowProbe probe;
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
    ASSERT_NE(expected.find("!dkp [add] ["), std::string::npos) << expected;
    EXPECT_EQ(readClipboardWithXclip([] {}), expected);
}

TEST_F(ProgramKeyboardDisplayTest, DownAndReturnOpenTheNamesDialogAsTheFirstButtonDoes) {
    ASSERT_TRUE(typeAt(*window, "Down Return"));
    const std::optional<ProbedWindow> dialog = probe.waitForWindow("Open", program->processId(), kPatience);
    ASSERT_TRUE(dialog.has_value()) << "no open dialog appeared";
    probe.requestClose(*dialog);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

}  // namespace
}  // namespace vemra::tallymark::testing
