// What a node that blends offers: its blend function can be read and replaced.
#pragma once

#include "engine/renderer/DrawTypes.h"

namespace engine {

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& blendFunc() const = 0;
};

}  // namespace engine
