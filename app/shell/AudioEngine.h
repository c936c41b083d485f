// The program's audio engine. The program plays no sound; the engine exists so the delegate
// can pause and resume whatever plays when the window goes to the background and back.
#pragma once

#include <vector>

namespace vemra::tallymark {

class AudioPlayer {
public:
    enum class State { Playing, Paused };

    virtual ~AudioPlayer() = default;
    State state() const { return _state; }

    void pause();
    void resume();

protected:
    virtual void pauseOutput() = 0;
    virtual void resumeOutput() = 0;

private:
    State _state = State::Playing;
};

class AudioEngine {
public:
    // Created on first use; end() frees it and forgets its players.
    static AudioEngine& instance();
    static void end();

    // Players stay owned by their creator and must be removed before they die.
    void addPlayer(AudioPlayer& player);
    void removePlayer(AudioPlayer& player);
    std::size_t playerCount() const { return _players.size(); }

    // Pauses every playing player; resumes every paused one.
    void pauseAll();
    void resumeAll();

private:
    AudioEngine() = default;
    std::vector<AudioPlayer*> _players;
};

}  // namespace vemra::tallymark
