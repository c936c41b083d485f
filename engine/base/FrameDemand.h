// The question the run loop asks before each pass: must a frame be drawn now, and if not, how
// long until one will be without anything arriving from outside. Each part of the engine that
// can change the picture or the game state answers it for itself.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace engine {

// The answer of a source that will want no frame until something happens.
inline constexpr double kNoFrameDue = std::numeric_limits<double>::infinity();

class FrameDemandSource {
public:
    virtual ~FrameDemandSource() = default;

    // Seconds of frame time after the start of the last frame at which this source needs the
    // next one: 0 when it needs it as soon as pacing allows, kNoFrameDue when never on its own.
    virtual double secondsUntilFrameDue() const = 0;
};

// The soonest answer of the sources given; null entries are skipped.
inline double soonestFrameDue(std::initializer_list<const FrameDemandSource*> sources) {
    double soonest = kNoFrameDue;
    for (const FrameDemandSource* source : sources) {
        if (source != nullptr) {
            soonest = std::min(soonest, source->secondsUntilFrameDue());
        }
        if (soonest <= 0.0) {
            break;
        }
    }
    return soonest;
}

// A source that is either asked for a frame or not: set by whoever changed something, cleared
// once a frame has shown the change.
class FrameRequest final : public FrameDemandSource {
public:
    void request() { _requested = true; }
    void clear() { _requested = false; }
    bool isRequested() const { return _requested; }
    double secondsUntilFrameDue() const override { return _requested ? 0.0 : kNoFrameDue; }

private:
    bool _requested = false;
};

}  // namespace engine
