#include <GLFW/glfw3.h>
#include <png.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/tests/NullGraphics.h"
#include "engine/image/Image.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/tests/LogCapture.h"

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
    XSync(display, False);
    if (XGetWindowProperty(display, glfwGetX11Window(window), icon, 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) != Success ||
        data == nullptr) {
        return {};
    }
    // Xlib hands 32-bit properties back as longs, sign-extended on 64-bit systems.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    std::vector<unsigned long> result;
    for (unsigned long i = 0; i < count; ++i) {
        result.push_back(values[i] & 0xFFFFFFFFu);
    }
    XFree(data);
    return result;
}

void writePng(const std::string& path, int width, int height, std::array<unsigned char, 4> rgba) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0) << path;
}

class WindowIconDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMessageBoxSink([this](const std::string& text, const std::string&) { boxes.push_back(text); });
        testing::createDirectorWithoutGpu();
        view = GLViewImpl::createWithRect("icon test", Rect(0, 0, 100, 100), 1.0f);
        ASSERT_NE(view, nullptr) << "no window (run under xvfb-run -a): "
                                 << (boxes.empty() ? "" : boxes.front());
        Director::instance()->setView(view);
        directory = std::filesystem::temp_directory_path() /
                    ("pointbridge-icon-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override {
        Director::destroyInstance();
        AutoreleasePoolStack::instance().currentPool()->drain();
        setMessageBoxSink(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::vector<std::string> boxes;
    GLViewImpl* view = nullptr;
    std::filesystem::path directory;
};

TEST_F(WindowIconDisplayTest, DecodedFilesBecomeTheIconAndTheOthersAreLeftOut) {
    const std::string small = (directory / "small.png").string();
    const std::string large = (directory / "large.png").string();
    const std::string broken = (directory / "broken.png").string();
    writePng(small, 2, 2, {255, 0, 0, 255});
    writePng(large, 4, 3, {0, 0, 255, 128});
    {
        std::FILE* file = std::fopen(broken.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not an image", file);
        std::fclose(file);
    }
    testing::LogCapture log;
    view->setIcons({small, broken, large});
    EXPECT_NE(log.text().find("GLViewImpl::setIcons: " + broken + " does not decode; it is left out\n"),
              std::string::npos)
        << log.text();

    const std::vector<unsigned long> property = windowIconProperty(view->window());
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
    const std::string good = (directory / "good.png").string();
    writePng(good, 2, 2, {0, 255, 0, 255});
    view->setIcon(good);
    const std::vector<unsigned long> before = windowIconProperty(view->window());
    ASSERT_FALSE(before.empty());

    testing::LogCapture log;
    view->setIcon((directory / "missing.png").string());
    EXPECT_EQ(windowIconProperty(view->window()), before);
    EXPECT_NE(
        log.text().find("GLViewImpl::setIconImages: none of 0 image(s) can be an icon; the icon stays as it "
                        "was\n"),
        std::string::npos)
        << log.text();
}

}  // namespace
}  // namespace engine
