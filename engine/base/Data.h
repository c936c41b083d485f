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
    Data(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes, bytes + size) {}
    explicit Data(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    const std::uint8_t* bytes() const { return bytes_.data(); }
    std::uint8_t* bytes() { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool isNull() const { return bytes_.empty(); }

    // New bytes are zero; existing ones up to the new size are kept.
    void resize(std::size_t size) { bytes_.resize(size); }
    void clear() { bytes_.clear(); }

    // Hands the bytes over and leaves this block empty.
    std::vector<std::uint8_t> takeBytes() { return std::exchange(bytes_, {}); }

    friend bool operator==(const Data&, const Data&) = default;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
