/*
 * Creates, fills and reads back GL textures, both 2D and cube maps. A descriptor is first
 * translated into GL formats and sampler values kept in _info, and uploads and parameter calls
 * then read those values. GL acts on whatever texture is bound, so the methods that change a
 * texture bind it to unit 0 first; the 2D class leaves it bound, the cube class unbinds it again.
 * A 2D texture gets zeroed level 0 storage from its descriptor, while a cube map gets storage only
 * as its faces are uploaded. Pixels are read back through a temporary framebuffer and handed to a
 * callback, which receives null and a size of 0 x 0 on failure.
 */
#include "engine/renderer/backend/opengl/TextureGL.h"

#include <cstddef>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "engine/platform/Log.h"

namespace engine::backend {
namespace {

constexpr unsigned kCubeFaceCount = 6;
constexpr uint64_t kReadBackBytesPerPixel = 4;

bool isPow2Size(unsigned width, unsigned height) {
    return gl::isPowerOfTwo(width) && gl::isPowerOfTwo(height);
}

// A zero-filled block of count bytes, or empty when count is not addressable or memory runs out.
std::optional<std::vector<uint8_t>> zeroedBytes(uint64_t count) {
    // Half the size_t range is as much as a vector of bytes can hold, so an oversized request is
    // turned down here and what remains can only fail with bad_alloc. With a 32-bit size_t the
    // limit is 2147483647 bytes.
    if (count > std::numeric_limits<std::size_t>::max() / 2) {
        return std::nullopt;
    }
    try {
        return std::vector<uint8_t>(static_cast<std::size_t>(count), 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Reads the attached colour buffer as RGBA8888, the only form the read-back promises,
// whatever the texture's own format.
void readColorAttachment(unsigned x, unsigned y, unsigned width, unsigned height, bool flipImage,
                         const TextureBytesCallback& callback) {
    const std::optional<uint64_t> rowBytes = imageByteCount(PixelFormat::RGBA8888, width, 1);
    const std::optional<uint64_t> byteCount = imageByteCount(PixelFormat::RGBA8888, width, height);
    std::optional<std::vector<uint8_t>> pixels = byteCount ? zeroedBytes(*byteCount) : std::nullopt;
    if (!pixels) {
        writeLog("Texture2DGL::getBytes: %u x %u pixels do not fit in memory", width, height);
        callback(nullptr, 0, 0);
        return;
    }
    // The buffer has no padding between rows, so GL must not add any. For 3 x 2 pixels it holds 24
    // bytes; with an alignment of 8 the second row would start at byte 16 instead of 12 and end at
    // 28, past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
    if (!flipImage) {
        // The pixels belong to this function and are freed when it returns, so the callback has to
        // copy what it wants to keep.
        callback(pixels->data(), width, height);
        return;
    }
    std::optional<std::vector<uint8_t>> flipped = zeroedBytes(*byteCount);
    if (!flipped) {
        writeLog("Texture2DGL::getBytes: %u x %u pixels do not fit in memory", width, height);
        callback(nullptr, 0, 0);
        return;
    }
    // glReadPixels delivers the bottom row first; reversing the rows puts the top one first. The
    // copy goes to a second buffer, so a flipped read briefly needs twice the memory.
    gl::copyRowsFlipped(pixels->data(), flipped->data(), static_cast<std::size_t>(*rowBytes), height);
    callback(flipped->data(), width, height);
}

}  // namespace

void TextureInfoGL::applySampler(const SamplerDescriptor& sampler, bool hasMipmaps, bool isPow2,
                                 bool includeDontCare) {
    // With includeDontCare true each field is assigned, which gives a new descriptor a full set of
    // values. With false a DontCare field keeps what was stored before.
    if (includeDontCare || sampler.magFilter != SamplerFilter::DontCare) {
        magFilter = gl::toGLMagFilter(sampler.magFilter);
    }
    if (includeDontCare || sampler.minFilter != SamplerFilter::DontCare) {
        minFilter = gl::toGLMinFilter(sampler.minFilter, hasMipmaps, isPow2);
    }
    if (includeDontCare || sampler.sAddressMode != SamplerAddressMode::DontCare) {
        sAddressMode = gl::toGLAddressMode(sampler.sAddressMode, isPow2);
    }
    if (includeDontCare || sampler.tAddressMode != SamplerAddressMode::DontCare) {
        tAddressMode = gl::toGLAddressMode(sampler.tAddressMode, isPow2);
    }
}

void TextureInfoGL::setParameters(GLenum target) const {
    // Applies to the texture bound to target on the active unit, so the caller has to bind first.
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, sAddressMode);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, tAddressMode);
}

Texture2DGL::Texture2DGL(const TextureDescriptor& descriptor) : Texture2DBackend(descriptor) {
    // The name has to exist before applyDescriptor, which binds it and uploads to it.
    glGenTextures(1, &_info.texture);
    applyDescriptor(descriptor);
}

Texture2DGL::~Texture2DGL() {
    if (_info.texture) {
        glDeleteTextures(1, &_info.texture);
    }
}

void Texture2DGL::updateTextureDescriptor(const TextureDescriptor& descriptor) {
    // The base class goes first because applyDescriptor takes the format and size from the
    // members, not from its argument.
    TextureBackend::updateTextureDescriptor(descriptor);
    applyDescriptor(descriptor);
}

void Texture2DGL::applyDescriptor(const TextureDescriptor& descriptor) {
    const gl::PixelFormatGL formatGL = gl::pixelFormatGL(_textureFormat);
    _info.internalFormat = formatGL.internalFormat;
    _info.format = formatGL.format;
    _info.type = formatGL.type;
    _isCompressed = formatGL.isCompressed;
    _hasGLUpload = formatGL.hasGLUpload;

    // Fills all four sampler fields, DontCare ones included, since updateData later sends the
    // whole set to GL. The call after it sends only the fields the descriptor specifies.
    _info.applySampler(descriptor.samplerDescriptor, _hasMipmaps, isPow2Size(_width, _height), true);
    updateSamplerDescriptor(descriptor.samplerDescriptor);

    // Such a format keeps its texture name and sampler values but gets no storage, and the upload
    // methods refuse it as well.
    if (!_hasGLUpload) {
        return;
    }
    const std::optional<uint64_t> byteCount = imageByteCount(_textureFormat, _width, _height);
    std::optional<std::vector<uint8_t>> zeros = byteCount ? zeroedBytes(*byteCount) : std::nullopt;
    if (!zeros) {
        writeLog("Texture2DGL::updateTextureDescriptor: %u x %u texture storage does not fit in memory",
                 _width, _height);
        return;
    }
    // Defines level 0, so that updateSubData has storage to write into and the texture can be
    // attached to a framebuffer. Real zeros are passed because a null pointer would leave the
    // contents undefined.
    updateData(zeros->data(), _width, _height, 0);
}

void Texture2DGL::updateSamplerDescriptor(const SamplerDescriptor& sampler) {
    // DontCare fields keep their stored values, and the checks below skip them in GL too: a
    // sampler that sets only magFilter leads to a single glTexParameteri call.
    _info.applySampler(sampler, _hasMipmaps, isPow2Size(_width, _height), false);
    bindToUnit0();
    if (sampler.magFilter != SamplerFilter::DontCare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _info.magFilter);
    }
    if (sampler.minFilter != SamplerFilter::DontCare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _info.minFilter);
    }
    if (sampler.sAddressMode != SamplerAddressMode::DontCare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, _info.sAddressMode);
    }
    if (sampler.tAddressMode != SamplerAddressMode::DontCare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, _info.tAddressMode);
    }
}

void Texture2DGL::bindToUnit0() const {
    // Changes the active unit and replaces the 2D binding of unit 0, so code that relied on either
    // has to set it again.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _info.texture);
}

bool Texture2DGL::acceptsUpload(const char* operation) const {
    if (!_hasGLUpload) {
        writeLog("Texture2DGL::%s: pixel format %d has no OpenGL upload", operation,
                 static_cast<int>(_textureFormat));
        return false;
    }
    return true;
}

void Texture2DGL::updateData(const uint8_t* data, unsigned width, unsigned height, unsigned level) {
    if (!acceptsUpload("updateData")) {
        return;
    }
    // GL rounds each source row up to this alignment. A row of 9 bytes, for example, would be read
    // as 12 with an alignment of 4, which skews the image and reads past its end.
    glPixelStorei(GL_UNPACK_ALIGNMENT,
                  gl::unpackAlignment(width, _bitsPerElement, _info.minFilter, _info.magFilter));
    bindToUnit0();
    _info.setParameters(GL_TEXTURE_2D);
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), _info.internalFormat, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, _info.format, _info.type, data);
    if (level != 0) {
        // An explicit upload above level 0 counts as having mipmaps: later sampler updates pass
        // the flag on when choosing the minification filter, and generateMipmaps then does
        // nothing, so the uploaded levels are not overwritten.
        _hasMipmaps = true;
    }
}

void Texture2DGL::updateCompressedData(const uint8_t* data, unsigned width, unsigned height,
                                       unsigned dataLength, unsigned level) {
    if (!acceptsUpload("updateCompressedData")) {
        return;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bindToUnit0();
    _info.setParameters(GL_TEXTURE_2D);
    // dataLength has to match the size GL computes from the format, width and height; otherwise GL
    // raises an error and the level is not defined.
    glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level),
                           static_cast<GLenum>(_info.internalFormat), static_cast<GLsizei>(width),
                           static_cast<GLsizei>(height), 0, static_cast<GLsizei>(dataLength), data);
    if (level != 0) {
        _hasMipmaps = true;
    }
}

void Texture2DGL::updateSubData(unsigned xOffset, unsigned yOffset, unsigned width, unsigned height,
                                unsigned level, const uint8_t* data) {
    if (!acceptsUpload("updateSubData")) {
        return;
    }
    bindToUnit0();
    // Replaces part of an existing level. The level must already have storage and the rectangle
    // must lie inside it, or GL rejects the call.
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(xOffset),
                    static_cast<GLint>(yOffset), static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                    _info.format, _info.type, data);
    if (level != 0) {
        _hasMipmaps = true;
    }
}

void Texture2DGL::updateCompressedSubData(unsigned xOffset, unsigned yOffset, unsigned width, unsigned height,
                                          unsigned dataLength, unsigned level, const uint8_t* data) {
    if (!acceptsUpload("updateCompressedSubData")) {
        return;
    }
    bindToUnit0();
    // GL accepts only regions that fit the compression blocks; for S3TC the offsets have to be
    // multiples of 4.
    glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(xOffset),
                              static_cast<GLint>(yOffset), static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height), static_cast<GLenum>(_info.internalFormat),
                              static_cast<GLsizei>(dataLength), data);
    if (level != 0) {
        _hasMipmaps = true;
    }
}

void Texture2DGL::generateMipmaps() {
    // Render targets are skipped, and so is a texture that already has mipmaps, so a second call
    // does not rebuild the chain.
    if (_textureUsage == TextureUsage::RenderTarget || _hasMipmaps) {
        return;
    }
    _hasMipmaps = true;
    bindToUnit0();
    glGenerateMipmap(GL_TEXTURE_2D);
}

void Texture2DGL::getBytes(unsigned x, unsigned y, unsigned width, unsigned height, bool flipImage,
                           const TextureBytesCallback& callback) {
    GLint previousFramebuffer = 0;
    // Remembered so that the caller's framebuffer can be bound again after the read.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // glReadPixels reads from a framebuffer, not from a texture, so level 0 is attached to a
    // temporary one.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _info.texture, 0);
    // The callback runs inside this call, while the temporary framebuffer is still bound, so GL
    // drawing done in it would go to this texture.
    readColorAttachment(x, y, width, height, flipImage, callback);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
}

TextureCubeGL::TextureCubeGL(const TextureDescriptor& descriptor) : TextureCubemapBackend(descriptor) {
    glGenTextures(1, &_info.texture);
    applyDescriptor(descriptor);
}

TextureCubeGL::~TextureCubeGL() {
    if (_info.texture) {
        glDeleteTextures(1, &_info.texture);
    }
}

void TextureCubeGL::updateTextureDescriptor(const TextureDescriptor& descriptor) {
    TextureBackend::updateTextureDescriptor(descriptor);
    applyDescriptor(descriptor);
}

void TextureCubeGL::applyDescriptor(const TextureDescriptor& descriptor) {
    const gl::PixelFormatGL formatGL = gl::pixelFormatGL(_textureFormat);
    _info.internalFormat = formatGL.internalFormat;
    _info.format = formatGL.format;
    _info.type = formatGL.type;
    _isCompressed = formatGL.isCompressed;
    // The cube path passes true for the power-of-two argument without checking the size. No
    // storage is allocated here either; updateFaceData defines it one face at a time.
    _info.applySampler(descriptor.samplerDescriptor, _hasMipmaps, true, true);
    updateSamplerDescriptor(descriptor.samplerDescriptor);
}

void TextureCubeGL::updateSamplerDescriptor(const SamplerDescriptor& sampler) {
    _info.applySampler(sampler, _hasMipmaps, true, false);
    bindToUnit0();
    // Sends all four stored values, unlike the 2D version, so fields left as DontCare are simply
    // sent again unchanged.
    _info.setParameters(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void TextureCubeGL::bindToUnit0() const {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, _info.texture);
}

void TextureCubeGL::updateFaceData(unsigned face, const void* data) {
    // The face is added to a GL enum below, so a value of 6 or more would name a target that is
    // not a cube face.
    if (face >= kCubeFaceCount) {
        writeLog("TextureCubeGL::updateFaceData: face %u is not one of the 6 cube faces", face);
        return;
    }
    bindToUnit0();
    // The six face targets are consecutive, in the order +X, -X, +Y, -Y, +Z, -Z, so face 3 selects
    // negative Y. Only level 0 is defined.
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, static_cast<GLsizei>(_width),
                 static_cast<GLsizei>(_height), 0, _info.format, _info.type, data);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void TextureCubeGL::generateMipmaps() {
    // The same rule as for 2D textures: render targets and textures with mipmaps are left alone.
    if (_textureUsage == TextureUsage::RenderTarget || _hasMipmaps) {
        return;
    }
    _hasMipmaps = true;
    bindToUnit0();
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void TextureCubeGL::getBytes(unsigned, unsigned, unsigned, unsigned, bool,
                             const TextureBytesCallback& callback) {
    writeLog("TextureCubeGL::getBytes: reading back a cube map is not supported");
    // The callback is still called, so a caller waiting for a result gets an answer.
    callback(nullptr, 0, 0);
}

}  // namespace engine::backend
