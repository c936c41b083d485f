/*
 * Checks which registered players the audio engine pauses and resumes, and that ending it drops
 * them. A recording player writes down each output call it receives, so a test can tell a skipped
 * player from one that was called twice.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/shell/AudioEngine.h"

namespace {

using vemra::tallymark::AudioEngine;
using vemra::tallymark::AudioPlayer;

// Overrides the output hooks, not pause() itself, so a call is recorded only when the base class
// decides that the output has to change.
class RecordingPlayer final : public AudioPlayer {
public:
    std::string calls;

protected:
    void pauseOutput() override { calls += "pause;"; }
    void resumeOutput() override { calls += "resume;"; }
};

class AudioEngineTest : public ::testing::Test {
protected:
    // The players are locals of the tests and the engine is process-wide, so it is ended after
    // each test to leave no registration behind.
    void TearDown() override { AudioEngine::end(); }
};

TEST_F(AudioEngineTest, WithoutPlayersPauseAndResumeTouchNothing) {
    AudioEngine::instance().pauseAll();
    AudioEngine::instance().resumeAll();
    EXPECT_EQ(AudioEngine::instance().playerCount(), 0u);
}

TEST_F(AudioEngineTest, OnlyPlayingPlayersPauseAndOnlyPausedOnesResume) {
    RecordingPlayer playing;
    RecordingPlayer pausedByItsOwner;
    // Paused before it is registered, and its own "pause;" is cleared, so the string later shows
    // only what the engine did.
    pausedByItsOwner.pause();
    pausedByItsOwner.calls.clear();
    AudioEngine& engine = AudioEngine::instance();
    engine.addPlayer(playing);
    engine.addPlayer(pausedByItsOwner);

    engine.pauseAll();
    EXPECT_EQ(playing.calls, "pause;");
    EXPECT_EQ(playing.state(), AudioPlayer::State::Paused);
    EXPECT_EQ(pausedByItsOwner.calls, "");

    // Background and foreground alternate any number of times; a second pause is harmless.
    engine.pauseAll();
    engine.resumeAll();
    EXPECT_EQ(playing.calls, "pause;resume;");
    EXPECT_EQ(playing.state(), AudioPlayer::State::Playing);
    // resumeAll() goes by the player's state, not by who paused it, so the player its owner had
    // paused starts as well.
    EXPECT_EQ(pausedByItsOwner.calls, "resume;");

    engine.removePlayer(playing);
    engine.removePlayer(pausedByItsOwner);
    EXPECT_EQ(engine.playerCount(), 0u);
}

TEST_F(AudioEngineTest, EndForgetsThePlayers) {
    RecordingPlayer player;
    AudioEngine::instance().addPlayer(player);
    AudioEngine::end();
    // instance() is usable again after end(), but with no players, so this call does not reach the
    // one added before.
    AudioEngine::instance().pauseAll();
    EXPECT_EQ(player.calls, "");
}

}  // namespace
