// GPU textures: the API-neutral base with its 2D and cube-map branches.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/PixelFormat.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

// The base class does not keep depth or samplerDescriptor; a derived class that needs them must
// read them from the descriptor itself.
struct TextureDescriptor {
    TextureType textureType = TextureType::Texture2D;
    PixelFormat textureFormat = PixelFormat::RGBA8888;
    TextureUsage textureUsage = TextureUsage::Read;
    unsigned width = 0;
    unsigned height = 0;
    unsigned depth = 0;
    SamplerDescriptor samplerDescriptor;
};

// Receives pixels read back from a texture: RGBA8888 rows, width x height.
using TextureBytesCallback =
    std::function<void(const unsigned char* pixels, unsigned width, unsigned height)>;

// textureType() must match the concrete branch of the object: the command buffer picks its
// static_cast by it, without a further check.
class TextureBackend : public Ref {
public:
    ~TextureBackend() override = default;

    virtual void updateSamplerDescriptor(const SamplerDescriptor& sampler) = 0;
    // The callback gets a bare pointer with no length; the size follows from the arguments at four
    // bytes a pixel, so 64 x 32 pixels take 8192 bytes.
    virtual void getBytes(unsigned x, unsigned y, unsigned width, unsigned height, bool flipImage,
                          const TextureBytesCallback& callback) = 0;
    virtual void generateMipmaps() = 0;
    // Copies type, format, usage and size; implementations also renew their GPU storage.
    virtual void updateTextureDescriptor(const TextureDescriptor& descriptor);

    // Derived from the format at each descriptor update, so it stays in step with textureFormat().
    uint8_t bitsPerElement() const { return _bitsPerElement; }
    bool hasMipmaps() const { return _hasMipmaps; }
    bool isCompressed() const { return _isCompressed; }
    unsigned width() const { return _width; }
    unsigned height() const { return _height; }
    TextureType textureType() const { return _textureType; }
    PixelFormat textureFormat() const { return _textureFormat; }
    TextureUsage textureUsage() const { return _textureUsage; }

protected:
    explicit TextureBackend(const TextureDescriptor& descriptor);

    uint8_t _bitsPerElement = 0;
    // The base update leaves this flag and the next one alone; setting them is up to the derived
    // classes.
    bool _hasMipmaps = false;
    bool _isCompressed = false;
    unsigned _width = 0;
    unsigned _height = 0;
    TextureType _textureType = TextureType::Texture2D;
    // None holds only until the constructor copies the descriptor's format.
    PixelFormat _textureFormat = PixelFormat::None;
    TextureUsage _textureUsage = TextureUsage::Read;
};

class Texture2DBackend : public TextureBackend {
public:
    virtual void updateData(const uint8_t* data, unsigned width, unsigned height, unsigned level) = 0;
    // The byte length is passed because block formats round up to whole blocks: 5 x 5 pixels of
    // ETC1 take 2 x 2 blocks of 8 bytes, 32 in all.
    virtual void updateCompressedData(const uint8_t* data, unsigned width, unsigned height,
                                      unsigned dataLength, unsigned level) = 0;
    // The pixel pointer comes last here, but first in updateData.
    virtual void updateSubData(unsigned xOffset, unsigned yOffset, unsigned width, unsigned height,
                               unsigned level, const uint8_t* data) = 0;
    virtual void updateCompressedSubData(unsigned xOffset, unsigned yOffset, unsigned width, unsigned height,
                                         unsigned dataLength, unsigned level, const uint8_t* data) = 0;

protected:
    using TextureBackend::TextureBackend;
};

// One call fills one face, so a complete cube takes six.
class TextureCubemapBackend : public TextureBackend {
public:
    // face: 0 .. 5 in the order +X, -X, +Y, -Y, +Z, -Z; data holds width x height pixels.
    virtual void updateFaceData(unsigned face, const void* data) = 0;

protected:
    using TextureBackend::TextureBackend;
};

}  // namespace engine::backend
