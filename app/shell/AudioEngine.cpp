/*
 * Keeps one shared engine, made on first use, that passes pause and resume on to its registered
 * players. Each player changes state only from Playing to Paused and back, so repeated calls have
 * no effect.
 */
#include "app/shell/AudioEngine.h"

#include <memory>

namespace vemra::tallymark {
namespace {

std::unique_ptr<AudioEngine>& sharedEngine() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}

}  // namespace

void AudioPlayer::pause() {
    if (_state == State::Playing) {
        pauseOutput();
        _state = State::Paused;
    }
}

void AudioPlayer::resume() {
    if (_state == State::Paused) {
        resumeOutput();
        _state = State::Playing;
    }
}

AudioEngine& AudioEngine::instance() {
    std::unique_ptr<AudioEngine>& engine = sharedEngine();
    if (!engine) {
        engine.reset(new AudioEngine());
    }
    return *engine;
}

// A later instance() call builds a new engine.
void AudioEngine::end() { sharedEngine().reset(); }

// Only the address is kept, so a player must be removed before it is destroyed.
void AudioEngine::addPlayer(AudioPlayer& player) { _players.push_back(&player); }

void AudioEngine::removePlayer(AudioPlayer& player) { std::erase(_players, &player); }

void AudioEngine::pauseAll() {
    for (AudioPlayer* player : _players) {
        player->pause();
    }
}

void AudioEngine::resumeAll() {
    for (AudioPlayer* player : _players) {
        player->resume();
    }
}

}  // namespace vemra::tallymark
