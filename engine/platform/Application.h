// The engine's application object: the program's main loop and the answers about the user's
// environment. There is one per process; the program's delegate derives from it.
#pragma once

#include <string>

#include "engine/platform/ApplicationClock.h"
#include "engine/platform/ApplicationLoop.h"
#include "engine/platform/ApplicationProtocol.h"

namespace engine {

class Application : public ApplicationProtocol {
public:
    ~Application() override;

    // The registered application, or null when none exists.
    static Application* instance();

    // Launches the delegate and runs frames until the window closes. Returns 0 after a normal
    // end and 1 when launching failed or left the director without a window.
    int run();

    void setFrameInterval(float seconds) override;
    Language currentLanguage() override;
    const char* currentLanguageCode() override;
    Platform targetPlatform() override;
    std::string version() override;
    bool openUrl(const std::string& url) override;

protected:
    // Registers this object as the process-wide application.
    explicit Application(const MonotonicClock& clock = systemClock(), Sleeper& sleeper = systemSleeper());

private:
    FramePacer _pacer;
#if defined(_WIN32)
    void* _moduleHandle = nullptr;
#endif
};

}  // namespace engine
