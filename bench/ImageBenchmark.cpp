// Decodes the same PNG with Image and with libpng's simplified API, which reads into a caller's
// buffer with no further work; the ratio of the two is what Image adds. RGBA shows the cost of
// premultiplying, RGB the decoding alone.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/tests/ImageFixtures.h"

namespace {

constexpr int kSide = 1024;

// A photograph-like mix of gradients and noise, so that the deflate stream is neither trivial
// nor incompressible; 4 channels (RGBA, which Image premultiplies) or 3 (RGB).
engine::testing::Bytes makePng(int channels) {
    engine::testing::Bytes pixels(static_cast<std::size_t>(kSide) * kSide *
                                  static_cast<std::size_t>(channels));
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            noise = noise * 1664525u + 1013904223u;
            unsigned char* pixel =
                pixels.data() + (static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) *
                                    static_cast<std::size_t>(channels);
            pixel[0] = static_cast<unsigned char>(x / 4);
            pixel[1] = static_cast<unsigned char>(y / 4);
            pixel[2] = static_cast<unsigned char>((x + y) / 8 + (noise >> 29));
            if (channels == 4) {
                pixel[3] = static_cast<unsigned char>(128 + (noise >> 26));
            }
        }
    }
    return engine::testing::encodePng(kSide, kSide, channels, pixels);
}

const engine::testing::Bytes& samplePng(int channels) {
    static const engine::testing::Bytes rgba = makePng(4);
    static const engine::testing::Bytes rgb = makePng(3);
    return channels == 4 ? rgba : rgb;
}

void imageDecode(benchmark::State& state) {
    const auto channels = static_cast<int>(state.range(0));
    const auto& png = samplePng(channels);
    for (auto _ : state) {
        auto* image = new engine::Image();
        if (!image->initWithImageData(png.data(), static_cast<std::ptrdiff_t>(png.size()))) {
            state.SkipWithError("Image could not decode the PNG");
        }
        benchmark::DoNotOptimize(image->data());
        image->release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * channels);
}
BENCHMARK(imageDecode)->ArgName("channels")->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond);

void libpngSimplifiedDecode(benchmark::State& state) {
    const auto channels = static_cast<int>(state.range(0));
    const auto& png = samplePng(channels);
    for (auto _ : state) {
        png_image description{};
        description.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_memory(&description, png.data(), png.size()) == 0) {
            state.SkipWithError(description.message);
            break;
        }
        description.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(description));
        if (png_image_finish_read(&description, nullptr, pixels.data(), 0, nullptr) == 0) {
            state.SkipWithError(description.message);
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * channels);
}
BENCHMARK(libpngSimplifiedDecode)->ArgName("channels")->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
