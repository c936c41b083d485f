// DXT1, DXT3 and DXT5 as the S3TC texture compression extension defines them, with the
// end-point interpolation done on the 8-bit expanded colours.
#include "engine/image/BlockDecoding.h"
#include "engine/image/TextureDecoders.h"

namespace engine::texturedecoders {

namespace detail {

// Writes one 4 x 4 block into a tightly packed image and clips what hangs over the right and
// bottom edges. In a 6 x 6 image, block (1, 1) covers rows and columns 4 to 7 but stores only 4
// and 5. With 3 channels the texel's alpha is dropped.
void storeBlock(const BlockTexels& texels, int blockX, int blockY, int width, int height, int channels,
                unsigned char* out) {
    for (int y = 0; y < 4; ++y) {
        const int row = blockY * 4 + y;
        if (row >= height) {
            return;
        }
        for (int x = 0; x < 4; ++x) {
            const int column = blockX * 4 + x;
            if (column >= width) {
                break;
            }
            const Rgba& texel = texels[static_cast<std::size_t>(y) * 4 + static_cast<std::size_t>(x)];
            unsigned char* pixel = out + (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                          static_cast<std::size_t>(column)) *
                                             static_cast<std::size_t>(channels);
            pixel[0] = static_cast<unsigned char>(texel.r);
            pixel[1] = static_cast<unsigned char>(texel.g);
            pixel[2] = static_cast<unsigned char>(texel.b);
            if (channels == 4) {
                pixel[3] = static_cast<unsigned char>(texel.a);
            }
        }
    }
}

// Writes all 16 texels whole, so separate alpha has to be applied after this call, not before.
void decodeS3tcColour(const unsigned char* block, bool allowThreeColours, BlockTexels& texels) {
    const uint16_t c0 = le16(block);
    const uint16_t c1 = le16(block + 2);
    const uint32_t indices = le32(block + 4);
    std::array<Rgba, 4> palette;
    palette[0] = fromRgb565(c0);
    palette[1] = fromRgb565(c1);
    const Rgba& p0 = palette[0];
    const Rgba& p1 = palette[1];
    // The order of the raw 16-bit end points selects the mode, so they are compared before
    // expansion. With reds 255 and 0, four-colour mode adds 170 and 85; three-colour mode adds 127
    // and a transparent black. Passing false for allowThreeColours forces four colours whatever
    // the order.
    if (c0 > c1 || !allowThreeColours) {
        palette[2] = {(2 * p0.r + p1.r) / 3, (2 * p0.g + p1.g) / 3, (2 * p0.b + p1.b) / 3, 255};
        palette[3] = {(p0.r + 2 * p1.r) / 3, (p0.g + 2 * p1.g) / 3, (p0.b + 2 * p1.b) / 3, 255};
    } else {
        palette[2] = {(p0.r + p1.r) / 2, (p0.g + p1.g) / 2, (p0.b + p1.b) / 2, 255};
        palette[3] = {0, 0, 0, 0};
    }
    for (std::size_t i = 0; i < 16; ++i) {
        // Two bits per texel, lowest first, row by row from the block's first texel.
        texels[i] = palette[(indices >> (2 * i)) & 3];
    }
}

void decodeExplicitAlpha(const unsigned char* block, BlockAlpha& alpha) {
    for (std::size_t i = 0; i < 16; ++i) {
        // The low nibble of each byte comes first. Multiplying by 17 repeats the nibble in both
        // halves, so 0xA becomes 170 and 0xF exactly 255.
        const int nibble = (block[i / 2] >> (4 * (i % 2))) & 0xF;
        alpha[i] = static_cast<unsigned char>(nibble * 17);
    }
}

void decodeInterpolatedAlpha(const unsigned char* block, BlockAlpha& alpha) {
    const int a0 = block[0];
    const int a1 = block[1];
    std::array<int, 8> values{a0, a1};
    // The order of the end points picks the table. 255 and 0 give six steps between them, from 218
    // down to 36. 0 and 255 give four steps, 51 to 204, and the last two entries become fixed 0
    // and 255.
    if (a0 > a1) {
        for (int k = 2; k < 8; ++k) {
            values[static_cast<std::size_t>(k)] = ((8 - k) * a0 + (k - 1) * a1) / 7;
        }
    } else {
        for (int k = 2; k < 6; ++k) {
            values[static_cast<std::size_t>(k)] = ((6 - k) * a0 + (k - 1) * a1) / 5;
        }
        values[6] = 0;
        values[7] = 255;
    }
    uint64_t indices = 0;
    // Gathers bytes 2 to 7 as a 48-bit little-endian number, because 3-bit indices cross byte
    // boundaries. If byte 2 is 0x0A, texel 0 gets index 2 and texel 1 gets index 1.
    for (int i = 5; i >= 0; --i) {
        indices = (indices << 8) | block[2 + i];
    }
    for (std::size_t i = 0; i < 16; ++i) {
        alpha[i] = static_cast<unsigned char>(values[(indices >> (3 * i)) & 7]);
    }
}

}  // namespace detail

using namespace detail;

void decodeDxt1(const unsigned char* blocks, int width, int height, unsigned char* rgba) {
    // The true enables the three-colour mode, DXT1's only way to mark a texel transparent.
    decodeBlocks(blocks, 8, width, height, 4, rgba, [](const unsigned char* block, BlockTexels& texels) {
        decodeS3tcColour(block, true, texels);
    });
}

void decodeDxt3(const unsigned char* blocks, int width, int height, unsigned char* rgba) {
    decodeBlocks(blocks, 16, width, height, 4, rgba, [](const unsigned char* block, BlockTexels& texels) {
        BlockAlpha alpha;
        decodeExplicitAlpha(block, alpha);
        // Each 16-byte block has 8 bytes of alpha followed by 8 of colour. Alpha is stored
        // separately, so the colour half always uses four colours.
        decodeS3tcColour(block + 8, false, texels);
        applyAlpha(alpha, texels);
    });
}

void decodeDxt5(const unsigned char* blocks, int width, int height, unsigned char* rgba) {
    decodeBlocks(blocks, 16, width, height, 4, rgba, [](const unsigned char* block, BlockTexels& texels) {
        BlockAlpha alpha;
        decodeInterpolatedAlpha(block, alpha);
        decodeS3tcColour(block + 8, false, texels);
        applyAlpha(alpha, texels);
    });
}

}  // namespace engine::texturedecoders
