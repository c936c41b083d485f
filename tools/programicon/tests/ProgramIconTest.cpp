/*
 * Compares the two generated forms of the icon, the embedded PNG and the committed .ico file, with
 * a fresh drawing, byte for byte. Each is decoded to straight RGBA with rows top first, the layout
 * drawProgramIcon returns, so a plain vector comparison is enough. A change to the drawing
 * therefore fails here until both outputs are generated again. The last test looks at the drawing
 * alone.
 */
#include "tools/programicon/ProgramIconDrawing.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/ProgramIcon.h"

namespace pointbridge::tools {
namespace {

// A file that can't be opened gives an empty string, which the caller's size check then reports.
std::string readSourceFile(const std::string& relativePath) {
    std::ifstream in(std::string(POINTBRIDGE_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives nullopt after recording a failure when libpng can't read the bytes, so callers only assert
// that there is a value.
std::optional<std::vector<std::uint8_t>> decodePng(const unsigned char* bytes, std::size_t size, int side) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes, size) == 0) {
        ADD_FAILURE() << image.message;
        return std::nullopt;
    }
    // A wrong size is recorded but doesn't stop the decoding: the buffer below is sized from the
    // image's own width and height, not from side.
    EXPECT_EQ(image.width, static_cast<unsigned>(side));
    EXPECT_EQ(image.height, static_cast<unsigned>(side));
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << image.message;
        return std::nullopt;
    }
    return decoded;
}

// Little-endian, as icon files are: bytes 00 01 give 256. The casts to unsigned char keep bytes
// from 0x80 up from turning negative where char is signed. The caller makes sure that at + 1 is
// within the string.
unsigned readU16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::size_t readU32(const std::string& bytes, std::size_t at) {
    return readU16(bytes, at) | static_cast<std::size_t>(readU16(bytes, at + 2)) << 16;
}

// The colour rows of a 32-bit bitmap entry, bottom row first and BGRA, as RGBA rows top first.
std::optional<std::vector<std::uint8_t>> decodeBitmap(const std::string& entry, int side) {
    const auto count = static_cast<std::size_t>(side);
    // The mask after the colours has one bit per pixel, each row padded to 4 bytes: 16 px takes 4
    // bytes a row, 48 px takes 8.
    const std::size_t maskRowBytes = (count + 31) / 32 * 4;
    // The size is tested first, so the header reads after it stay within the entry. The header's
    // height is twice the side because it counts the colour rows and the mask rows together.
    if (entry.size() != 40 + count * count * 4 + maskRowBytes * count || readU32(entry, 0) != 40 ||
        readU32(entry, 4) != count || readU32(entry, 8) != count * 2 || readU16(entry, 14) != 32) {
        ADD_FAILURE() << "the " << side << " px entry is not a 32-bit bitmap of its size";
        return std::nullopt;
    }
    std::vector<std::uint8_t> rgba(count * count * 4);
    for (std::size_t row = 0; row < count; ++row) {
        for (std::size_t column = 0; column < count; ++column) {
            // Turns the rows over: at 16 px the top left pixel is read from 40 + 15 * 16 * 4 =
            // 1000, the start of the last stored row.
            const std::size_t from = 40 + ((count - 1 - row) * count + column) * 4;
            std::uint8_t* to = &rgba[(row * count + column) * 4];
            to[0] = static_cast<std::uint8_t>(entry[from + 2]);
            to[1] = static_cast<std::uint8_t>(entry[from + 1]);
            to[2] = static_cast<std::uint8_t>(entry[from]);
            to[3] = static_cast<std::uint8_t>(entry[from + 3]);
        }
    }
    return rgba;
}

TEST(ProgramIconTest, TheEmbeddedIconIsWhatTheDrawingMakes) {
    const std::optional<std::vector<std::uint8_t>> decoded =
        decodePng(vemra::tallymark::kProgramIcon, vemra::tallymark::kProgramIconSize, kIconSide);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, drawProgramIcon()) << "run write_program_icon app/shell/ProgramIcon.cpp again";
}

// The committed icon file holds the drawing at every size, each entry within the file.
TEST(ProgramIconTest, TheIconFileHoldsTheDrawingAtEverySize) {
    const std::string file = readSourceFile("app/resources/pointbridge.ico");
    // The 6-byte header must be there before its fields are read; the check below does the same
    // for the 16-byte directory entries.
    ASSERT_GE(file.size(), 6u);
    ASSERT_EQ(readU16(file, 0), 0u);
    ASSERT_EQ(readU16(file, 2), 1u) << "not an icon file";
    ASSERT_EQ(readU16(file, 4), kIconFileSides.size());
    ASSERT_GE(file.size(), 6 + 16 * kIconFileSides.size());
    for (std::size_t i = 0; i < kIconFileSides.size(); ++i) {
        const int side = kIconFileSides[i];
        SCOPED_TRACE(side);
        const std::size_t entry = 6 + 16 * i;
        // The width is a single byte, which can't hold 256; the format writes 0 for it.
        EXPECT_EQ(static_cast<unsigned char>(file[entry]), side == 256 ? 0 : side);
        EXPECT_EQ(readU16(file, entry + 6), 32u);
        const std::size_t size = readU32(file, entry + 8);
        const std::size_t offset = readU32(file, entry + 12);
        // Subtracting after offset is known to fit avoids a sum that could wrap. It must stop the
        // test, since substr throws for an offset beyond the end.
        ASSERT_TRUE(offset <= file.size() && size <= file.size() - offset)
            << "the entry lies outside the file";
        const std::string image = file.substr(offset, size);
        const std::optional<std::vector<std::uint8_t>> pixels =
            side >= 256 ? decodePng(reinterpret_cast<const unsigned char*>(image.data()), image.size(), side)
                        : decodeBitmap(image, side);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(*pixels, drawProgramIcon(side))
            << "run write_program_icon_file app/resources/pointbridge.ico again";
    }
}

TEST(ProgramIconTest, RoundedCornersAreTransparentAndTheTileOpaque) {
    for (const int side : kIconFileSides) {
        SCOPED_TRACE(side);
        const std::vector<std::uint8_t> pixels = drawProgramIcon(side);
        const auto alpha = [&](int x, int y) {
            return pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + x) * 4 + 3];
        };
        // Tightest at 16 px, where a pixel is 2 units wide: its innermost sample lies at (1.75,
        // 1.75), about 6.01 from the corner's centre at (6, 6), just beyond the radius of 6.
        EXPECT_EQ(alpha(0, 0), 0);
        EXPECT_EQ(alpha(side - 1, side - 1), 0);
        EXPECT_EQ(alpha(side / 2, 0), 255);
        EXPECT_EQ(alpha(0, side / 2), 255);
    }
}

}  // namespace
}  // namespace pointbridge::tools
