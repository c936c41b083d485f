// PVRTC (versions 1, 2 and 4 bits per pixel). Each 64-bit block holds 32 bits of modulation
// and two low-resolution colours, A and B. The full-resolution A and B images are the
// bilinear upscaling of the per-block colours, with block centres as samples and wrapping at
// the edges; each pixel then blends A and B by its modulation weight out of 8. Blocks are
// stored in Morton order.
#include <algorithm>
#include <vector>

#include "engine/image/BlockDecoding.h"
#include "engine/image/TextureDecoders.h"

namespace engine::texturedecoders {

namespace {

using detail::le32;

// Colour channels of 5 bits, alpha of 4.
struct Colour5554 {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

int expand4to5(int v) { return (v << 1) | (v >> 3); }
int expand3to5(int v) { return (v << 2) | (v >> 1); }

// Colour B: the colour word's upper 15 bits, RGB555 when opaque, else ARGB3444.
Colour5554 colourB(uint32_t word) {
    if (word & 0x80000000u) {
        return {static_cast<int>((word >> 26) & 31), static_cast<int>((word >> 21) & 31),
                static_cast<int>((word >> 16) & 31), 15};
    }
    return {expand4to5(static_cast<int>((word >> 24) & 15)), expand4to5(static_cast<int>((word >> 20) & 15)),
            expand4to5(static_cast<int>((word >> 16) & 15)), static_cast<int>((word >> 28) & 7) << 1};
}

// Colour A: bits 1 to 15, RGB554 when opaque, else ARGB3443.
Colour5554 colourA(uint32_t word) {
    if (word & 0x8000u) {
        return {static_cast<int>((word >> 10) & 31), static_cast<int>((word >> 5) & 31),
                expand4to5(static_cast<int>((word >> 1) & 15)), 15};
    }
    return {expand4to5(static_cast<int>((word >> 8) & 15)), expand4to5(static_cast<int>((word >> 4) & 15)),
            expand3to5(static_cast<int>((word >> 1) & 7)), static_cast<int>((word >> 12) & 7) << 1};
}

// Morton order: bits of y and x alternate, y lowest, for as many bits as the smaller side has;
// the larger side's remaining bits follow.
std::size_t twiddledIndex(int x, int y, int across, int down) {
    const int smaller = std::min(across, down);
    std::size_t index = 0;
    int shift = 0;
    for (int bit = 1; bit < smaller; bit <<= 1, ++shift) {
        if (y & bit) {
            index |= std::size_t{1} << (2 * shift);
        }
        if (x & bit) {
            index |= std::size_t{1} << (2 * shift + 1);
        }
    }
    const int rest = across > down ? x : y;
    return index | (static_cast<std::size_t>(rest >> shift) << (2 * shift));
}

int wrap(int value, int size) { return ((value % size) + size) % size; }

int floorDiv(int value, int divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Modulation weights out of 8 for a stored 2-bit value; punch-through blocks (4-bit mode bit
// set) use the second row, where value 2 also makes the pixel transparent.
constexpr unsigned char kWeights[4] = {0, 3, 5, 8};
constexpr unsigned char kPunchThroughWeights[4] = {0, 4, 4, 8};

class PvrtcImage {
public:
    PvrtcImage(const unsigned char* blocks, int width, int height, bool twoBit)
        : _twoBit(twoBit),
          _blockWidth(twoBit ? 8 : 4),
          _across(pvrtcBlockGrid(width, height, twoBit).across),
          _down(pvrtcBlockGrid(width, height, twoBit).down),
          _fullWidth(_across * _blockWidth),
          _fullHeight(_down * 4),
          _colourA(static_cast<std::size_t>(_across * _down)),
          _colourB(_colourA.size()),
          _weights(static_cast<std::size_t>(_fullWidth * _fullHeight)),
          _interpolation(_weights.size()) {
        for (int by = 0; by < _down; ++by) {
            for (int bx = 0; bx < _across; ++bx) {
                const unsigned char* block = blocks + twiddledIndex(bx, by, _across, _down) * 8;
                unpackBlock(bx, by, le32(block), le32(block + 4));
            }
        }
    }

    void decodeInto(int width, int height, unsigned char* rgba) const {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned char* pixel = rgba + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                               static_cast<std::size_t>(x)) *
                                                  4;
                decodePixel(x, y, pixel);
            }
        }
    }

private:
    // How a pixel's weight is found: stored, or (2-bit interpolated mode) from its neighbours.
    enum class Interpolation : unsigned char { Stored, PunchThrough, FourNeighbours, Horizontal, Vertical };

    std::size_t at(int x, int y) const {
        return static_cast<std::size_t>(wrap(y, _fullHeight)) * static_cast<std::size_t>(_fullWidth) +
               static_cast<std::size_t>(wrap(x, _fullWidth));
    }

    void unpackBlock(int bx, int by, uint32_t modulation, uint32_t colours) {
        const std::size_t block =
            static_cast<std::size_t>(by) * static_cast<std::size_t>(_across) + static_cast<std::size_t>(bx);
        _colourA[block] = colourA(colours);
        _colourB[block] = colourB(colours);
        const bool modeBit = (colours & 1) != 0;
        const int left = bx * _blockWidth;
        const int top = by * 4;
        if (!_twoBit) {
            for (int i = 0; i < 16; ++i) {
                const std::size_t p = at(left + i % 4, top + i / 4);
                const unsigned value = (modulation >> (2 * i)) & 3;
                _weights[p] = modeBit ? kPunchThroughWeights[value] : kWeights[value];
                _interpolation[p] =
                    modeBit && value == 2 ? Interpolation::PunchThrough : Interpolation::Stored;
            }
            return;
        }
        if (!modeBit) {
            // One bit per pixel: A or B.
            for (int i = 0; i < 32; ++i) {
                const std::size_t p = at(left + i % 8, top + i / 8);
                _weights[p] = ((modulation >> i) & 1) ? 8 : 0;
                _interpolation[p] = Interpolation::Stored;
            }
            return;
        }
        // Two bits for every other pixel in a checkerboard; bit 0 flags whether the others
        // take the average of two neighbours (bit 20 then picks vertical) or of four. The
        // flag bits stand in for the low bits of their values, which repeat their high bits.
        Interpolation missing = Interpolation::FourNeighbours;
        if (modulation & 1) {
            missing = (modulation & (1u << 20)) ? Interpolation::Vertical : Interpolation::Horizontal;
            modulation = (modulation & ~(1u << 20)) | ((modulation >> 1) & (1u << 20));
        }
        modulation = (modulation & ~1u) | ((modulation >> 1) & 1u);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                const std::size_t p = at(left + x, top + y);
                if (((x ^ y) & 1) == 0) {
                    _weights[p] = kWeights[modulation & 3];
                    modulation >>= 2;
                    _interpolation[p] = Interpolation::Stored;
                } else {
                    _interpolation[p] = missing;
                }
            }
        }
    }

    int weight(int x, int y) const {
        const std::size_t p = at(x, y);
        switch (_interpolation[p]) {
            case Interpolation::Stored:
            case Interpolation::PunchThrough:
                return _weights[p];
            case Interpolation::Horizontal:
                return (_weights[at(x - 1, y)] + _weights[at(x + 1, y)] + 1) / 2;
            case Interpolation::Vertical:
                return (_weights[at(x, y - 1)] + _weights[at(x, y + 1)] + 1) / 2;
            case Interpolation::FourNeighbours:
                return (_weights[at(x - 1, y)] + _weights[at(x + 1, y)] + _weights[at(x, y - 1)] +
                        _weights[at(x, y + 1)] + 2) /
                       4;
        }
        return 0;
    }

    // Bilinear upscaling of one colour plane, converted to 8 bits per channel.
    void upscaled(const std::vector<Colour5554>& plane, int x, int y, int out[4]) const {
        const int gx = x - _blockWidth / 2;
        const int gy = y - 2;
        const int bx = floorDiv(gx, _blockWidth);
        const int by = floorDiv(gy, 4);
        const int u = gx - bx * _blockWidth;
        const int v = gy - by * 4;
        const auto sample = [&](int dx, int dy) {
            return plane[static_cast<std::size_t>(wrap(by + dy, _down)) * static_cast<std::size_t>(_across) +
                         static_cast<std::size_t>(wrap(bx + dx, _across))];
        };
        const Colour5554 p = sample(0, 0);
        const Colour5554 q = sample(1, 0);
        const Colour5554 r = sample(0, 1);
        const Colour5554 s = sample(1, 1);
        const int wp = (_blockWidth - u) * (4 - v);
        const int wq = u * (4 - v);
        const int wr = (_blockWidth - u) * v;
        const int ws = u * v;
        const int total = _blockWidth * 4;
        // Sums scaled to sixteenths, then bit replication: 5-bit c * 16 -> (c << 3) | (c >> 2).
        const auto blend = [&](int cp, int cq, int cr, int cs) {
            return (cp * wp + cq * wq + cr * wr + cs * ws) * 16 / total;
        };
        const int red = blend(p.r, q.r, r.r, s.r);
        const int green = blend(p.g, q.g, r.g, s.g);
        const int blue = blend(p.b, q.b, r.b, s.b);
        const int alpha = blend(p.a, q.a, r.a, s.a);
        out[0] = (red >> 1) + (red >> 6);
        out[1] = (green >> 1) + (green >> 6);
        out[2] = (blue >> 1) + (blue >> 6);
        out[3] = alpha + (alpha >> 4);
    }

    void decodePixel(int x, int y, unsigned char* pixel) const {
        int a[4];
        int b[4];
        upscaled(_colourA, x, y, a);
        upscaled(_colourB, x, y, b);
        const int w = weight(x, y);
        for (int c = 0; c < 4; ++c) {
            pixel[c] = static_cast<unsigned char>((a[c] * (8 - w) + b[c] * w) / 8);
        }
        if (_interpolation[at(x, y)] == Interpolation::PunchThrough) {
            pixel[3] = 0;
        }
    }

    bool _twoBit;
    int _blockWidth;
    int _across;
    int _down;
    int _fullWidth;
    int _fullHeight;
    std::vector<Colour5554> _colourA;
    std::vector<Colour5554> _colourB;
    std::vector<unsigned char> _weights;
    std::vector<Interpolation> _interpolation;
};

}  // namespace

void decodePvrtc(const unsigned char* blocks, int width, int height, bool twoBitsPerPixel,
                 unsigned char* rgba) {
    PvrtcImage(blocks, width, height, twoBitsPerPixel).decodeInto(width, height, rgba);
}

}  // namespace engine::texturedecoders
