// How the vertex buffer's bytes map to the program's attributes.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "engine/renderer/backend/Types.h"

namespace engine::backend {

struct VertexAttribute {
    std::string name;
    VertexFormat format = VertexFormat::Float3;
    std::size_t offset = 0;
    int index = -1;
    bool normalize = false;
};

class VertexLayout {
public:
    // Ignored when index is -1 (the program has no such attribute).
    void setAttribute(const std::string& name, int index, VertexFormat format, std::size_t offset,
                      bool normalize);
    void setLayout(std::size_t stride) { _stride = stride; }

    const std::map<std::string, VertexAttribute>& attributes() const { return _attributes; }
    std::size_t stride() const { return _stride; }
    // A layout with stride 0 describes no vertex data.
    bool isValid() const { return _stride != 0; }
    // Step mode of the attributes; OpenGL has only per-vertex data.
    unsigned stepMode() const { return _stepMode; }

private:
    std::map<std::string, VertexAttribute> _attributes;
    std::size_t _stride = 0;
    unsigned _stepMode = 0;
};

}  // namespace engine::backend
