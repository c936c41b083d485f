/*
 * Runs per-frame callbacks and interval timers for their targets. An update walks the callbacks
 * with negative, zero and then positive priority, next the timers, and last runs the functions
 * queued for the main thread. Callbacks may schedule and unschedule during these walks, so removal
 * is split: a per-frame entry leaves its lookup map at once but stays linked until the walks are
 * over, and a timer removed during its own update is kept alive by an extra reference until that
 * update returns. The lists do not own what they link; the scheduler deletes it.
 */
#include "engine/base/Scheduler.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

constexpr std::size_t kTimersPerElementReserve = 10;

}  // namespace

void Timer::setup(float interval, std::uint32_t repeat, float delay) {
    // -1 marks a timer whose clock has not started. Raising _setups below lets an update that is
    // under way notice that its callback set the timer up again.
    _elapsed = -1.0f;
    _interval = interval;
    _delay = delay;
    _repeat = repeat;
    _useDelay = delay > 0.0f;
    _runForever = repeat == RepeatForever;
    _timesExecuted = 0;
    ++_setups;
}

// Fires once for each interval that fits in the accumulated time and keeps the rest. With delay 1,
// interval 0.5 and a dt of 1.75 on a started timer at 0, it fires with 1, leaving 0.75, then with
// 0.5, leaving 0.25.
void Timer::update(float dt) {
    // The first update just starts the clock; its dt is not counted, since it may cover time
    // before the timer was scheduled.
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    // Handed to firingInterruptedUpdate after each callback. When that returns true, the update
    // ends without touching the timer's fields again.
    const std::uint32_t setups = _setups;
    _elapsed += dt;
    if (_useDelay) {
        if (_elapsed < _delay) {
            return;
        }
        ++_timesExecuted;
        trigger(_delay);
        if (firingInterruptedUpdate(setups)) {
            return;
        }
        _elapsed -= _delay;
        _useDelay = false;
        if (isExhausted()) {
            cancel();
            return;
        }
        // The delay used up all the time there was; a zero-interval timer would otherwise
        // fire a second time in this frame with a step of 0.
        if (_elapsed <= 0.0f) {
            return;
        }
    }

    // With an interval of 0 the step is all the accumulated time, so the loop fires once per
    // update and leaves 0.
    const float step = _interval > 0.0f ? _interval : _elapsed;
    while (_elapsed >= step && !_aborted) {
        ++_timesExecuted;
        trigger(step);
        if (firingInterruptedUpdate(setups)) {
            return;
        }
        const float before = _elapsed;
        _elapsed -= step;
        if (isExhausted()) {
            cancel();
            break;
        }
        // A step too small to change the accumulated time would never end the catch-up.
        if (_elapsed <= 0.0f || _elapsed == before) {
            break;
        }
    }
}

double Timer::secondsUntilDue() const {
    if (_aborted || isExhausted()) {
        return kNoFrameDue;
    }
    if (_elapsed == -1.0f) {
        return 0.0;
    }
    const float next = _useDelay ? _delay : _interval;
    return std::max(0.0, static_cast<double>(next) - static_cast<double>(_elapsed));
}

void TimerTargetSelector::trigger(float dt) {
    if (_target != nullptr && _method != nullptr) {
        (_target->*_method)(dt);
    }
}

void TimerTargetSelector::cancel() { _scheduler.unscheduleTimer(this, _target); }

struct Scheduler::UpdateEntry : IntrusiveListLinks<UpdateEntry> {
    UpdateEntry(UpdateCallback entryCallback, const void* entryTarget, int entryPriority, bool entryPaused)
        : callback(std::move(entryCallback)),
          target(entryTarget),
          priority(entryPriority),
          paused(entryPaused) {}

    UpdateCallback callback;
    const void* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool markedForDeletion = false;
    // Registered while the lists were being walked: first runs in the next update, so that
    // a target moved to a later priority is not called twice in one frame.
    bool addedDuringUpdate = false;
};

// The timers of one target. The walk's position is kept here, not in a local, so that
// removeTimerAt can correct it; it is signed because removing index 0 during its own turn moves it
// to -1 before the loop increments it.
struct Scheduler::TimerElement : IntrusiveListLinks<TimerElement> {
    const void* target = nullptr;
    RefVector<Timer> timers;
    std::ptrdiff_t timerIndex = 0;
    Timer* currentTimer = nullptr;
    bool paused = false;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    unscheduleAll();
    // Entries unscheduled from inside an update that never finished are still waiting.
    for (UpdateEntry* entry : _entriesToDelete) {
        delete entry;
    }
}

void Scheduler::scheduleEveryFrame(UpdateCallback callback, const void* target, int priority, bool paused) {
    // A target has one per-frame registration at a time. Asking again with the same priority
    // leaves it as it is, including its callback and paused flag; another priority replaces it.
    if (const auto found = _updatesByTarget.find(target); found != _updatesByTarget.end()) {
        if (found->second.entry->priority == priority) {
            return;
        }
        unscheduleEveryFrame(target);
    }

    auto* entry = new UpdateEntry(std::move(callback), target, priority, paused);
    if (_updateListsLocked) {
        entry->addedDuringUpdate = true;
        _entriesAddedDuringUpdate.push_back(entry);
    }

    UpdateList* list = &_zeroList;
    UpdateEntry* before = nullptr;
    // The signed lists ascend by priority, and equals keep their order of arrival: adding -2 to
    // -5, -2, -1 passes -5 and -2 and links in front of -1. For priority 0 the position stays
    // null, which means the back.
    if (priority != 0) {
        list = priority < 0 ? &_negativeList : &_positiveList;
        before = list->front();
        while (before != nullptr && before->priority <= priority) {
            before = before->next();
        }
    }
    list->insertBefore(entry, before);
    _updatesByTarget.emplace(target, Registration{list, entry});
}

void Scheduler::unscheduleEveryFrame(const void* target) {
    const auto found = _updatesByTarget.find(target);
    if (found == _updatesByTarget.end()) {
        return;
    }
    // Copied because the erase invalidates the iterator. The map lets go at once even during a
    // walk, so the target counts as unscheduled and can be scheduled anew straight away.
    const Registration registration = found->second;
    _updatesByTarget.erase(found);
    if (_updateListsLocked) {
        // The walk may hold this entry or its neighbours: it stays linked, skipped, until
        // the walk is over.
        registration.entry->markedForDeletion = true;
        _entriesToDelete.push_back(registration.entry);
        return;
    }
    registration.list->remove(registration.entry);
    delete registration.entry;
}

Scheduler::TimerElement* Scheduler::findTimerElement(const void* target) const {
    const auto found = _timersByTarget.find(target);
    return found != _timersByTarget.end() ? found->second : nullptr;
}

void Scheduler::appendTimerElement(TimerElement* element) {
    _timerElements.pushBack(element);
    _timersByTarget.emplace(element->target, element);
}

void Scheduler::removeTimerElement(TimerElement* element) {
    _timerElements.remove(element);
    _timersByTarget.erase(element->target);
    delete element;
}

void Scheduler::scheduleTimer(TimerMethod method, Ref* target, float interval, std::uint32_t repeat,
                              float delay, bool paused) {
    TimerElement* element = findTimerElement(target);
    if (element == nullptr) {
        element = new TimerElement;
        element->target = target;
        element->paused = paused;
        element->timers.reserve(kTimersPerElementReserve);
        appendTimerElement(element);
    }

    for (Timer* timer : element->timers) {
        auto* selector = static_cast<TimerTargetSelector*>(timer);
        // A live timer for the same method is set up afresh instead of being doubled; an exhausted
        // one is passed over, and a new timer is added.
        if (selector->method() == method && !selector->isExhausted()) {
            selector->setup(interval, repeat, delay);
            return;
        }
    }

    auto* timer = new TimerTargetSelector(*this, target, method);
    timer->setup(interval, repeat, delay);
    element->timers.pushBack(timer);
    timer->release();
}

void Scheduler::scheduleTimer(TimerMethod method, Ref* target, float interval, bool paused) {
    scheduleTimer(method, target, interval, RepeatForever, 0.0f, paused);
}

void Scheduler::removeTimerAt(TimerElement& element, std::size_t index) {
    Timer* timer = element.timers[index];
    if (timer == element.currentTimer && !timer->isAborted()) {
        // The running update still uses the timer; it drops this reference when done.
        timer->retain();
        timer->setAborted();
    }
    element.timers.erase(index);
    // Steps the walk back when the removed timer was at or before its position, so that the next
    // increment lands on the timer that moved up. At position 2, removing index 0 gives 1, and the
    // increment reaches what had been index 3.
    if (element.timerIndex >= static_cast<std::ptrdiff_t>(index)) {
        --element.timerIndex;
    }
    forgetTimerElementIfEmpty(element);
}

void Scheduler::forgetTimerElementIfEmpty(TimerElement& element) {
    if (!element.timers.empty()) {
        return;
    }
    // runTimers still has to read this element's next link, so it gets the flag and does the
    // deletion itself.
    if (&element == _currentTimerElement) {
        _currentElementSalvaged = true;
    } else {
        removeTimerElement(&element);
    }
}

void Scheduler::unscheduleTimer(TimerMethod method, Ref* target) {
    if (method == nullptr || target == nullptr) {
        return;
    }
    TimerElement* element = findTimerElement(target);
    if (element == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < element->timers.size(); ++i) {
        if (static_cast<TimerTargetSelector*>(element->timers[i])->method() == method) {
            removeTimerAt(*element, i);
            return;
        }
    }
}

void Scheduler::unscheduleTimer(Timer* timer, Ref* target) {
    TimerElement* element = findTimerElement(target);
    if (element == nullptr) {
        return;
    }
    const std::size_t index = element->timers.indexOf(timer);
    if (index < element->timers.size()) {
        removeTimerAt(*element, index);
    }
}

void Scheduler::unscheduleAllFor(const void* target) {
    if (target == nullptr) {
        return;
    }
    if (TimerElement* element = findTimerElement(target)) {
        Timer* current = element->currentTimer;
        // The extra reference is taken once: runTimerElement releases a single one, and a current
        // timer that is already aborted has had its own.
        if (current != nullptr && element->timers.contains(current) && !current->isAborted()) {
            current->retain();
            current->setAborted();
        }
        element->timers.clear();
        forgetTimerElementIfEmpty(*element);
    }
    unscheduleEveryFrame(target);
}

void Scheduler::unscheduleAll() {
    for (TimerElement* element = _timerElements.front(); element != nullptr;) {
        TimerElement* next = element->next();
        unscheduleAllFor(element->target);
        element = next;
    }
    for (const UpdateList* list : {&_negativeList, &_zeroList, &_positiveList}) {
        for (UpdateEntry* entry = list->front(); entry != nullptr;) {
            UpdateEntry* next = entry->next();
            if (!entry->markedForDeletion) {
                unscheduleEveryFrame(entry->target);
            }
            entry = next;
        }
    }
}

void Scheduler::pauseTarget(const void* target) {
    if (TimerElement* element = findTimerElement(target)) {
        element->paused = true;
    }
    if (const auto found = _updatesByTarget.find(target); found != _updatesByTarget.end()) {
        found->second.entry->paused = true;
    }
}

void Scheduler::resumeTarget(const void* target) {
    if (TimerElement* element = findTimerElement(target)) {
        element->paused = false;
    }
    if (const auto found = _updatesByTarget.find(target); found != _updatesByTarget.end()) {
        found->second.entry->paused = false;
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    if (const TimerElement* element = findTimerElement(target)) {
        return element->paused;
    }
    if (const auto found = _updatesByTarget.find(target); found != _updatesByTarget.end()) {
        return found->second.entry->paused;
    }
    return false;
}

bool Scheduler::isScheduledEveryFrame(const void* target) const { return _updatesByTarget.contains(target); }

bool Scheduler::isScheduled(TimerMethod method, const Ref* target) const {
    const TimerElement* element = findTimerElement(target);
    if (element == nullptr) {
        return false;
    }
    for (const Timer* timer : element->timers) {
        if (static_cast<const TimerTargetSelector*>(timer)->method() == method) {
            return true;
        }
    }
    return false;
}

void Scheduler::update(float dt) { update(dt, dt); }

void Scheduler::update(float dt, float timerDt) {
    // Stays set through the timer walk as well, so per-frame entries that a timer adds or removes
    // are also left to finishUpdateLists().
    _updateListsLocked = true;
    if (_timeScale != 1.0f) {
        dt *= _timeScale;
        timerDt *= _timeScale;
    }

    runUpdateList(_negativeList, dt);
    runUpdateList(_zeroList, dt);
    runUpdateList(_positiveList, dt);
    runTimers(timerDt);
    finishUpdateLists();

    // Both are reset before the queued functions run, so that what those unschedule is deleted at
    // once rather than left for a walk that is over.
    _updateListsLocked = false;
    _currentTimerElement = nullptr;
    _mainThreadQueue.runQueued();
}

double Scheduler::secondsUntilFrameDue() const {
    for (const auto& [target, registration] : _updatesByTarget) {
        if (!registration.entry->paused && !_answeringForThemselves.contains(target)) {
            return 0.0;
        }
    }
    if (_timeScale <= 0.0f) {
        return kNoFrameDue;
    }
    double soonest = kNoFrameDue;
    for (const TimerElement* element = _timerElements.front(); element != nullptr;
         element = element->next()) {
        if (element->paused) {
            continue;
        }
        for (const Timer* timer : element->timers) {
            soonest = std::min(soonest, timer->secondsUntilDue());
        }
    }
    // Timers count scaled time: 0.5 left at scale 2 is 0.25 seconds of frame time. Infinity stays
    // infinity.
    return soonest / static_cast<double>(_timeScale);
}

void Scheduler::runUpdateList(const UpdateList& list, float dt) {
    for (UpdateEntry* entry = list.front(); entry != nullptr;) {
        // Entries stay linked until the walk is over, so the next one is still valid after
        // the callback, whatever it unscheduled.
        UpdateEntry* next = entry->next();
        if (!entry->paused && !entry->markedForDeletion && !entry->addedDuringUpdate) {
            entry->callback(dt);
        }
        entry = next;
    }
}

void Scheduler::runTimers(float dt) {
    for (TimerElement* element = _timerElements.front(); element != nullptr;) {
        _currentTimerElement = element;
        _currentElementSalvaged = false;
        if (!element->paused) {
            runTimerElement(*element, dt);
        }
        // Read after the run, because callbacks may have removed the following element or appended
        // one. An appended element is reached in this same walk, where its new timers just start
        // their clocks.
        TimerElement* next = element->next();
        // A callback may have scheduled a timer again after emptying the element, so the flag
        // alone does not justify the deletion.
        if (_currentElementSalvaged && element->timers.empty()) {
            removeTimerElement(element);
        }
        element = next;
    }
}

void Scheduler::runTimerElement(TimerElement& element, float dt) {
    for (element.timerIndex = 0; element.timerIndex < static_cast<std::ptrdiff_t>(element.timers.size());
         ++element.timerIndex) {
        Timer* timer = element.timers[static_cast<std::size_t>(element.timerIndex)];
        element.currentTimer = timer;
        timer->update(dt);
        element.currentTimer = nullptr;
        if (timer->isAborted()) {
            timer->release();
        }
    }
}

void Scheduler::finishUpdateLists() {
    // Comes before the deletions: an entry both added and unscheduled in this update is in both
    // vectors, and its flag must not be written after it is freed.
    for (UpdateEntry* entry : _entriesAddedDuringUpdate) {
        entry->addedDuringUpdate = false;
    }
    _entriesAddedDuringUpdate.clear();

    std::vector<UpdateEntry*> toDelete;
    // Deleting an entry destroys its callback with all it captured. A destructor there that
    // unschedules another target then adds to the emptied member, not to the vector being walked.
    toDelete.swap(_entriesToDelete);
    for (UpdateEntry* entry : toDelete) {
        // The same rule by sign as in scheduleEveryFrame(); the two must agree, or the entry would
        // be removed from a list it is not in.
        UpdateList& list = entry->priority == 0  ? _zeroList
                           : entry->priority < 0 ? _negativeList
                                                 : _positiveList;
        list.remove(entry);
        delete entry;
    }
}

}  // namespace engine
