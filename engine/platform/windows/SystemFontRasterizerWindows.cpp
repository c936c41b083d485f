// System-font text on Windows: GDI draws it in white on black and every pixel's coverage
// becomes the alpha of the fill colour.
#include <windows.h>

#include <cstdlib>
#include <new>

#include "engine/platform/Log.h"
#include "engine/platform/SystemFontRasterizer.h"
#include "engine/platform/windows/BitmapDC.h"

namespace engine {
namespace {

// GDI drew white on black, so the blue byte of each pixel is its coverage.
void colourPixels(std::uint8_t* pixels, std::size_t count, const SystemFontDefinition& def) {
    // Truncation follows the scaling: coverage 128 with fontAlpha 128 gives 128 * 0.502 = 64.25,
    // stored as 64, while full coverage with fontAlpha 255 stays 255.
    const float alphaScale = static_cast<float>(def.fontAlpha) / 255.0f;
    for (std::size_t pixel = 0; pixel < count; ++pixel, pixels += 4) {
        // Read before the writes, since byte 0 is blue on the way in and red on the way out.
        const std::uint8_t coverage = pixels[0];
        pixels[0] = def.fillColor.r;
        pixels[1] = def.fillColor.g;
        pixels[2] = def.fillColor.b;
        pixels[3] =
            static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(coverage) * alphaScale) & 0xFF);
    }
}

// Asks GDI twice: with no pixel pointer it only fills in the bitmap's own header, which must match
// the expected size because the caller's buffer was sized from it. The second call copies the rows
// and must deliver all of them.
bool readBitmapTopDown(BitmapDC& context, int width, int height, std::uint8_t* pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (GetDIBits(context.dc(), context.bitmap(), 0, 0, nullptr, &info, DIB_RGB_COLORS) == 0) return false;
    if (info.bmiHeader.biWidth != width || std::abs(info.bmiHeader.biHeight) != height) return false;
    // A negative height requests the top row first. At 32 bits a row needs no padding, so width *
    // height * 4 bytes hold the image.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = 0;
    return GetDIBits(context.dc(), context.bitmap(), 0, static_cast<UINT>(height), pixels, &info,
                     DIB_RGB_COLORS) == height;
}

}  // namespace

Data rasterizeSystemFontText(std::string_view text, const SystemFontDefinition& def, RasterTextAlign align,
                             int& width, int& height, bool& premultiplied, int maxSide) {
    // Cleared first, so every early return reports a 0 x 0 image along with empty data.
    width = 0;
    height = 0;
    // The fill colour is written unscaled and coverage goes into alpha alone.
    premultiplied = false;
    if (text.empty()) return {};
    BitmapDC& context = BitmapDC::instance();
    // A missing font is only logged and drawing goes on.
    if (!context.setFont(def.fontName, def.fontSize, false)) {
        writeLog("Can't found font(%s), use system default", def.fontName.c_str());
    }
    int bitmapWidth = static_cast<int>(def.dimensions.width);
    int bitmapHeight = static_cast<int>(def.dimensions.height);
    if (context.drawText(text, bitmapWidth, bitmapHeight, align, def.enableWrap, maxSide) == 0) return {};

    const std::size_t pixelCount =
        static_cast<std::size_t>(bitmapWidth) * static_cast<std::size_t>(bitmapHeight);
    Data pixels;
    try {
        pixels.resize(pixelCount * 4);
    } catch (const std::bad_alloc&) {
        writeLog("rasterizeSystemFontText: no memory for %d x %d pixels", bitmapWidth, bitmapHeight);
        return {};
    }
    if (!readBitmapTopDown(context, bitmapWidth, bitmapHeight, pixels.bytes())) {
        writeLog("rasterizeSystemFontText: GetDIBits could not read the %d x %d bitmap", bitmapWidth,
                 bitmapHeight);
        return {};
    }
    colourPixels(pixels.bytes(), pixelCount, def);
    width = bitmapWidth;
    height = bitmapHeight;
    return pixels;
}

// Selects the font into the shared context and reads back the face in use. The selection stays
// behind, which is why rasterizeSystemFontText sets its own font before drawing.
std::string systemFontFamilyFor(const std::string& fontName) {
    BitmapDC& context = BitmapDC::instance();
    context.setFont(fontName, 0, false);
    return context.currentFaceName();
}

}  // namespace engine
