// Throughput of the pixel-format conversion on a 1024 x 1024 image, beside a plain copy of the
// same number of output bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/renderer/PixelFormatConversion.h"
#include "engine/renderer/backend/PixelFormat.h"

namespace {

using engine::backend::PixelFormat;

// Times pixel conversions in pairs: convert runs the engine's conversion over a patterned image,
// and copyOutputSize allocates and fills a buffer of the same output size. Both report processed
// bytes counted on the output side, so the two rates of a pair can be compared directly. The macro
// near the end registers both halves under one label.
constexpr std::size_t kPixels = std::size_t{1024} * 1024;

// The division is exact only for formats whose element fills whole bytes, such as RGB565 with 16
// bits, which gives 2.
std::size_t bytesPerPixel(PixelFormat format) { return engine::backend::bitsPerElement(format) / 8u; }

std::vector<unsigned char> patternedInput(PixelFormat from) {
    std::vector<unsigned char> input(kPixels * bytesPerPixel(from));
    for (std::size_t i = 0; i < input.size(); ++i) {
        // The product alone repeats every 256 bytes; the shifted term adds one per 512 bytes, so
        // later blocks differ. Index 7 gives 259, stored as 3, while index 519 gives 19204, stored
        // as 4.
        input[i] = static_cast<unsigned char>(i * 37u + (i >> 9));
    }
    return input;
}

void convert(benchmark::State& state, PixelFormat from, PixelFormat to) {
    const std::vector<unsigned char> input = patternedInput(from);
    std::size_t produced = 0;
    for (auto _ : state) {
        // The result object lives for one iteration, so its construction and destruction are timed
        // too, as the allocation is in the floor.
        engine::ConvertedPixels out;
        benchmark::DoNotOptimize(engine::convertDataToFormat(input.data(), input.size(), from, to, out));
        benchmark::DoNotOptimize(out.data());
        produced = out.length();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * produced));
}

// The floor: allocating and writing as many bytes as the conversion produces.
void copyOutputSize(benchmark::State& state, PixelFormat from, PixelFormat to) {
    const std::vector<unsigned char> input = patternedInput(from);
    const std::size_t outLength = kPixels * bytesPerPixel(to);
    const std::vector<unsigned char> source(outLength, 0x5A);
    for (auto _ : state) {
        // Plain new[] leaves the bytes uninitialised, so memcpy is the only pass that writes them.
        std::unique_ptr<unsigned char[]> out(new unsigned char[outLength]);
        std::memcpy(out.get(), source.data(), outLength);
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * outLength));
}

// The last statement has no semicolon, so each use must supply it. The first argument becomes the
// label after the function name, as in convert/RGBA8888_to_RGB565.
#define CONVERSION_PAIR(name, from, to)                                                                  \
    BENCHMARK_CAPTURE(convert, name, PixelFormat::from, PixelFormat::to)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(copyOutputSize, name, PixelFormat::from, PixelFormat::to)->Unit(benchmark::kMicrosecond)

CONVERSION_PAIR(RGBA8888_to_RGB565, RGBA8888, RGB565);
CONVERSION_PAIR(RGBA8888_to_RGBA4444, RGBA8888, RGBA4444);
CONVERSION_PAIR(RGBA8888_to_RGB888, RGBA8888, RGB888);
CONVERSION_PAIR(RGBA8888_to_AI88, RGBA8888, AI88);
CONVERSION_PAIR(RGB888_to_RGBA8888, RGB888, RGBA8888);
CONVERSION_PAIR(I8_to_RGBA8888, I8, RGBA8888);
CONVERSION_PAIR(AI88_to_RGBA8888, AI88, RGBA8888);
CONVERSION_PAIR(RGB565_to_RGBA8888, RGB565, RGBA8888);
CONVERSION_PAIR(RGB5A1_to_BGR5A1, RGB5A1, BGR5A1);
CONVERSION_PAIR(BGRA8888_to_RGBA8888, BGRA8888, RGBA8888);

}  // namespace

BENCHMARK_MAIN();
