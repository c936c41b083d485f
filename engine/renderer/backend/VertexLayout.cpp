/*
 * Stores the vertex attributes that the command buffer later turns into GL attribute pointers.
 */
#include "engine/renderer/backend/VertexLayout.h"

namespace engine::backend {

void VertexLayout::setAttribute(const std::string& name, int index, VertexFormat format, std::size_t offset,
                                bool normalize) {
    if (index == -1) {
        return;
    }
    // Setting a name again replaces its earlier entry.
    _attributes[name] = VertexAttribute{name, format, offset, index, normalize};
}

}  // namespace engine::backend
