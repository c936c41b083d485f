// The program's answers to the run loop: the window's OpenGL context, what happens once the
// loop has started, and what happens when the window goes to the background and back.
#pragma once

#include <functional>
#include <utility>

#include "engine/platform/Application.h"

namespace engine {
class Scene;
}

namespace vemra::tallymark {

class AppDelegate final : public engine::Application {
public:
    using SceneFactory = std::function<engine::Scene*()>;

    // The program's first scene is the export screen.
    AppDelegate() = default;
    // Starts with the scene the factory makes instead, for runs without GPU textures.
    explicit AppDelegate(SceneFactory makeFirstScene) : _makeFirstScene(std::move(makeFirstScene)) {}
    ~AppDelegate() override;

    void configureContextAttributes() override;
    // Creates the window, fixes frame rate, design resolution and content scale and starts
    // the first scene. False when the window cannot be created.
    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;

private:
    SceneFactory _makeFirstScene;
};

}  // namespace vemra::tallymark
