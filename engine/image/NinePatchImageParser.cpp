/*
 * Turns the marker pixels along the first row and first column of a frame into a cap inset
 * rectangle. The parser holds a reference to the image from construction to destruction.
 * parseCapInset validates the image and frame first, because scanAlpha indexes the pixels without
 * any checks. It then scans once per axis, swapping the directions for a rotated frame, and scales
 * the two runs to points.
 */
#include "engine/image/NinePatchImageParser.h"

#include "engine/image/Image.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

constexpr char kNinePatchSuffix[] = ".9.png";
constexpr std::size_t kNinePatchSuffixLength = sizeof kNinePatchSuffix - 1;

struct Run {
    int start = 0;
    int end = 0;
};

// Along count pixels from (x, y) in steps of (dx, dy): a change to a non-zero alpha starts the
// run, a change to zero ends it. A run that reaches the last pixel ends at count.
Run scanAlpha(const Image& image, int x, int y, int dx, int dy, int count) {
    const unsigned char* pixels = image.data();
    const auto alphaAt = [&](int i) {
        const std::size_t index =
            static_cast<std::size_t>(y + i * dy) * static_cast<std::size_t>(image.width()) +
            static_cast<std::size_t>(x + i * dx);
        // Assumes 4 bytes per pixel with alpha last and no row padding; parseCapInset lets only
        // RGBA8888 through.
        return pixels[index * 4 + 3];
    };
    // Without any change of alpha the run is the whole line, whether opaque or transparent. Alphas
    // 0, 0, 255, 255, 255, 0 give start 2 and end 5, so end is exclusive.
    Run run{0, count};
    unsigned char previous = alphaAt(0);
    for (int i = 0; i < count; ++i) {
        const unsigned char alpha = alphaAt(i);
        if (alpha != previous) {
            if (alpha != 0) {
                run.start = i;
            } else {
                run.end = i;
                break;
            }
        }
        previous = alpha;
    }
    return run;
}

}  // namespace

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frame, bool rotated, float contentScale)
    : _image(image), _frame(frame), _rotated(rotated), _contentScale(contentScale) {
    if (_image != nullptr) {
        _image->retain();
    }
}

NinePatchImageParser::~NinePatchImageParser() {
    if (_image != nullptr) {
        _image->release();
    }
}

bool NinePatchImageParser::isNinePatchImage(const std::string& path) {
    // The strict comparison refuses a bare ".9.png" and keeps the subtraction below from wrapping
    // on shorter names. The match is case-sensitive.
    return path.size() > kNinePatchSuffixLength &&
           path.compare(path.size() - kNinePatchSuffixLength, kNinePatchSuffixLength, kNinePatchSuffix) == 0;
}

Rect NinePatchImageParser::parseCapInset() const {
    if (_image == nullptr || _image->pixelFormat() != backend::PixelFormat::RGBA8888 ||
        _image->data() == nullptr) {
        writeLog("NinePatchImageParser::parseCapInset: the image is not RGBA8888 pixels");
        return Rect::ZERO;
    }
    const int x = static_cast<int>(_frame.origin.x);
    const int y = static_cast<int>(_frame.origin.y);
    const int width = static_cast<int>(_frame.size.width);
    const int height = static_cast<int>(_frame.size.height);
    // A rotated frame occupies height x width pixels of the image.
    const int spanX = _rotated ? height : width;
    const int spanY = _rotated ? width : height;
    // Comparing the span with what is left beyond x or y avoids the overflow that x + spanX could
    // cause. A scale of zero or less is refused here too, as the result is divided by it.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || spanX > _image->width() - x ||
        spanY > _image->height() - y || _contentScale <= 0.0f) {
        writeLog(
            "NinePatchImageParser::parseCapInset: the frame (%d, %d, %d, %d) does not lie inside the %d x %d "
            "image",
            x, y, width, height, _image->width(), _image->height());
        return Rect::ZERO;
    }
    // Counts stay in the unrotated frame's terms: the horizontal run covers width pixels even when
    // it is read down a column.
    const Run horizontal =
        _rotated ? scanAlpha(*_image, x, y, 0, 1, width) : scanAlpha(*_image, x, y, 1, 0, width);
    const Run vertical =
        _rotated ? scanAlpha(*_image, x, y, 1, 0, height) : scanAlpha(*_image, x, y, 0, 1, height);
    // Positions count from the frame's corner, not the image's. A run from 10 to 30 at scale 2
    // gives start 5 and length 10.
    return Rect(static_cast<float>(horizontal.start) / _contentScale,
                static_cast<float>(vertical.start) / _contentScale,
                static_cast<float>(horizontal.end - horizontal.start) / _contentScale,
                static_cast<float>(vertical.end - vertical.start) / _contentScale);
}

}  // namespace engine
