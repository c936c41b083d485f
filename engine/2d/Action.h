// Actions animate a node over time: the base with its target and tag, the finite-time action
// with its duration and the interval action with its elapsed-time stepping. The action manager
// steps them once per frame.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Clonable {
public:
    virtual ~Clonable() = default;
    virtual Clonable* clone() const = 0;
};

class Action : public Ref, public Clonable {
public:
    static constexpr int kInvalidTag = -1;

    ~Action() override = default;

    virtual std::string description() const;
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop() { _target = nullptr; }
    virtual void step(float) {}
    // t runs from 0 at the start to 1 at the end of the action.
    virtual void update(float) {}
    Action* clone() const override = 0;

    Node* target() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* ownerTarget() const { return _ownerTarget; }
    int tag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    std::uint32_t flags() const { return _flags; }
    void setFlags(std::uint32_t flags) { _flags = flags; }

protected:
    Action() = default;

    Node* _ownerTarget = nullptr;
    Node* _target = nullptr;
    int _tag = kInvalidTag;
    std::uint32_t _flags = 0;
};

class FiniteTimeAction : public Action {
public:
    float duration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

protected:
    float _duration = 0.0f;
};

class ActionInterval : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    // The delta of the first step is dropped, so the first update applies t = 0. An action
    // whose duration is zero or less applies t = 1 at once and is done.
    void step(float dt) override;

    float elapsed() const { return _elapsed; }

protected:
    bool initWithDuration(float duration);

    float _elapsed = 0.0f;
    bool _firstTick = true;
    bool _done = false;
};

}  // namespace engine
