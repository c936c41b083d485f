/*
 * Checks how an application starts, registers itself as the current instance and answers questions
 * about language, platform, version and URLs. A scripted subclass stands in for the real launch
 * and records the order of calls; it never creates a window, so both calls of run() end with 1.
 * The fixture captures the log for comparison and clears the director and the autorelease pool
 * after each test, so no state reaches the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/testing/LogCapture.h"

namespace {

// Answers launch() as told and records the order of the calls the run loop makes.
class ScriptedApplication final : public engine::Application {
public:
    explicit ScriptedApplication(bool launchResult) : _launchResult(launchResult) {}
    void configureContextAttributes() override { calls.push_back("configure context"); }
    bool launch() override {
        calls.push_back("launch");
        return _launchResult;
    }
    void enterBackground() override {}
    void enterForeground() override {}

    std::vector<std::string> calls;

private:
    bool _launchResult;
};

class ApplicationTest : public ::testing::Test {
protected:
    // The pool is drained after the director is destroyed, so objects autoreleased during that
    // destruction are released here too.
    void TearDown() override {
        engine::Director::destroyInstance();
        engine::AutoreleasePoolStack::instance().currentPool()->drain();
    }

    engine::testing::LogCapture logCapture;
};

TEST_F(ApplicationTest, FailedLaunchEndsTheRunWithOneAfterConfiguringTheContext) {
    ScriptedApplication app(false);
    EXPECT_EQ(app.run(), 1);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"configure context", "launch"}));
    // A launch that reports failure ends the run without a message; only the missing window in the
    // next test is logged.
    EXPECT_EQ(logCapture.text(), "");
}

TEST_F(ApplicationTest, LaunchThatLeavesNoWindowEndsTheRunWithOneInsteadOfUsingIt) {
    ScriptedApplication app(true);
    EXPECT_EQ(app.run(), 1);
    EXPECT_EQ(logCapture.text(), "Application::run: launch left the director without a window\n");
}

TEST_F(ApplicationTest, OnlyOneApplicationIsRegisteredAndOnlyWhileItLives) {
    EXPECT_EQ(engine::Application::instance(), nullptr);
    {
        // The inner block ends the object's life before the last check, which shows that
        // destruction clears the registration.
        ScriptedApplication app(false);
        EXPECT_EQ(engine::Application::instance(), &app);
    }
    EXPECT_EQ(engine::Application::instance(), nullptr);
}

#if defined(_WIN32)
// The test runs with LC_ALL=uk_UA.UTF-8, which Wine turns into the user's locale; the version
// comes from the executable's version resource.
TEST_F(ApplicationTest, EnvironmentAnswersOnWindows) {
    ScriptedApplication app(false);
    EXPECT_EQ(app.currentLanguage(), engine::Language::Ukrainian);
    EXPECT_STREQ(app.currentLanguageCode(), "uk");
    EXPECT_EQ(app.targetPlatform(), engine::Platform::Windows);
    EXPECT_EQ(app.version(), POINTBRIDGE_VERSION);
}
#else
TEST_F(ApplicationTest, EnvironmentAnswersOnLinux) {
    ScriptedApplication app(false);
    const char* oldLocale = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the string; afterwards `oldLocale` is only compared
    // with null, to tell an unset variable from an empty one.
    const std::string savedLocale = oldLocale != nullptr ? oldLocale : "";
    setenv("LC_ALL", "uk_UA.UTF-8", 1);
    // EXPECT checks let the test continue after a mismatch, so the old locale is still put back
    // below.
    EXPECT_EQ(app.currentLanguage(), engine::Language::Ukrainian);
    EXPECT_STREQ(app.currentLanguageCode(), "uk");
    if (oldLocale != nullptr) {
        setenv("LC_ALL", savedLocale.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    EXPECT_EQ(app.targetPlatform(), engine::Platform::Linux);
    EXPECT_EQ(app.version(), POINTBRIDGE_VERSION);
}
#endif

TEST_F(ApplicationTest, UrlWithoutAHandlerIsNotOpenedAndTheReasonIsLogged) {
    ScriptedApplication app(false);
    // Shell syntax in a URL stays text: nothing is run, the scheme simply has no handler.
    const std::string url = "pointbridge-no-such-scheme://x; touch /tmp/pointbridge-never-created";
    EXPECT_FALSE(app.openUrl(url));
    // rfind with position 0 matches only at the start of the text. The reason that follows is left
    // open and printed if the check fails.
    EXPECT_EQ(logCapture.text().rfind("Application::openUrl: cannot open '" + url + "': ", 0), 0u)
        << logCapture.text();
    // A shell would have run the part after the semicolon and created this file.
    EXPECT_FALSE(std::filesystem::exists("/tmp/pointbridge-never-created"));
}

}  // namespace
