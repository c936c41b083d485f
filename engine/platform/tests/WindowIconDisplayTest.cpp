/*
 * Opens a real X11 window and reads its icon property back to see which image files became icons,
 * so it needs a running X server. The fixture opens the window before each test and closes it
 * afterwards. A test writes PNG files to a temporary directory, passes their paths to the view and
 * compares the property and the captured log.
 */
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/image/Image.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/testing/DirectorWindow.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/PngFile.h"
#include "engine/testing/TempDirectory.h"

// Xlib's macros (None, Success, Bool) clash with names above: it comes last.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace engine {
namespace {

// The window's _NET_WM_ICON property: width, height, then one ARGB value per pixel, for each
// icon GLFW set.
std::vector<unsigned long> windowIconProperty(GLFWwindow* window) {
    Display* display = glfwGetX11Display();
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Sends what GLFW queued on this same connection and waits until the server has handled it.
    XSync(display, False);
    // Reads at most 2^20 units of 32 bits and leaves the property in place. A longer one would
    // come back cut, as remaining is not looked at.
    if (XGetWindowProperty(display, glfwGetX11Window(window), icon, 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) != Success ||
        data == nullptr) {
        return {};
    }
    // Xlib hands 32-bit properties back as longs, sign-extended on 64-bit systems.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    std::vector<unsigned long> result;
    for (unsigned long i = 0; i < count; ++i) {
        // An alpha of 128 or more sets the top bit, so 0x800000FF can arrive as
        // 0xFFFFFFFF800000FF; the mask removes the extension.
        result.push_back(values[i] & 0xFFFFFFFFu);
    }
    // Xlib allocated the buffer and the caller must free it, which is possible only after the
    // values are copied.
    XFree(data);
    return result;
}

class WindowIconDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::collectMessageBoxes(boxes);
        testing::openWindowWithoutGpu("icon test", 100, 100, boxes, view);
    }
    void TearDown() override { testing::closeWindowWithoutGpu(); }

    std::vector<std::string> boxes;
    GLViewImpl* view = nullptr;
    testing::TempDirectory temp;
};

TEST_F(WindowIconDisplayTest, DecodedFilesBecomeTheIconAndTheOthersAreLeftOut) {
    const std::string small = (temp.path() / "small.png").string();
    const std::string large = (temp.path() / "large.png").string();
    const std::string broken = (temp.path() / "broken.png").string();
    ASSERT_TRUE(testing::writeSolidPng(small, 2, 2, {255, 0, 0, 255}));
    ASSERT_TRUE(testing::writeSolidPng(large, 4, 3, {0, 0, 255, 128}));
    {
        std::FILE* file = std::fopen(broken.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not an image", file);
        std::fclose(file);
    }
    testing::LogCapture log;
    // The broken file sits in the middle to show that the one after it is still used.
    view->setIcons({small, broken, large});
    EXPECT_NE(log.text().find("GLViewImpl::setIcons: " + broken + " does not decode; it is left out\n"),
              std::string::npos)
        << log.text();

    const std::vector<unsigned long> property = windowIconProperty(view->window());
    // Each icon takes two numbers for its size plus one per pixel: 2 + 2 * 2 and 2 + 4 * 3, 20 in
    // all. The second icon therefore starts at index 6 and its pixels at index 8.
    ASSERT_EQ(property.size(), 2u + 4u + 2u + 12u);
    EXPECT_EQ(property[0], 2u);
    EXPECT_EQ(property[1], 2u);
    EXPECT_EQ(property[2], 0xFFFF0000u);
    EXPECT_EQ(property[6], 4u);
    EXPECT_EQ(property[7], 3u);
    // Straight alpha: a half-transparent blue stays full blue.
    EXPECT_EQ(property[8] & 0xFF0000FFu, 0x800000FFu);
}

TEST_F(WindowIconDisplayTest, NothingThatDecodesKeepsTheIcon) {
    const std::string good = (temp.path() / "good.png").string();
    ASSERT_TRUE(testing::writeSolidPng(good, 2, 2, {0, 255, 0, 255}));
    view->setIcon(good);
    const std::vector<unsigned long> before = windowIconProperty(view->window());
    // If no icon had been set, comparing an empty property with itself later would prove nothing.
    ASSERT_FALSE(before.empty());

    testing::LogCapture log;
    view->setIcon((temp.path() / "missing.png").string());
    EXPECT_EQ(windowIconProperty(view->window()), before);
    EXPECT_NE(
        log.text().find("GLViewImpl::setIconImages: none of 0 image(s) can be an icon; the icon stays as it "
                        "was\n"),
        std::string::npos)
        << log.text();
}

}  // namespace
}  // namespace engine
