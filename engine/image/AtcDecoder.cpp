// ATC (AMD's ATI texture compression). The colour block holds an RGB555 end point whose top
// bit picks the mode and an RGB565 end point. In the usual mode the two inner colours sit at
// 3/8 and 5/8 between them; in the other mode the palette is black, c0 - c1 / 4, c0 and c1.
// The alpha blocks are those of DXT3 (explicit) and DXT5 (interpolated).
#include <algorithm>

#include "engine/image/BlockDecoding.h"
#include "engine/image/TextureDecoders.h"

namespace engine::texturedecoders {

namespace {

using namespace detail;

Rgba fromRgb555(uint16_t v) {
    return {expand5((v >> 10) & 0x1F), expand5((v >> 5) & 0x1F), expand5(v & 0x1F), 255};
}

Rgba mix(const Rgba& a, int weightA, const Rgba& b, int weightB) {
    return {(a.r * weightA + b.r * weightB) / 8, (a.g * weightA + b.g * weightB) / 8,
            (a.b * weightA + b.b * weightB) / 8, 255};
}

void decodeAtcColour(const unsigned char* block, BlockTexels& texels) {
    const uint16_t word0 = le16(block);
    const Rgba c0 = fromRgb555(word0);
    const Rgba c1 = fromRgb565(le16(block + 2));
    std::array<Rgba, 4> palette;
    if ((word0 & 0x8000) == 0) {
        palette = {c0, mix(c0, 5, c1, 3), mix(c0, 3, c1, 5), c1};
    } else {
        const Rgba darker{std::max(0, c0.r - c1.r / 4), std::max(0, c0.g - c1.g / 4),
                          std::max(0, c0.b - c1.b / 4), 255};
        palette = {Rgba{0, 0, 0, 255}, darker, c0, c1};
    }
    const uint32_t indices = le32(block + 4);
    for (std::size_t i = 0; i < 16; ++i) {
        texels[i] = palette[(indices >> (2 * i)) & 3];
    }
}

}  // namespace

void decodeAtcRgb(const unsigned char* blocks, int width, int height, unsigned char* rgba) {
    decodeBlocks(blocks, 8, width, height, 4, rgba, decodeAtcColour);
}

void decodeAtcExplicitAlpha(const unsigned char* blocks, int width, int height, unsigned char* rgba) {
    decodeBlocks(blocks, 16, width, height, 4, rgba, [](const unsigned char* block, BlockTexels& texels) {
        BlockAlpha alpha;
        decodeExplicitAlpha(block, alpha);
        decodeAtcColour(block + 8, texels);
        applyAlpha(alpha, texels);
    });
}

void decodeAtcInterpolatedAlpha(const unsigned char* blocks, int width, int height, unsigned char* rgba) {
    decodeBlocks(blocks, 16, width, height, 4, rgba, [](const unsigned char* block, BlockTexels& texels) {
        BlockAlpha alpha;
        decodeInterpolatedAlpha(block, alpha);
        decodeAtcColour(block + 8, texels);
        applyAlpha(alpha, texels);
    });
}

}  // namespace engine::texturedecoders
