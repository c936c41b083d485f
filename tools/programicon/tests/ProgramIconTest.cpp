#include "tools/programicon/ProgramIconDrawing.h"

#include <png.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/shell/ProgramIcon.h"

namespace pointbridge::tools {
namespace {

TEST(ProgramIconTest, TheEmbeddedIconIsWhatTheDrawingMakes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, vemra::tallymark::kProgramIcon,
                                               vemra::tallymark::kProgramIconSize),
              0)
        << image.message;
    EXPECT_EQ(image.width, 32u);
    EXPECT_EQ(image.height, 32u);
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr), 0) << image.message;
    EXPECT_EQ(decoded, drawProgramIcon()) << "run write_program_icon app/shell/ProgramIcon.cpp again";
}

TEST(ProgramIconTest, RoundedCornersAreTransparentAndTheTileOpaque) {
    const std::vector<std::uint8_t> pixels = drawProgramIcon();
    const auto alpha = [&](int x, int y) {
        return pixels[(static_cast<std::size_t>(y) * kIconSide + x) * 4 + 3];
    };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(16, 0), 255);
    EXPECT_EQ(alpha(0, 16), 255);
}

}  // namespace
}  // namespace pointbridge::tools
