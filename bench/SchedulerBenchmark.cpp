// Cost of one scheduler update as the number of per-frame callbacks and timers grows.
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/base/Scheduler.h"

namespace {

// Times Scheduler::update under three loads: callbacks run every frame, timers bound to a method,
// and a callback that adds and removes others while the update is running. Each benchmark
// registers its targets first and times only the updates. Targets are identified by address, so
// their vectors are sized once and never grow. The scheduler is released at the end of each
// function, while the targets and captured variables still exist.
class Counter : public engine::Ref {
public:
    void tick(float dt) { total += dt; }
    float total = 0.0f;
};

void everyFrameCallbacks(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    auto* scheduler = new engine::Scheduler;
    // The values are never read; each element only lends its address as a distinct key.
    std::vector<int> targets(static_cast<std::size_t>(count));
    float total = 0.0f;
    // Six of every eight indices get priority 0. Index 0 gets -1, index 8 gets -4 and index 9 gets
    // 3.
    for (int i = 0; i < count; ++i) {
        // A mix of the three lists, most at priority 0 as in a scene graph.
        const int priority = i % 8 == 0 ? -(i % 5) - 1 : i % 8 == 1 ? (i % 7) + 1 : 0;
        scheduler->scheduleEveryFrame([&total](float dt) { total += dt; },
                                      &targets[static_cast<std::size_t>(i)], priority, false);
    }
    for (auto _ : state) {
        scheduler->update(1.0f / 60.0f);
    }
    // Keeps the sum observable, so the additions in the callbacks cannot be optimised away.
    benchmark::DoNotOptimize(total);
    // Counts one item per registered callback and update, so the reported rate can be compared
    // across sizes.
    state.SetItemsProcessed(state.iterations() * count);
    scheduler->release();
}
BENCHMARK(everyFrameCallbacks)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void intervalTimers(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    auto* scheduler = new engine::Scheduler;
    std::vector<Counter> counters(static_cast<std::size_t>(count));
    for (Counter& counter : counters) {
        // Every timer has its own Counter as target, so the scheduler has to manage count separate
        // targets.
        scheduler->scheduleTimer(engine::timerMethod(&Counter::tick), &counter, 0.0f, false);
    }
    for (auto _ : state) {
        scheduler->update(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * count);
    scheduler->release();
}
BENCHMARK(intervalTimers)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void scheduleAndUnscheduleDuringUpdate(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    auto* scheduler = new engine::Scheduler;
    std::vector<int> targets(static_cast<std::size_t>(count));
    int churn = 0;
    // One callback moves every other target in and out each frame.
    scheduler->scheduleEveryFrame(
        [&](float) {
            // Only even indices are touched. None is scheduled at first, so the first update adds
            // them all, the next removes them, and so on: 50 changes per update for a count of
            // 100.
            for (int i = 0; i < count; i += 2) {
                const void* target = &targets[static_cast<std::size_t>(i)];
                if (scheduler->isScheduledEveryFrame(target)) {
                    scheduler->unscheduleEveryFrame(target);
                } else {
                    scheduler->scheduleEveryFrame([&churn](float) { ++churn; }, target, 0, false);
                }
            }
        },
        &churn, -1, false);
    for (auto _ : state) {
        scheduler->update(1.0f / 60.0f);
    }
    benchmark::DoNotOptimize(churn);
    scheduler->release();
}
BENCHMARK(scheduleAndUnscheduleDuringUpdate)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
