/*
 * Links two cached shader modules into a GL program and records where its uniforms and attributes
 * live. The constructor works in a fixed order: link, reflect the active uniforms into a name map
 * with byte offsets into one shared uniform buffer, then look up the built-in names, a step that
 * reads that map. If a stage or the link fails, _program stays 0 and the later steps return early.
 * Built-in and uniform lookups then read the stored tables, while attribute lookups by name and
 * the list of active attributes ask GL again.
 */
#include "engine/renderer/backend/opengl/ProgramGL.h"

#include "engine/platform/Log.h"
#include "engine/renderer/backend/ShaderCache.h"
#include "engine/renderer/backend/opengl/ShaderModuleGL.h"
#include "engine/renderer/backend/opengl/UtilsGL.h"

namespace engine::backend {
namespace {

constexpr GLsizei kMaxNameLength = 256;

// Indexed by the BuiltinAttribute value, so the order has to follow that enum. A null entry is not
// looked up and keeps location -1.
constexpr std::array<const char*, kBuiltinAttributeCount> kBuiltinAttributeNames{
    "a_position", "a_color", "a_texCoord", nullptr, nullptr, nullptr};

// Indexed by the BuiltinUniform value, so the order has to follow that enum too. A null entry
// keeps a default UniformLocation.
constexpr std::array<const char*, kBuiltinUniformCount> kBuiltinUniformNames{
    "u_MVPMatrix", "u_texture",   "u_texture1",   nullptr,
    nullptr,       "u_textColor", "u_effectType", "u_effectColor"};

// The uniforms whose value lives in the uniform buffer; the samplers are bound by unit instead.
bool hasBufferOffset(std::size_t builtin) {
    return builtin == static_cast<std::size_t>(BuiltinUniform::MvpMatrix) ||
           builtin == static_cast<std::size_t>(BuiltinUniform::TextColor) ||
           builtin == static_cast<std::size_t>(BuiltinUniform::EffectType) ||
           builtin == static_cast<std::size_t>(BuiltinUniform::EffectColor);
}

// One active uniform or attribute as GL reports it.
struct ActiveVariable {
    std::string name;
    GLint count = 0;
    GLenum type = 0;
};

// glGetActiveUniform and glGetActiveAttrib share this signature.
using ActiveVariableQuery = void(GLAPIENTRY*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

ActiveVariable activeVariable(ActiveVariableQuery query, GLuint program, GLint index) {
    GLchar reported[kMaxNameLength + 1] = {};
    GLsizei length = 0;
    ActiveVariable variable;
    // GL counts the terminator in the size it is given, so at most 255 characters of a name come
    // back and a longer one is cut.
    query(program, static_cast<GLuint>(index), kMaxNameLength, &length, &variable.count, &variable.type,
          reported);
    // length excludes the terminator, so exactly the reported characters are copied.
    variable.name.assign(reported, static_cast<std::size_t>(length));
    return variable;
}

ShaderModuleGL* cachedModule(ShaderStage stage, const std::string& source) {
    auto* module = static_cast<ShaderModuleGL*>(ShaderCache::instance()->newShaderModule(stage, source));
    if (module) {
        // Takes the reference that the ProgramGL destructor releases, so the module stays alive
        // for the program even if the cache lets go of it.
        module->retain();
    }
    return module;
}

}  // namespace

ProgramGL::ProgramGL(const std::string& vertexShader, const std::string& fragmentShader)
    : Program(vertexShader, fragmentShader),
      _vertexShaderModule(cachedModule(ShaderStage::Vertex, vertexShader)),
      _fragmentShaderModule(cachedModule(ShaderStage::Fragment, fragmentShader)) {
    compileProgram();
    computeUniformInfos();
    computeBuiltinLocations();
}

ProgramGL::~ProgramGL() {
    // GL only flags a shader for deletion while it is attached to a program, so releasing the
    // modules before glDeleteProgram does not disturb the program.
    if (_vertexShaderModule) {
        _vertexShaderModule->release();
    }
    if (_fragmentShaderModule) {
        _fragmentShaderModule->release();
    }
    if (_program) {
        glDeleteProgram(_program);
    }
}

void ProgramGL::compileProgram() {
    // shader() is 0 for a stage that did not compile. Linking is then skipped and _program stays
    // 0.
    if (!_vertexShaderModule || !_fragmentShaderModule || !_vertexShaderModule->shader() ||
        !_fragmentShaderModule->shader()) {
        return;
    }
    _program = glCreateProgram();
    if (!_program) {
        return;
    }
    glAttachShader(_program, _vertexShaderModule->shader());
    glAttachShader(_program, _fragmentShaderModule->shader());
    glLinkProgram(_program);
    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (!status) {
        writeLog("engine: ERROR: %s: failed to link program ", "engine::backend::ProgramGL::compileProgram");
        // With the failed object dropped, a non-zero _program means a linked one once this method
        // returns, which the checks in the other methods rely on.
        glDeleteProgram(_program);
        _program = 0;
    }
}

void ProgramGL::computeUniformInfos() {
    if (!_program) {
        return;
    }
    GLint uniformCount = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &uniformCount);
    if (uniformCount <= 0) {
        return;
    }
    _totalBufferSize = 0;
    _maxLocation = -1;
    _activeUniformInfos.clear();
    for (GLint index = 0; index < uniformCount; ++index) {
        const ActiveVariable uniform = activeVariable(glGetActiveUniform, _program, index);
        // GL reports an array uniform with a [0] suffix. The parsed name serves both for the
        // location query and as the map key, so later lookups have to use that form.
        const gl::UniformName parsed = gl::parseActiveUniformName(uniform.name);

        UniformInfo info;
        info.count = uniform.count;
        info.type = uniform.type;
        info.isArray = parsed.isArray;
        info.location = glGetUniformLocation(_program, parsed.name.c_str());
        info.size = gl::uniformElementSize(uniform.type);
        // Uniforms are packed one after another in the order GL lists them. With element sizes 64,
        // 0 and 16 and a count of 1 each, the offsets are 0, 0 and 64 and the total is 80. An
        // entry of size 0 takes no space in the buffer.
        info.bufferOffset = info.size == 0 ? 0 : _totalBufferSize;
        _activeUniformInfos[parsed.name] = info;

        _totalBufferSize += info.size * static_cast<unsigned>(uniform.count);
        // Keeps _maxLocation one past the highest location seen: locations 0, 3 and 1 in turn make
        // it 1, 4 and 4.
        if (info.location >= _maxLocation) {
            _maxLocation = info.location + 1;
        }
    }
}

int ProgramGL::bufferOffsetOf(const std::string& name) {
    // A name the program lacks gets an empty entry of size 0, which is never uploaded.
    return static_cast<int>(_activeUniformInfos[name].bufferOffset);
}

void ProgramGL::computeBuiltinLocations() {
    // A program that failed to build keeps its reflection empty and every location at -1.
    if (!_program) {
        return;
    }
    for (std::size_t i = 0; i < kBuiltinAttributeCount; ++i) {
        if (kBuiltinAttributeNames[i]) {
            _builtinAttributeLocation[i] = glGetAttribLocation(_program, kBuiltinAttributeNames[i]);
        }
    }
    for (std::size_t i = 0; i < kBuiltinUniformCount; ++i) {
        if (!kBuiltinUniformNames[i]) {
            continue;
        }
        UniformLocation& location = _builtinUniformLocation[i];
        // Slot 0 holds the GL location and slot 1 the byte offset in the uniform buffer. For the
        // samplers slot 1 keeps its default.
        location.location[0] = glGetUniformLocation(_program, kBuiltinUniformNames[i]);
        if (hasBufferOffset(i)) {
            location.location[1] = bufferOffsetOf(kBuiltinUniformNames[i]);
        }
    }
}

UniformLocation ProgramGL::uniformLocation(BuiltinUniform name) const {
    const auto index = static_cast<std::size_t>(name);
    // A value outside the table yields a default location instead of reading past the array.
    return index < kBuiltinUniformCount ? _builtinUniformLocation[index] : UniformLocation{};
}

UniformLocation ProgramGL::uniformLocation(const std::string& name) const {
    // find, unlike the operator[] used in bufferOffsetOf, adds no entry for an unknown name.
    const auto found = _activeUniformInfos.find(name);
    if (found == _activeUniformInfos.end()) {
        return UniformLocation{};
    }
    UniformLocation location;
    location.location = {found->second.location, static_cast<int>(found->second.bufferOffset)};
    return location;
}

int ProgramGL::attributeLocation(BuiltinAttribute name) const {
    const auto index = static_cast<std::size_t>(name);
    return index < kBuiltinAttributeCount ? _builtinAttributeLocation[index] : -1;
}

int ProgramGL::attributeLocation(const std::string& name) const {
    // Asks GL at each call, so names outside the built-in table work too. GL itself returns -1 for
    // a name that is not an active attribute.
    return _program ? glGetAttribLocation(_program, name.c_str()) : -1;
}

std::unordered_map<std::string, AttributeBindInfo> ProgramGL::activeAttributes() const {
    std::unordered_map<std::string, AttributeBindInfo> attributes;
    if (!_program) {
        return attributes;
    }
    GLint attributeCount = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &attributeCount);
    for (GLint index = 0; index < attributeCount; ++index) {
        const ActiveVariable attribute = activeVariable(glGetActiveAttrib, _program, index);
        AttributeBindInfo info;
        info.name = attribute.name;
        info.location = glGetAttribLocation(_program, info.name.c_str());
        // Covers the whole attribute, not one element: an element size of 16 and a count of 2 give
        // 32.
        info.size = static_cast<int>(gl::uniformElementSize(attribute.type)) * attribute.count;
        info.type = attribute.type;
        attributes[info.name] = info;
    }
    return attributes;
}

UniformInfo ProgramGL::activeUniformInfo(ShaderStage, int) const { return UniformInfo{}; }

}  // namespace engine::backend
