// Drives the engine's time-based work once per frame: per-frame callbacks ordered by
// priority, interval timers, and functions handed in by other threads to run on the main
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/FrameDemand.h"
#include "engine/base/IntrusiveList.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"

namespace engine {

class Scheduler;

// A member function of a timer's target, taking the time since its last firing.
using TimerMethod = void (Ref::*)(float);

template <typename T>
TimerMethod timerMethod(void (T::*method)(float)) {
    return static_cast<TimerMethod>(method);
}

// repeat value of a timer that never runs out. One below the largest value, so that
// repeat + 1, the number of firings, cannot wrap round to 0.
inline constexpr std::uint32_t RepeatForever = 0xFFFFFFFEu;

// Counts time and fires after a delay, then at an interval. A timer with repeat n fires
// n + 1 times; one running forever never runs out.
class Timer : public Ref {
public:
    ~Timer() override = default;
    virtual void trigger(float dt) = 0;
    // Takes the timer off its scheduler once it has run out.
    virtual void cancel() = 0;

    void setup(float interval, std::uint32_t repeat, float delay);
    void update(float dt);
    bool isExhausted() const { return !_runForever && _timesExecuted > _repeat; }
    // Timer time until the next firing; 0 for a timer whose clock has not started yet, since
    // only an update starts it.
    double secondsUntilDue() const;

    float interval() const { return _interval; }
    bool isAborted() const { return _aborted; }
    void setAborted() { _aborted = true; }

protected:
    explicit Timer(Scheduler& scheduler) : _scheduler(scheduler) {}

    Scheduler& _scheduler;

private:
    // Ends the current update when the firing it just made reset or removed the timer.
    bool firingInterruptedUpdate(std::uint32_t setupsBefore) const {
        return _aborted || _setups != setupsBefore;
    }

    // -1 until the first update after setup, which only starts the count: a timer never
    // fires in the update that scheduled it.
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    std::uint32_t _timesExecuted = 0;
    std::uint32_t _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
    bool _aborted = false;
    std::uint32_t _setups = 0;
};

// Calls a method of its target. The target is not retained: it must unschedule its timers
// before it goes (nodes do so in cleanup and in their destructor).
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector(Scheduler& scheduler, Ref* timerTarget, TimerMethod targetMethod)
        : Timer(scheduler), _target(timerTarget), _method(targetMethod) {}

    void trigger(float dt) override;
    void cancel() override;

    Ref* target() const { return _target; }
    TimerMethod method() const { return _method; }

private:
    Ref* _target;
    TimerMethod _method;
};

// Everything but runOnMainThread belongs to the main thread. Work may be scheduled and
// unscheduled from inside any callback the scheduler runs: what is removed is not called
// again and not freed while it runs, a per-frame callback added during an update is first
// called in the next one, and a new timer never fires in the update that added it.
// Targets are keys only; pass the same pointer (type) each time for one target.
class Scheduler : public Ref, public FrameDemandSource {
public:
    using UpdateCallback = std::function<void(float)>;
    using MainThreadFunction = std::function<void()>;

    Scheduler();
    ~Scheduler() override;

    // Once per frame: per-frame callbacks (negative, zero, then positive priorities), timers
    // (targets in the order they were first scheduled), then the main-thread queue.
    void update(float dt);
    // The same with a separate delta for the timers: after the loop rested, callbacks get one
    // frame interval while timers count the real time, so that they fire at their deadlines.
    void update(float dt, float timerDt);

    // A frame is due while a per-frame callback runs unpaused, or when the next timer comes
    // due (scaled by the time scale, counted from the last update).
    double secondsUntilFrameDue() const override;
    // The target's per-frame callback does not by itself ask for frames: the target answers
    // for itself (the action manager runs every frame but needs frames only for its actions).
    void excludeFromFrameDemand(const void* target) { _answeringForThemselves.insert(target); }

    // One callback per target; lower priorities run first, equal priorities in registration
    // order. Registering again with the same priority changes nothing.
    void scheduleEveryFrame(UpdateCallback callback, const void* target, int priority, bool paused);
    void unscheduleEveryFrame(const void* target);

    // A timer for a method that is already scheduled and not run out is set up anew.
    void scheduleTimer(TimerMethod method, Ref* target, float interval, std::uint32_t repeat, float delay,
                       bool paused);
    void scheduleTimer(TimerMethod method, Ref* target, float interval, bool paused);
    void unscheduleTimer(TimerMethod method, Ref* target);
    // Removes this very timer; a timer's cancel() uses it.
    void unscheduleTimer(Timer* timer, Ref* target);

    void unscheduleAllFor(const void* target);
    void unscheduleAll();

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    bool isScheduledEveryFrame(const void* target) const;
    bool isScheduled(TimerMethod method, const Ref* target) const;

    // Safe from any thread. The function runs on the main thread during the next update,
    // after the callbacks and timers; functions queued while the queue runs wait for the
    // update after.
    void runOnMainThread(MainThreadFunction function) { _mainThreadQueue.post(std::move(function)); }
    MainThreadQueue& mainThreadQueue() { return _mainThreadQueue; }

    void setTimeScale(float scale) { _timeScale = scale; }
    float timeScale() const { return _timeScale; }

private:
    struct UpdateEntry;
    struct TimerElement;
    using UpdateList = IntrusiveList<UpdateEntry>;

    struct Registration {
        UpdateList* list;
        UpdateEntry* entry;
    };

    void runUpdateList(const UpdateList& list, float dt);
    void runTimers(float dt);
    void runTimerElement(TimerElement& element, float dt);
    void finishUpdateLists();

    TimerElement* findTimerElement(const void* target) const;
    void appendTimerElement(TimerElement* element);
    void removeTimerElement(TimerElement* element);
    void removeTimerAt(TimerElement& element, std::size_t index);
    void forgetTimerElementIfEmpty(TimerElement& element);

    float _timeScale = 1.0f;
    UpdateList _negativeList;
    UpdateList _zeroList;
    UpdateList _positiveList;
    std::unordered_map<const void*, Registration> _updatesByTarget;
    std::vector<UpdateEntry*> _entriesToDelete;
    std::vector<UpdateEntry*> _entriesAddedDuringUpdate;

    std::unordered_map<const void*, TimerElement*> _timersByTarget;
    IntrusiveList<TimerElement> _timerElements;
    TimerElement* _currentTimerElement = nullptr;
    bool _currentElementSalvaged = false;
    bool _updateListsLocked = false;

    std::unordered_set<const void*> _answeringForThemselves;
    MainThreadQueue _mainThreadQueue;
};

}  // namespace engine
