// A program state that many users draw with and none writes to: every sprite of one texture
// and one built-in program draws with the same state, so a scene of thousands of sprites
// keeps one uniform buffer instead of thousands. A user that needs uniforms of its own takes
// a copy (ProgramState::clone) and draws with that instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/renderer/backend/ProgramState.h"

namespace engine {

namespace backend {
class TextureBackend;
}

class SharedProgramState final : public backend::ProgramState {
public:
    // The one live state of the program over that texture and alpha texture (either may be
    // null), made on first request. The caller receives a reference of its own; the state
    // leaves the table when the last one is released.
    static SharedProgramState* acquire(backend::Program* program, backend::TextureBackend* texture,
                                       backend::TextureBackend* alphaTexture);
    // How many states are alive, for tests.
    static std::size_t liveCount();

    ~SharedProgramState() override;

    // The projection generation (Director::projectionGeneration) whose matrix the MVP uniform
    // holds; 0 until the first write.
    std::uint64_t projectionGeneration() const { return _projectionGeneration; }
    void setProjectionGeneration(std::uint64_t generation) { _projectionGeneration = generation; }

private:
    SharedProgramState(backend::Program* program, backend::TextureBackend* texture,
                       backend::TextureBackend* alphaTexture);

    backend::TextureBackend* _texture;
    backend::TextureBackend* _alphaTexture;
    std::uint64_t _projectionGeneration = 0;
};

}  // namespace engine
