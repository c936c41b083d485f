// Converts pixel data between the backend's uncompressed pixel formats before it is uploaded
// to a texture. A pure function: it reads the input, writes a new buffer or hands the input back.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/renderer/backend/PixelFormat.h"

namespace engine {

// The pixels a conversion produced: either a view of the caller's input (nothing was converted,
// or the conversion is a reinterpretation of the same bytes) or a buffer owned by this object.
// Owning the result here, instead of handing out a raw pointer that may or may not be the input,
// means no caller ever has to decide whether to free it.
class ConvertedPixels {
public:
    const unsigned char* data() const { return _data; }
    std::size_t length() const { return _length; }
    bool ownsData() const { return _ownedData != nullptr; }

    // Viewing bytes inside this object's own buffer keeps that buffer alive, so a result can be
    // converted again into the same object.
    void viewInput(const unsigned char* data, std::size_t length);
    void adoptBuffer(std::unique_ptr<unsigned char[]> buffer, std::size_t length);

private:
    bool holds(const unsigned char* p) const;

    const unsigned char* _data = nullptr;
    std::size_t _length = 0;
    std::unique_ptr<unsigned char[]> _ownedData;
    std::size_t _ownedLength = 0;
};

// Converts dataLength bytes of `from` pixels to `to` and returns the format actually produced:
// `to` for a supported pair, `from` when the pair is not supported, when `to` equals `from` or
// is Auto. Trailing bytes that do not make a whole source pixel are ignored. 16-bit pixels are
// read and written in the machine's byte order. When memory for the output cannot be had, the
// input is handed back unconverted with `from` and one log line.
backend::PixelFormat convertDataToFormat(const unsigned char* data, std::size_t dataLength,
                                         backend::PixelFormat from, backend::PixelFormat to,
                                         ConvertedPixels& out);

}  // namespace engine
