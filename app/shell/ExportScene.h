// The program's one screen: three buttons that import a names table, a loot history and a
// points history, and files dropped on the window imported the same way.
#pragma once

#include "engine/2d/Scene.h"

namespace engine {
class EventCustom;
}

namespace vemra::tallymark::scenes {

class ExportScene : public engine::Scene {
public:
    static ExportScene* create();

    // Replaces the process's parser registries with new ones over its names table and builds
    // the screen. False only when the scene itself cannot be set up.
    bool init() override;

protected:
    ExportScene() = default;

private:
    void onFilesDropped(engine::EventCustom* event);
};

}  // namespace vemra::tallymark::scenes
