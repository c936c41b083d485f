/*
 * Copies a texture's description into the base class fields that the getters report.
 */
#include "engine/renderer/backend/Texture.h"

namespace engine::backend {

TextureBackend::TextureBackend(const TextureDescriptor& descriptor) {
    // Virtual calls in a constructor stop at this class, so derived overrides do not run here.
    TextureBackend::updateTextureDescriptor(descriptor);
}

void TextureBackend::updateTextureDescriptor(const TextureDescriptor& descriptor) {
    // The qualifier is needed because the member bitsPerElement() hides the free function.
    _bitsPerElement = backend::bitsPerElement(descriptor.textureFormat);
    _textureType = descriptor.textureType;
    _textureFormat = descriptor.textureFormat;
    _textureUsage = descriptor.textureUsage;
    _width = descriptor.width;
    _height = descriptor.height;
}

}  // namespace engine::backend
