// An owned run of bytes with its size: what whole-file reads and image decoders pass around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Data {
public:
    Data() = default;
    Data(const std::uint8_t* bytes, std::size_t size) : _bytes(bytes, bytes + size) {}
    explicit Data(std::vector<std::uint8_t> bytes) : _bytes(std::move(bytes)) {}

    const std::uint8_t* bytes() const { return _bytes.data(); }
    std::uint8_t* bytes() { return _bytes.data(); }
    std::size_t size() const { return _bytes.size(); }
    bool isNull() const { return _bytes.empty(); }

    // New bytes are zero; existing ones up to the new size are kept.
    void resize(std::size_t size) { _bytes.resize(size); }
    void clear() { _bytes.clear(); }

    // Hands the bytes over and leaves this block empty.
    std::vector<std::uint8_t> takeBytes() { return std::exchange(_bytes, {}); }

    friend bool operator==(const Data&, const Data&) = default;

private:
    std::vector<std::uint8_t> _bytes;
};

}  // namespace engine
