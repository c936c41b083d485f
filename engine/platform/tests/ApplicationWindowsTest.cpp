// The run loop's Windows services against the real system calls: the startup registry value,
// the timer period, the performance counter with sleeping, and the module handle.
#include <windows.h>

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/ApplicationClock.h"
#include "engine/platform/windows/ApplicationWindows.h"

namespace {

const wchar_t kStartupKey[] = L"Software\\Imagination Technologies\\PVRVFRame\\STARTUP\\";

// The startup key of the current user, opened for the test and closed with it.
class StartupKey {
public:
    // RegCreateKeyExW opens the key or creates it if it is missing. On failure `_key` stays null,
    // which opened() reports and the destructor allows for.
    StartupKey() {
        RegCreateKeyExW(HKEY_CURRENT_USER, kStartupKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &_key, nullptr);
    }
    ~StartupKey() {
        if (_key != nullptr) {
            RegCloseKey(_key);
        }
    }
    // A copy would close the same handle a second time.
    StartupKey(const StartupKey&) = delete;
    StartupKey& operator=(const StartupKey&) = delete;

    bool opened() const { return _key != nullptr; }
    // The result is ignored because a value that is already missing is the state wanted.
    void remove() const { RegDeleteValueW(_key, L"hide_gui"); }
    void set(const std::wstring& text) const {
        // The size is in bytes and includes the terminating null: "YES" takes 4 characters of 2
        // bytes, 8 in all.
        RegSetValueExW(_key, L"hide_gui", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    // The stored text, or "(missing)".
    std::wstring read() const {
        wchar_t buffer[64] = {};
        // Holds back one character of the zeroed buffer, so the text stays terminated even if the
        // stored value has no null of its own.
        DWORD size = sizeof(buffer) - sizeof(wchar_t);
        DWORD type = 0;
        if (RegQueryValueExW(_key, L"hide_gui", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS) {
            // Reached for every query error, so a value too long for the buffer reads as missing
            // too.
            return L"(missing)";
        }
        return type == REG_SZ ? std::wstring(buffer) : L"(not text)";
    }

private:
    HKEY _key = nullptr;
};

TEST(ApplicationWindowsTest, StartupMarksHideGuiYesUnlessItAlreadySaysSo) {
    StartupKey key;
    ASSERT_TRUE(key.opened());
    struct Case {
        const char* name;
        const wchar_t* before;
    };
    // A null `before` deletes the value first. The lower-case row shows that "yes" is not left as
    // it is: the stored text must be exactly "YES". The value stays in the user's registry after
    // the test.
    const Case cases[] = {{"missing", nullptr}, {"no", L"NO"}, {"yes", L"YES"}, {"lower case", L"yes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before == nullptr) {
            key.remove();
        } else {
            key.set(c.before);
        }
        engine::detail::markStartupInRegistry();
        EXPECT_EQ(key.read(), L"YES");
    }
}

TEST(ApplicationWindowsTest, TimerPeriodIsTheFinestTheDeviceOffersAndAtLeastOneMillisecond) {
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof(caps)), static_cast<MMRESULT>(TIMERR_NOERROR));
    const unsigned period = engine::detail::beginFinestTimerPeriod();
    EXPECT_GE(period, 1u);
    EXPECT_GE(period, caps.wPeriodMin);
    EXPECT_LE(period, caps.wPeriodMax);
    // Windows requires each timer period request to be ended with the same value, so this must
    // follow even when a check above fails, which EXPECT allows.
    engine::detail::endTimerPeriod(period);
}

TEST(ApplicationWindowsTest, SystemClockIsThePerformanceCounterAndSleepingAdvancesIt) {
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    const engine::MonotonicClock& clock = engine::systemClock();
    // Equal frequencies let the clock's ticks be compared with raw counter values below.
    EXPECT_EQ(clock.ticksPerSecond(), frequency.QuadPart);

    LARGE_INTEGER before{};
    // The two direct counter readings enclose the clock's own, so `start` and `end` must fall
    // between them if both come from the same counter.
    QueryPerformanceCounter(&before);
    const std::int64_t start = clock.ticks();
    engine::systemSleeper().sleepMilliseconds(20);
    const std::int64_t end = clock.ticks();
    LARGE_INTEGER after{};
    QueryPerformanceCounter(&after);
    EXPECT_GE(start, before.QuadPart);
    EXPECT_LE(end, after.QuadPart);
    // Sleeping never returns before its time has passed, so the counter moved at least that far.
    EXPECT_GE(engine::MonotonicClock::nanosecondsFromTicks(end - start, clock.ticksPerSecond()), 19'000'000);
}

TEST(ApplicationWindowsTest, ModuleHandleIsTheExecutables) {
    // With a null name, GetModuleHandleW returns the module of the executable that started the
    // process, even when called from a DLL.
    EXPECT_EQ(engine::detail::executableModuleHandle(), static_cast<void*>(GetModuleHandleW(nullptr)));
}

}  // namespace
