// Test doubles that let a director run whole frames without an OpenGL context: a clock the
// test moves by hand, and a renderer and a view that write every call into a trace.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/platform/ApplicationClock.h"
#include "engine/platform/GLView.h"

namespace engine::testing {

using Trace = std::vector<std::string>;

class FakeClock final : public MonotonicClock {
public:
    std::int64_t ticks() const override { return _nanoseconds; }
    std::int64_t ticksPerSecond() const override { return 1'000'000'000; }
    void advanceMicroseconds(std::int64_t microseconds) { _nanoseconds += microseconds * 1000; }
    void advanceNanoseconds(std::int64_t nanoseconds) { _nanoseconds += nanoseconds; }

private:
    std::int64_t _nanoseconds = 5'000'000'000;
};

class RecordingGraphics final : public DirectorGraphics {
public:
    explicit RecordingGraphics(Trace& trace) : _trace(trace) {}
    Renderer* renderer() override { return nullptr; }
    void gatherGpuInfo() override { _trace.push_back("gather gpu info"); }
    void prepareDepthState() override { _trace.push_back("depth test off, less-equal"); }
    void initRenderer() override { _trace.push_back("init renderer"); }
    void beginFrame() override { _trace.push_back("begin frame"); }
    void clear(const ColorRGBAF& color, float depth, unsigned stencil, float globalOrder) override {
        _trace.push_back("clear " + std::to_string(color.a) + " " + std::to_string(depth) + " " +
                         std::to_string(stencil) + " " + std::to_string(static_cast<int>(globalOrder)));
    }
    void clearDrawStats() override { _trace.push_back("clear draw stats"); }
    void render() override { _trace.push_back("render"); }
    void endFrame() override { _trace.push_back("end frame"); }
    void purgeProgramCache() override { _trace.push_back("purge program cache"); }

private:
    Trace& _trace;
};

class FakeView final : public GLView {
public:
    FakeView(Trace& trace, bool& destroyed, float width = 900.0f, float height = 480.0f)
        : _trace(trace), _destroyed(destroyed) {
        setFrameSize(width, height);
    }
    ~FakeView() override { _destroyed = true; }
    void shutDown() override {
        _trace.push_back("view shut down");
        release();
    }
    bool isContextReady() override { return true; }
    void swapBuffers() override { _trace.push_back("swap buffers"); }
    void setTextInputActive(bool) override {}
    void pollEvents() override {
        _trace.push_back("poll events");
        if (onPoll) {
            onPoll();
        }
    }
    // A test that rests the loop says what a wait does; without one a wait is a test failure,
    // since a real window would wait there for nobody.
    void waitEvents(double timeoutSeconds) override {
        if (onWait) {
            onWait(timeoutSeconds);
        } else {
            ADD_FAILURE() << "the loop waited for window events";
        }
    }
    void wakeUp() override {
        if (onWakeUp) {
            onWakeUp();
        }
    }
    void* nativeWindow() override { return nullptr; }

    std::function<void()> onPoll;
    std::function<void(double)> onWait;
    // Called from whichever thread posted main-thread work.
    std::function<void()> onWakeUp;

private:
    Trace& _trace;
    bool& _destroyed;
};

}  // namespace engine::testing
