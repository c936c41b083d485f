// The process-wide store of engine settings and GPU capabilities: string keys to Values,
// filled with build facts when created and with the GPU's limits when a view is attached
// (engine/renderer/ConfigurationGpu.h reads them from the device).
#pragma once

#include <array>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {

// The engine's own version text, stored under "engine.version".
inline constexpr const char* kEngineVersion = "Pointbridge engine 0.1.0";

// What the GPU device reports, in the device's own terms. features[n] is the device's
// answer for feature type n (ETC1, S3TC, ATITC, PVRTC, BGRA8888, discard framebuffer,
// packed depth-stencil, vertex array objects, mapped buffers, 24-bit depth).
struct GpuInfo {
    std::string vendor;
    std::string renderer;
    std::string version;
    std::string extensions;
    int maxTextureSize = 0;
    int maxVertexAttributes = 0;
    int maxTextureUnits = 0;
    int maxSamplesAllowed = 0;
    std::array<bool, 10> features{};
};

// The destructor is private because only release() may end the store.
class Configuration : public Ref {  // NOLINT(cppcoreguidelines-virtual-class-destructor)
public:
    // Created with its build facts on first use.
    static Configuration* instance();
    static void destroyInstance();

    // The stored value, or defaultValue when the key is absent.
    Value value(const std::string& key, const Value& defaultValue = Value::null) const;
    void setValue(const std::string& key, Value newValue);

    // Stores the driver strings, limits and features under their keys and in the cached
    // flags, overwriting earlier ones. NPOT textures are always supported.
    void storeGpuInfo(const GpuInfo& info);

    bool supportsPVRTC() const { return _supportsPVRTC; }
    bool supportsETC1() const { return _supportsETC1; }
    bool supportsS3TC() const { return _supportsS3TC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    bool supportsVertexArrayObject() const { return _supportsVertexArrayObject; }
    bool supportsMapBuffer() const { return _supportsMapBuffer; }
    bool supportsDepth24() const { return _supportsDepth24; }
    bool supportsPackedDepthStencil() const { return _supportsPackedDepthStencil; }
    const std::string& glExtensions() const { return _glExtensions; }

    int maxDirectionalLights() const { return _maxDirectionalLights; }
    int maxPointLights() const { return _maxPointLights; }
    int maxSpotLights() const { return _maxSpotLights; }

private:
    Configuration() = default;
    ~Configuration() override = default;
    void init();

    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsVertexArrayObject = false;
    bool _supportsMapBuffer = false;
    bool _supportsDepth24 = false;
    bool _supportsPackedDepthStencil = false;
    std::string _glExtensions;
    int _maxDirectionalLights = 1;
    int _maxPointLights = 1;
    int _maxSpotLights = 1;
    std::unordered_map<std::string, Value> _values;
};

}  // namespace engine
