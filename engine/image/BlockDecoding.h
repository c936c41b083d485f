// What the 4 x 4 block decoders share: walking the blocks of an image, storing a decoded
// block clipped to the image, and the colour and alpha parts S3TC and ATC have in common.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine::texturedecoders::detail {

struct Rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
};

// Texels of one block, row by row.
using BlockTexels = std::array<Rgba, 16>;
using BlockAlpha = std::array<unsigned char, 16>;

inline int expand5(int v) { return (v << 3) | (v >> 2); }
inline int expand6(int v) { return (v << 2) | (v >> 4); }
inline Rgba fromRgb565(uint16_t v) {
    return {expand5(v >> 11), expand6((v >> 5) & 0x3F), expand5(v & 0x1F), 255};
}

inline uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Writes the texels that lie inside the image; channels is 3 (RGB) or 4 (RGBA).
void storeBlock(const BlockTexels& texels, int blockX, int blockY, int width, int height, int channels,
                unsigned char* out);

// Calls decodeBlock(blockBytes, texels) for every block, row of blocks by row of blocks.
template <typename DecodeBlock>
void decodeBlocks(const unsigned char* blocks, std::size_t blockSize, int width, int height, int channels,
                  unsigned char* out, DecodeBlock decodeBlock) {
    const int across = (width + 3) / 4;
    const int down = (height + 3) / 4;
    BlockTexels texels;
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            decodeBlock(blocks, texels);
            storeBlock(texels, bx, by, width, height, channels, out);
            blocks += blockSize;
        }
    }
}

// The S3TC colour block: two RGB565 end points and sixteen 2-bit indices. Three-colour mode
// with transparent black applies only where DXT1 allows it.
void decodeS3tcColour(const unsigned char* block, bool allowThreeColours, BlockTexels& texels);
// Sixteen 4-bit alphas (DXT3, ATC explicit alpha).
void decodeExplicitAlpha(const unsigned char* block, BlockAlpha& alpha);
// Two 8-bit end points and sixteen 3-bit indices (DXT5, ATC interpolated alpha).
void decodeInterpolatedAlpha(const unsigned char* block, BlockAlpha& alpha);

inline void applyAlpha(const BlockAlpha& alpha, BlockTexels& texels) {
    for (std::size_t i = 0; i < texels.size(); ++i) {
        texels[i].a = alpha[i];
    }
}

}  // namespace engine::texturedecoders::detail
