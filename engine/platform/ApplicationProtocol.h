// The questions the run loop asks the program, and the ones the program asks about the
// user's environment. The program's delegate answers the first kind, `Application` the rest.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

enum class Language : std::int32_t {
    English = 0,
    Chinese = 1,
    French = 2,
    Italian = 3,
    German = 4,
    Spanish = 5,
    Dutch = 6,
    Russian = 7,
    Korean = 8,
    Japanese = 9,
    Hungarian = 10,
    Portuguese = 11,
    Arabic = 12,
    Norwegian = 13,
    Polish = 14,
    Turkish = 15,
    Ukrainian = 16,
    Romanian = 17,
    Bulgarian = 18,
    Belarusian = 19,
};

enum class Platform : std::int32_t {
    Windows = 0,
    Linux = 1,
};

class ApplicationProtocol {
public:
    virtual ~ApplicationProtocol() = default;

    // Called once after the context attributes are set; false ends the run at once.
    virtual bool launch() = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    virtual void setFrameInterval(float seconds) = 0;
    // Sets the OpenGL context attributes of the window launch() creates.
    virtual void configureContextAttributes() {}
    virtual Language currentLanguage() = 0;
    virtual const char* currentLanguageCode() = 0;
    virtual Platform targetPlatform() = 0;
    virtual std::string version() = 0;
    virtual bool openUrl(const std::string& url) = 0;

protected:
    ApplicationProtocol() = default;
    ApplicationProtocol(const ApplicationProtocol&) = delete;
    ApplicationProtocol& operator=(const ApplicationProtocol&) = delete;
};

}  // namespace engine
