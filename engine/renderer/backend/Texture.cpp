#include "engine/renderer/backend/Texture.h"

namespace engine::backend {

TextureBackend::TextureBackend(const TextureDescriptor& descriptor) {
  TextureBackend::updateTextureDescriptor(descriptor);
}

void TextureBackend::updateTextureDescriptor(const TextureDescriptor& descriptor) {
  bitsPerElement_ = backend::bitsPerElement(descriptor.textureFormat);
  textureType_ = descriptor.textureType;
  textureFormat_ = descriptor.textureFormat;
  textureUsage_ = descriptor.textureUsage;
  width_ = descriptor.width;
  height_ = descriptor.height;
}

}  // namespace engine::backend
