// The shared index array belongs to the whole process, so its growth is checked in one test
// of its own executable, starting from a process in which no quad command ran yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/tests/RecordingBackend.h"
#include "engine/testing/LogCapture.h"

namespace {

using namespace engine;
using namespace engine::testing;

// Bundles a quad command with the objects it points to. The program state is put in the pipeline
// descriptor before init can be called, and the vertices live in a member so that the pointer
// given to init stays valid until the next init or destruction.
struct QuadSprite {
    QuadSprite()
        : program(new FakeProgram(backend::ProgramType::PositionTextureColor)),
          state(new backend::ProgramState(program)) {
        command.pipelineDescriptor().programState = state;
    }
    ~QuadSprite() {
        // Drops the references taken by new in reverse order of creation, since the state was
        // built from the program.
        state->release();
        program->release();
    }
    bool init(int quadCount) {
        // A negative count is clamped for the vector size alone, where it would turn into a huge
        // number. The command still receives the original count and must reject it itself.
        quads.resize(static_cast<std::size_t>(std::max(quadCount, 0)) * 4);
        return command.init(0.0f, nullptr, false, BlendFunc::AlphaPremultiplied, quads.data(), quadCount,
                            Matrix4::IDENTITY, 0);
    }

    FakeProgram* program;
    backend::ProgramState* state;
    std::vector<PosColorTexVertex> quads;
    QuadCommand command;
};

void expectQuadPattern(int capacity) {
    const std::uint16_t* indices = QuadCommand::sharedIndices();
    // Checks whole quads, each two triangles over four vertices: quad 1 is 4, 5, 6, 7, 6, 5. A
    // capacity of 2560 covers 426 quads, and the last four entries are not looked at.
    for (int q = 0; q < capacity / 6; ++q) {
        const std::uint16_t expected[6] = {std::uint16_t(4 * q),     std::uint16_t(4 * q + 1),
                                           std::uint16_t(4 * q + 2), std::uint16_t(4 * q + 3),
                                           std::uint16_t(4 * q + 2), std::uint16_t(4 * q + 1)};
        for (int k = 0; k < 6; ++k) {
            ASSERT_EQ(indices[6 * q + k], expected[k]) << "quad " << q << " entry " << k;
        }
    }
}

TEST(QuadCommand, SharedIndexArrayGrowsByAQuarterUpToSixteenBits) {
    // -1 means that no array exists yet, so this test must run before any other that initialises a
    // quad command in the process.
    ASSERT_EQ(QuadCommand::sharedIndexCapacity(), -1);

    QuadSprite small;
    ASSERT_TRUE(small.init(10));
    EXPECT_EQ(QuadCommand::sharedIndexCapacity(), 2560) << "the first array holds 2048 entries and a quarter";
    EXPECT_EQ(small.command.indexSize(), 2560);
    EXPECT_EQ(small.command.vertexCount(), 40u);
    EXPECT_EQ(small.command.indexCount(), 60u);
    EXPECT_EQ(small.command.indices(), QuadCommand::sharedIndices());
    expectQuadPattern(2560);

    small.init(10);
    EXPECT_EQ(QuadCommand::sharedIndexCapacity(), 2560) << "a second init that fits changes nothing";

    QuadSprite large;
    // 8000 quads need 48000 entries, and a quarter more makes 60000.
    ASSERT_TRUE(large.init(8000));
    EXPECT_EQ(QuadCommand::sharedIndexCapacity(), 60000);
    EXPECT_EQ(large.command.indexSize(), 60000);
    expectQuadPattern(60000);

    QuadSprite fitting;
    ASSERT_TRUE(fitting.init(9000));
    EXPECT_EQ(QuadCommand::sharedIndexCapacity(), 60000) << "54000 entries fit the existing array";
    // When the array already suffices, indexSize is the requested number of entries. After growth,
    // as above, it equals the new capacity.
    EXPECT_EQ(fitting.command.indexSize(), 54000);

    QuadSprite largest;
    ASSERT_TRUE(largest.init(QuadCommand::kMaxQuads));
    EXPECT_EQ(QuadCommand::sharedIndexCapacity(), 65536) << "65532 x 1.25 is capped at 16-bit indices";
    EXPECT_EQ(largest.command.indexCount(), 65532u);
    expectQuadPattern(65536);

    // Growth may have moved the array since the earlier init of this command.
    small.init(10);
    EXPECT_EQ(small.command.indices(), QuadCommand::sharedIndices()) << "every init takes the current array";
}

TEST(QuadCommand, MoreQuadsThanTheSharedArrayHoldsAreRefused) {
    struct Case {
        const char* name;
        int quadCount;
        const char* log;
    };
    const Case cases[] = {
        {"one quad too many", QuadCommand::kMaxQuads + 1,
         "QuadCommand::init: 10923 quads do not fit in the shared index array of 10922 quads\n"},
        {"negative count", -1,
         "QuadCommand::init: -1 quads do not fit in the shared index array of 10922 quads\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuadSprite sprite;
        // A valid init first gives the command 8 vertices and 12 indices, so the zeros below show
        // that a refusal clears them.
        ASSERT_TRUE(sprite.init(2));
        engine::testing::LogCapture log;
        const bool accepted = sprite.init(c.quadCount);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(log.text(), c.log);
        EXPECT_EQ(sprite.command.vertexCount(), 0u) << "a refused command draws nothing";
        EXPECT_EQ(sprite.command.indexCount(), 0u);
    }
}

TEST(QuadCommand, AlphaTextureFlagAndMaterialComeFromInit) {
    FakeTexture texture;
    QuadSprite sprite;
    PosColorTexVertex quad[4]{};
    // Calls the command directly because the helper fixes the texture, alpha flag and blend
    // function.
    sprite.command.init(1.0f, &texture, true, BlendFunc::Additive, quad, 1, Matrix4::IDENTITY, 0);
    EXPECT_TRUE(sprite.command.hasAlphaTexture());
    EXPECT_EQ(sprite.command.texture(), &texture);
    EXPECT_EQ(sprite.command.materialId(),
              computeMaterialId(&texture, backend::ProgramType::PositionTextureColor, BlendFunc::Additive));
    EXPECT_EQ(sprite.command.kind(), RenderCommandKind::Triangles);
}

}  // namespace
