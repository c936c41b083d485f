#include "engine/renderer/TriangleBatches.h"

namespace engine {

void TriangleBatches::add(TrianglesCommand& command, std::uint32_t materialId, bool skipBatching,
                          unsigned indexCount, bool first) {
    if (first) {
        _batches[0] = Batch{};
    }
    if (skipBatching) {
        startBatch(command, indexCount, first);
        _material = kNoMaterial;
    } else {
        if (first || materialId == _material) {
            _batches[_batch].indexCount += indexCount;
            _batches[_batch].command = &command;
        } else {
            startBatch(command, indexCount, first);
        }
        _material = materialId;
    }
    // The next command may start the batch after this one, so the array grows before its
    // last slot is taken; by 40% so that a large frame does not reallocate at each batch
    // nor double its memory.
    if (_batch + 1 >= _batches.size()) {
        _batches.resize(static_cast<std::size_t>(static_cast<double>(_batches.size()) * 1.4));
    }
}

void TriangleBatches::startBatch(TrianglesCommand& command, unsigned indexCount, bool first) {
    if (!first) {
        ++_batch;
        _batches[_batch].firstIndex = _batches[_batch - 1].firstIndex + _batches[_batch - 1].indexCount;
    }
    _batches[_batch].command = &command;
    _batches[_batch].indexCount = indexCount;
}

}  // namespace engine
