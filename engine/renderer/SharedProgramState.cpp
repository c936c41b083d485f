#include "engine/renderer/SharedProgramState.h"

#include <initializer_list>
#include <map>
#include <tuple>

#include "engine/renderer/backend/Texture.h"

namespace engine {

namespace {

using Key =
    std::tuple<const backend::Program*, const backend::TextureBackend*, const backend::TextureBackend*>;

// Not owning: each state takes itself out when it dies. The state holds its program and
// textures, so no key can outlive the objects it names and be taken by a newcomer. Never
// destroyed, so that a state released during the program's exit still finds it.
std::map<Key, SharedProgramState*>& liveStates() {
    static auto* const states = new std::map<Key, SharedProgramState*>();
    return *states;
}

}  // namespace

SharedProgramState* SharedProgramState::acquire(backend::Program* program, backend::TextureBackend* texture,
                                                backend::TextureBackend* alphaTexture) {
    const Key key{program, texture, alphaTexture};
    auto& states = liveStates();
    if (const auto found = states.find(key); found != states.end()) {
        found->second->retain();
        return found->second;
    }
    auto* state = new SharedProgramState(program, texture, alphaTexture);
    states.emplace(key, state);
    return state;
}

std::size_t SharedProgramState::liveCount() { return liveStates().size(); }

SharedProgramState::SharedProgramState(backend::Program* program, backend::TextureBackend* texture,
                                       backend::TextureBackend* alphaTexture)
    : ProgramState(program), _texture(texture), _alphaTexture(alphaTexture) {
    for (backend::TextureBackend* held : {_texture, _alphaTexture}) {
        if (held != nullptr) {
            held->retain();
        }
    }
}

SharedProgramState::~SharedProgramState() {
    liveStates().erase(Key{program(), _texture, _alphaTexture});
    for (backend::TextureBackend* held : {_texture, _alphaTexture}) {
        if (held != nullptr) {
            held->release();
        }
    }
}

}  // namespace engine
