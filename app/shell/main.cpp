#include "app/shell/AppDelegate.h"

#if defined(_WIN32)
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    vemra::tallymark::AppDelegate app;
    return engine::Application::instance()->run();
}
#else
int main() {
    vemra::tallymark::AppDelegate app;
    return engine::Application::instance()->run();
}
#endif
