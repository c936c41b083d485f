// Finds the stretchable middle of a nine-patch image (a name ending in ".9.png") from the
// alpha of its marker row and column, as cap insets in points.
#pragma once

#include <string>

#include "engine/math/Geometry.h"

namespace engine {

class Image;

class NinePatchImageParser {
public:
    // frame is the image's region in pixels; rotated frames are stored turned by a quarter, so
    // the two scans exchange axes. The result is divided by contentScale, the director's
    // content scale factor, which the caller passes so that decoding stays free of the director.
    NinePatchImageParser(Image* image, const Rect& frame, bool rotated, float contentScale = 1.0f);
    virtual ~NinePatchImageParser();
    NinePatchImageParser(const NinePatchImageParser&) = delete;
    NinePatchImageParser& operator=(const NinePatchImageParser&) = delete;

    static bool isNinePatchImage(const std::string& path);

    // (start, vertical start, width, height) of the marked run; zero with a log line when the
    // image is not RGBA8888 or the frame leaves the image.
    Rect parseCapInset() const;

private:
    Image* _image;
    Rect _frame;
    bool _rotated;
    float _contentScale;
};

}  // namespace engine
