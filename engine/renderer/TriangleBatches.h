// The draws a run of triangles commands makes out of the renderer's batch arrays: consecutive
// commands of one material share a draw, a command that skips batching draws alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class TrianglesCommand;

class TriangleBatches {
public:
    struct Batch {
        // The last command of the batch: its program state draws the whole batch.
        TrianglesCommand* command = nullptr;
        unsigned indexCount = 0;
        unsigned firstIndex = 0;
    };

    explicit TriangleBatches(std::size_t initialCapacity) : _batches(initialCapacity) {}

    // Adds the command whose indices were just appended to the arrays; first tells that it
    // opens the run.
    void add(TrianglesCommand& command, std::uint32_t materialId, bool skipBatching, unsigned indexCount,
             bool first);
    // The run's batches are 0 to lastBatch(); the next run starts afresh.
    unsigned lastBatch() const { return _batch; }
    const Batch& operator[](unsigned batch) const { return _batches[batch]; }
    void startNextRun() {
        _batch = 0;
        _material = kNoMaterial;
    }

private:
    static constexpr std::uint32_t kNoMaterial = 0xFFFFFFFFu;

    void startBatch(TrianglesCommand& command, unsigned indexCount, bool first);

    std::vector<Batch> _batches;
    // The batch being filled and the material of its last command (none after a command that
    // skips batching).
    unsigned _batch = 0;
    std::uint32_t _material = kNoMaterial;
};

}  // namespace engine
