// An interval action that scales its target from the scale it has at the start to a fixed end
// scale; the menu's zoom of a pressed item.
#pragma once

#include "engine/2d/Action.h"

namespace engine {

class ScaleTo : public ActionInterval {
public:
    // The same end scale on all three axes; the duration is kept as given.
    static ScaleTo* create(float duration, float scale);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

    float endScaleX() const { return _endScaleX; }

protected:
    ScaleTo() = default;
    bool initWithDuration(float duration, float scaleX, float scaleY, float scaleZ);

private:
    float _startScaleX = 1.0f;
    float _startScaleY = 1.0f;
    float _startScaleZ = 1.0f;
    float _endScaleX = 1.0f;
    float _endScaleY = 1.0f;
    float _endScaleZ = 1.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    float _deltaZ = 0.0f;
};

}  // namespace engine
