// The program's only screen: three black text buttons on white, one per import, and files
// dropped on the window imported the same way.
#pragma once

#include "engine/2d/Scene.h"

namespace engine {
class EventCustom;
}

namespace vemra::tallymark::scenes {

class ExportScene : public engine::Scene {
public:
    static ExportScene* create();

    // Replaces the process's parser registries with new ones over its names table, then
    // builds the white background and the menu of the three imports, stacked at a quarter, a
    // half and three quarters of the view's height. False only when the scene itself cannot
    // be set up.
    bool init() override;

protected:
    ExportScene() = default;

private:
    void onFilesDropped(engine::EventCustom* event);
};

}  // namespace vemra::tallymark::scenes
