// OpenGL 2D and cube-map textures.
#pragma once

#include <GL/glew.h>

#include "engine/renderer/backend/Texture.h"
#include "engine/renderer/backend/opengl/UtilsGL.h"

namespace engine::backend {

// The sampler parameters and pixel formats a GL texture is uploaded with.
struct TextureInfoGL {
    // GL's own default minification filter reads mipmaps, so a texture holding just level 0 would
    // be incomplete with it. GL_LINEAR works without further levels.
    GLint magFilter = GL_LINEAR;
    GLint minFilter = GL_LINEAR;
    GLint sAddressMode = GL_REPEAT;
    GLint tAddressMode = GL_REPEAT;
    // These three match the defaults of PixelFormatGL and describe four one-byte channels per
    // pixel.
    GLint internalFormat = GL_RGBA;
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    // 0 is the name GL reserves for its default texture, so here it means that no texture name has
    // been stored yet.
    GLuint texture = 0;

    // Maps every component of the sampler that is not DontCare (all four when
    // includeDontCare is set, DontCare then mapping like any unlisted value).
    void applySampler(const SamplerDescriptor& sampler, bool hasMipmaps, bool isPow2, bool includeDontCare);
    // The target is a parameter because 2D and cube textures share this struct and GL sets
    // parameters per binding target.
    void setParameters(GLenum target) const;
};

class Texture2DGL final : public Texture2DBackend {
public:
    explicit Texture2DGL(const TextureDescriptor& descriptor);
    ~Texture2DGL() override;

    void updateSamplerDescriptor(const SamplerDescriptor& sampler) override;
    void getBytes(unsigned x, unsigned y, unsigned width, unsigned height, bool flipImage,
                  const TextureBytesCallback& callback) override;
    void generateMipmaps() override;
    void updateTextureDescriptor(const TextureDescriptor& descriptor) override;

    void updateData(const uint8_t* data, unsigned width, unsigned height, unsigned level) override;
    void updateCompressedData(const uint8_t* data, unsigned width, unsigned height, unsigned dataLength,
                              unsigned level) override;
    void updateSubData(unsigned xOffset, unsigned yOffset, unsigned width, unsigned height, unsigned level,
                       const uint8_t* data) override;
    void updateCompressedSubData(unsigned xOffset, unsigned yOffset, unsigned width, unsigned height,
                                 unsigned dataLength, unsigned level, const uint8_t* data) override;

    GLuint handler() const { return _info.texture; }
    // The reference points into this object: it shows later changes and must not outlive the
    // texture.
    const TextureInfoGL& textureInfo() const { return _info; }

private:
    void applyDescriptor(const TextureDescriptor& descriptor);
    bool acceptsUpload(const char* operation) const;
    void bindToUnit0() const;

    TextureInfoGL _info;
    // Starts false, as hasGLUpload does in PixelFormatGL, so a format has to prove that it has a
    // GL entry.
    bool _hasGLUpload = false;
};

class TextureCubeGL final : public TextureCubemapBackend {
public:
    explicit TextureCubeGL(const TextureDescriptor& descriptor);
    ~TextureCubeGL() override;

    void updateSamplerDescriptor(const SamplerDescriptor& sampler) override;
    void getBytes(unsigned x, unsigned y, unsigned width, unsigned height, bool flipImage,
                  const TextureBytesCallback& callback) override;
    void generateMipmaps() override;
    void updateTextureDescriptor(const TextureDescriptor& descriptor) override;
    // Neither size nor length is passed, so data must hold a whole face at the size and format the
    // texture already has. A shorter buffer can't be detected from the arguments.
    void updateFaceData(unsigned face, const void* data) override;

    GLuint handler() const { return _info.texture; }
    const TextureInfoGL& textureInfo() const { return _info; }

private:
    void applyDescriptor(const TextureDescriptor& descriptor);
    void bindToUnit0() const;

    TextureInfoGL _info;
};

}  // namespace engine::backend
