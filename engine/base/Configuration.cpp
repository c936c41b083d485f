/*
 * Keeps settings in one map, written through setValue(), where the latest value for a key wins.
 * The first instance() call creates the store and has init() add the build facts; storeGpuInfo()
 * adds the device's answers to the same map and mirrors the features in bool members, so the
 * support getters need no lookup. destroyInstance() drops the store, and the next instance() call
 * starts a new one.
 */
#include "engine/base/Configuration.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace engine {

namespace {

Configuration* sharedConfiguration = nullptr;

}  // namespace

Configuration* Configuration::instance() {
    if (sharedConfiguration == nullptr) {
        sharedConfiguration = new Configuration();
        sharedConfiguration->init();
    }
    return sharedConfiguration;
}

void Configuration::destroyInstance() {
    if (sharedConfiguration != nullptr) {
        sharedConfiguration->release();
        sharedConfiguration = nullptr;
    }
}

void Configuration::init() {
    setValue("engine.version", Value(kEngineVersion));
    setValue("engine.compiled_with_profiler", Value(false));
    setValue("engine.compiled_with_gl_state_cache", Value(true));
    setValue("engine.build_type", Value("RELEASE"));
}

Value Configuration::value(const std::string& key, const Value& defaultValue) const {
    const auto found = _values.find(key);
    // Both outcomes are returned as copies, so the result stays valid when the key is overwritten
    // later. A key stored with a null Value counts as present and does not give the default.
    return found != _values.end() ? found->second : defaultValue;
}

void Configuration::setValue(const std::string& key, Value newValue) {
    _values.insert_or_assign(key, std::move(newValue));
}

void Configuration::storeGpuInfo(const GpuInfo& info) {
    setValue("vendor", Value(info.vendor));
    setValue("renderer", Value(info.renderer));
    setValue("version", Value(info.version));
    setValue("max_texture_size", Value(info.maxTextureSize));
    setValue("max_vertex_attributes", Value(info.maxVertexAttributes));
    setValue("max_texture_units", Value(info.maxTextureUnits));
    setValue("max_samples_allowed", Value(info.maxSamplesAllowed));

    _supportsNPOT = true;
    setValue("supports_NPOT", Value(true));

    struct Feature {
        const char* key;
        bool Configuration::*flag;
    };
    // In the device's feature numbering.
    static constexpr Feature kFeatures[] = {
        {"supports_ETC1", &Configuration::_supportsETC1},
        {"supports_S3TC", &Configuration::_supportsS3TC},
        {"supports_ATITC", &Configuration::_supportsATITC},
        {"supports_PVRTC", &Configuration::_supportsPVRTC},
        {"supports_BGRA8888", &Configuration::_supportsBGRA8888},
        {"supports_discard_framebuffer", &Configuration::_supportsDiscardFramebuffer},
        {"supports_OES_packed_depth_stencil", &Configuration::_supportsPackedDepthStencil},
        {"supports_vertex_array_object", &Configuration::_supportsVertexArrayObject},
        {"supports_OES_map_buffer", &Configuration::_supportsMapBuffer},
        {"supports_OES_depth24", &Configuration::_supportsDepth24},
    };
    // The assert ties the number of rows to the size of features but not their order: row i must
    // describe feature i. For i = 3 the loop copies features[3] into _supportsPVRTC and stores it
    // under "supports_PVRTC".
    static_assert(std::size(kFeatures) == std::tuple_size_v<decltype(GpuInfo::features)>);
    for (std::size_t i = 0; i < std::size(kFeatures); ++i) {
        this->*kFeatures[i].flag = info.features[i];
        setValue(kFeatures[i].key, Value(info.features[i]));
    }

    _glExtensions = info.extensions;
}

}  // namespace engine
