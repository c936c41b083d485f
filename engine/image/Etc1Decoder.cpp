// ETC1 as the OES compressed ETC1 texture extension defines it: each 64-bit big-endian block
// holds two sub-blocks (side by side, or stacked when the flip bit is set) with a base colour
// each, a modifier table per sub-block and a 2-bit modifier index per texel.
#include <algorithm>

#include "engine/image/BlockDecoding.h"
#include "engine/image/TextureDecoders.h"

namespace engine::texturedecoders {

namespace {

using namespace detail;

// Indexed by the texel's 2-bit value: 0 and 1 are the small and large positive steps, 2 and 3
// the matching negative ones.
constexpr int kModifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

int expand4(int v) { return (v << 4) | v; }

// In differential mode the second colour is the first plus a signed 3-bit delta per channel.
int withDelta(int base5, int delta3) {
    const int delta = delta3 >= 4 ? delta3 - 8 : delta3;
    return (base5 + delta) & 0x1F;
}

void decodeEtc1Block(const unsigned char* block, BlockTexels& texels) {
    const bool differential = (block[3] & 0x02) != 0;
    const bool flipped = (block[3] & 0x01) != 0;
    std::array<Rgba, 2> base;
    if (differential) {
        const int r = block[0] >> 3;
        const int g = block[1] >> 3;
        const int b = block[2] >> 3;
        base[0] = {expand5(r), expand5(g), expand5(b), 255};
        base[1] = {expand5(withDelta(r, block[0] & 7)), expand5(withDelta(g, block[1] & 7)),
                   expand5(withDelta(b, block[2] & 7)), 255};
    } else {
        base[0] = {expand4(block[0] >> 4), expand4(block[1] >> 4), expand4(block[2] >> 4), 255};
        base[1] = {expand4(block[0] & 0xF), expand4(block[1] & 0xF), expand4(block[2] & 0xF), 255};
    }
    const int tables[2] = {(block[3] >> 5) & 7, (block[3] >> 2) & 7};
    const uint32_t msb = (uint32_t{block[4]} << 8) | block[5];
    const uint32_t lsb = (uint32_t{block[6]} << 8) | block[7];
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Texel indices run down the columns: bit x * 4 + y.
            const int bit = x * 4 + y;
            const int index = static_cast<int>((((msb >> bit) & 1) << 1) | ((lsb >> bit) & 1));
            const int subBlock = flipped ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const int modifier = kModifiers[tables[subBlock]][index];
            const Rgba& colour = base[static_cast<std::size_t>(subBlock)];
            texels[static_cast<std::size_t>(y) * 4 + static_cast<std::size_t>(x)] = {
                std::clamp(colour.r + modifier, 0, 255), std::clamp(colour.g + modifier, 0, 255),
                std::clamp(colour.b + modifier, 0, 255), 255};
        }
    }
}

}  // namespace

void decodeEtc1(const unsigned char* blocks, int width, int height, unsigned char* rgb) {
    decodeBlocks(blocks, 8, width, height, 3, rgb, decodeEtc1Block);
}

}  // namespace engine::texturedecoders
