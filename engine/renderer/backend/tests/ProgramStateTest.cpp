// Program states over a GL-free program: the uniform buffer, texture bindings and clones.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/VertexLayout.h"
#include "engine/renderer/backend/tests/FakeBackendObjects.h"
#include "engine/testing/LogCapture.h"

namespace engine::backend {
namespace {

using engine::testing::FakeProgram;
using engine::testing::FakeTexture;
using engine::testing::LogCapture;

// Builds by hand the pair that reflection would supply, GL location first and buffer offset
// second, so that a test can also choose pairs no real program would return.
UniformLocation at(int glLocation, int offset, ShaderStage stage = ShaderStage::Vertex) {
    UniformLocation location;
    location.location = {glLocation, offset};
    location.shaderStage = stage;
    return location;
}

class ProgramStateTest : public ::testing::Test {
protected:
    // The test holds one reference to each object, and the state takes a second one on the
    // program. The size of 80 matches the arrays used below.
    void SetUp() override {
        program = new FakeProgram(80);
        state = new ProgramState(program);
    }
    // Releases whatever state points to at the end, so a test that replaces the state must leave a
    // live one behind.
    void TearDown() override {
        state->release();
        program->release();
    }

    // Returns a copy, so later writes do not alter a snapshot. The copy length comes from the
    // state and must not exceed the 80 bytes of the array.
    std::array<char, 80> bufferBytes() const {
        std::array<char, 80> bytes{};
        const auto [data, size] = state->vertexUniformBuffer();
        std::memcpy(bytes.data(), data, size);
        return bytes;
    }

    FakeProgram* program = nullptr;
    ProgramState* state = nullptr;
};

TEST_F(ProgramStateTest, StartsWithAZeroedBufferOfTheProgramsSizeAndRetainsTheProgram) {
    EXPECT_EQ(state->vertexUniformBuffer().second, 80u);
    // The fake program reports 80 bytes for either stage, yet the fragment buffer stays empty:
    // uniform values are kept in the vertex buffer alone.
    EXPECT_EQ(state->fragmentUniformBuffer().second, 0u);
    EXPECT_EQ(bufferBytes(), (std::array<char, 80>{}));
    EXPECT_EQ(program->referenceCount(), 2u);
    // The layout exists from the start but only becomes valid once setLayout has given it a
    // stride.
    EXPECT_FALSE(state->vertexLayout()->isValid());
}

TEST_F(ProgramStateTest, SetUniformCopiesTheValueToItsOffset) {
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Bytes 64 to 79 are the last 16 of the buffer, so this also covers a write that ends exactly
    // at the end.
    state->setUniform(at(3, 64), color, sizeof color);
    float stored[4] = {};
    std::memcpy(stored, state->vertexUniformBuffer().first + 64, sizeof stored);
    EXPECT_EQ(std::memcmp(stored, color, sizeof color), 0);
}

TEST_F(ProgramStateTest, WritesThatChangeNothing) {
    const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // Offset 0 is valid here, so the GL location of -1 is the reason nothing is written. In the
    // next call the location is valid and the fragment stage is the reason.
    state->setUniform(at(-1, 0), value, sizeof value);
    state->setUniform(at(2, 0, ShaderStage::Fragment), value, sizeof value);
    EXPECT_EQ(bufferBytes(), (std::array<char, 80>{}));
}

TEST_F(ProgramStateTest, WritesOutsideTheUniformBufferAreRefusedWithALogLine) {
    struct Case {
        const char* name;
        int offset;
        std::size_t size;
        const char* log;
    };
    // 72 + 16 = 88 passes the end at 80; 96 begins beyond it; -1 is the offset that reflection
    // gives a sampler. None of them may write even a part of the value.
    const Case cases[] = {
        {"runs past the end", 72, 16,
         "ProgramState::setUniform: 16 bytes at offset 72 do not fit in the 80-byte uniform buffer\n"},
        {"starts past the end", 96, 4,
         "ProgramState::setUniform: 4 bytes at offset 96 do not fit in the 80-byte uniform buffer\n"},
        {"negative offset of a sampler", -1, 4,
         "ProgramState::setUniform: 4 bytes at offset -1 do not fit in the 80-byte uniform buffer\n"},
    };
    // Longer than any size used here, so reading the source stays in range. The leading bytes are
    // non-zero so that a partial write would show.
    const std::array<char, 96> value{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        state->setUniform(at(1, c.offset), value.data(), c.size);
        EXPECT_EQ(log.text(), c.log);
        EXPECT_EQ(bufferBytes(), (std::array<char, 80>{}));
    }
    // Captures share one buffer and their destructor removes the sink, so they must not overlap;
    // those of the loop are gone by now.
    LogCapture log;
    // 64 + 16 = 80 is the largest end that still fits, and it must not log.
    state->setUniform(at(1, 64), value.data(), 16);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ProgramStateTest, SetTextureTwiceReleasesTheFirstTexture) {
    auto* first = new FakeTexture();
    auto* second = new FakeTexture();
    // One reference is the test's and one the state's.
    state->setTexture(at(4, -1), 0, first);
    EXPECT_EQ(first->referenceCount(), 2u);
    // The same location with another texture and unit replaces the entry instead of adding to it,
    // which is why the first texture falls back to 1.
    state->setTexture(at(4, -1), 1, second);
    EXPECT_EQ(first->referenceCount(), 1u);
    EXPECT_EQ(second->referenceCount(), 2u);

    const TextureInfo& info = state->vertexTextureInfos().at(4);
    EXPECT_EQ(info.units(), std::vector<uint32_t>{1});
    EXPECT_EQ(info.textures(), std::vector<TextureBackend*>{second});
    // Frees the first texture, whose only holder is the test. The second stays alive in the state
    // until TearDown.
    first->release();
    second->release();
}

TEST_F(ProgramStateTest, SetTextureChoosesTheMapByStageAndIgnoresNegativeLocations) {
    auto* texture = new FakeTexture();
    // A negative location stores nothing and takes no reference.
    state->setTexture(at(-1, -1), 0, texture);
    state->setTexture(at(2, 7, ShaderStage::Fragment), 0, texture);
    // With both stages one call fills both maps, and each uses its own element of the pair as key:
    // 5 in the vertex map, 9 in the fragment map.
    state->setTexture(at(5, 9, ShaderStage::VertexAndFragment), 0, texture);
    EXPECT_EQ(state->vertexTextureInfos().size(), 1u);
    EXPECT_EQ(state->vertexTextureInfos().count(5), 1u);
    EXPECT_EQ(state->fragmentTextureInfos().size(), 2u);
    EXPECT_EQ(state->fragmentTextureInfos().count(7), 1u);
    EXPECT_EQ(state->fragmentTextureInfos().count(9), 1u);
    // One for the test, one for vertex key 5 and two for fragment keys 7 and 9.
    EXPECT_EQ(texture->referenceCount(), 4u);
    // Destroying the state must return all three of its texture references. The new state exists
    // so that TearDown has one to release.
    state->release();
    state = new ProgramState(program);
    EXPECT_EQ(texture->referenceCount(), 1u);
    texture->release();
}

TEST_F(ProgramStateTest, CloneCopiesValuesAndTexturesSharesTheLayoutAndDropsCallbacks) {
    auto* texture = new FakeTexture();
    const float value = 3.5f;
    state->setUniform(at(0, 8), &value, sizeof value);
    state->setTexture(at(1, -1), 0, texture);
    // Registered on the original only; the clone is expected to come out without it.
    state->setCallbackUniform(at(2, 12), [](ProgramState*, const UniformLocation&) {});
    state->vertexLayout()->setLayout(24);

    ProgramState* copy = state->clone();
    EXPECT_EQ(copy->program(), program);
    // The test, the original state and the clone hold one each.
    EXPECT_EQ(program->referenceCount(), 3u);
    EXPECT_EQ(texture->referenceCount(), 3u);
    EXPECT_EQ(std::memcmp(copy->vertexUniformBuffer().first, state->vertexUniformBuffer().first, 80), 0);
    // The same pointer, not an equal copy: a change of layout through either state is seen by
    // both.
    EXPECT_EQ(copy->vertexLayout(), state->vertexLayout());
    EXPECT_TRUE(copy->callbackUniforms().empty());
    EXPECT_EQ(state->callbackUniforms().size(), 1u);

    // The clone returns only its own references; the original keeps its texture and program.
    copy->release();
    EXPECT_EQ(texture->referenceCount(), 2u);
    EXPECT_EQ(program->referenceCount(), 2u);
    texture->release();
}

TEST(VertexLayoutTest, AttributesWithoutALocationAreIgnoredAndNamesAreReplaced) {
    VertexLayout layout;
    // -1 is what a program returns for an attribute it lacks, so a caller can pass a lookup result
    // straight on without checking it.
    layout.setAttribute("a_missing", -1, VertexFormat::Float2, 0, false);
    layout.setAttribute("a_position", 0, VertexFormat::Float2, 0, false);
    // The second call under one name replaces index, format, offset and normalize together;
    // nothing of the first call may remain.
    layout.setAttribute("a_position", 2, VertexFormat::Float3, 4, true);
    ASSERT_EQ(layout.attributes().size(), 1u);
    const VertexAttribute& position = layout.attributes().at("a_position");
    EXPECT_EQ(position.index, 2);
    EXPECT_EQ(position.format, VertexFormat::Float3);
    EXPECT_EQ(position.offset, 4u);
    EXPECT_TRUE(position.normalize);
    layout.setLayout(24);
    EXPECT_TRUE(layout.isValid());
}

}  // namespace
}  // namespace engine::backend
