// The program's answers to the run loop: the window's OpenGL context, what happens once the
// loop has started, and what happens when the window goes to the background and back.
#pragma once

#include "engine/platform/Application.h"

namespace vemra::tallymark {

class AppDelegate final : public engine::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    void configureContextAttributes() override;
    // Creates the window, fixes frame rate, design resolution and content scale and starts
    // the first scene. False when the window cannot be created.
    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;
};

}  // namespace vemra::tallymark
