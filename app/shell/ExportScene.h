// The program's only screen: three black text buttons on white, one per import.
#pragma once

#include "engine/2d/Scene.h"

namespace vemra::tallymark::scenes {

class ExportScene : public engine::Scene {
public:
    static ExportScene* create();

    // The white background and the menu of the three imports, stacked at a quarter, a half
    // and three quarters of the view's height.
    bool init() override;

protected:
    ExportScene() = default;
};

}  // namespace vemra::tallymark::scenes
