#include "app/shell/AppDelegate.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace {

// The log a user can open: in the per-user folder, where no console or debugger is needed.
void startProgramLogFile() {
    engine::startLogFile(engine::FileUtils::instance()->writableDirectory() + "pointbridge.log");
}

}  // namespace

#if defined(_WIN32)
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    startProgramLogFile();
    vemra::tallymark::AppDelegate app;
    return engine::Application::instance()->run();
}
#else
int main() {
    startProgramLogFile();
    vemra::tallymark::AppDelegate app;
    return engine::Application::instance()->run();
}
#endif
