// The resources both Windows programs carry, read from the built files as Explorer and the
// loader read them: the icon group and every icon in it, the application manifest and the
// version strings.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/testing/WideText.h"

namespace {

using engine::testing::wideFromUtf8;

// The resource types by number: the RT_ names are narrow without UNICODE.
const LPCWSTR kIconType = MAKEINTRESOURCEW(3);
// A group is only a directory of images. Each image is a separate resource of kIconType, found by
// the number in its group entry.
const LPCWSTR kGroupIconType = MAKEINTRESOURCEW(14);
const LPCWSTR kManifestType = MAKEINTRESOURCEW(24);

// One built program and what is expected of it. `name` is the file name without ".exe", and
// `description` is the FileDescription in its version strings.
struct Program {
    const wchar_t* path;
    const char* name;
    const wchar_t* description;
};

// What ctest lists for a case, instead of the parameter's bytes.
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program kPrograms[] = {
    {POINTBRIDGE_WINDOW_PROGRAM, "pointbridge", L"Pointbridge"},
    {POINTBRIDGE_CONVERTER_PROGRAM, "pointbridge-convert", L"Pointbridge converter"},
};

// Opens one program file for each test, and each test runs once for either program.
class ProgramResourcesWindowsTest : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        // Maps the file for reading its resources only; none of the program's code runs.
        _module = LoadLibraryExW(GetParam().path, nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(_module, nullptr) << "cannot open the program's resources, error " << GetLastError();
    }

    void TearDown() override {
        // TearDown also runs after the ASSERT in SetUp has failed, when there is no module to
        // free.
        if (_module != nullptr) {
            FreeLibrary(_module);
        }
    }

    // The bytes of one resource; empty when the program has none of that type and name.
    std::string resource(LPCWSTR name, LPCWSTR type) const {
        // The locked bytes belong to the module and are not freed separately. They are copied with
        // their size, because binary resources contain zero bytes and the copy must not depend on
        // the module staying loaded.
        HRSRC found = FindResourceW(_module, name, type);
        if (found == nullptr) {
            return {};
        }
        HGLOBAL loaded = LoadResource(_module, found);
        const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
        const DWORD size = SizeofResource(_module, found);
        return bytes != nullptr ? std::string(static_cast<const char*>(bytes), size) : std::string();
    }

    HMODULE _module = nullptr;
};

// Explorer shows the first icon group in the resource directory.
BOOL CALLBACK takeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR result) {
    // `result` carries the address of the caller's string. A resource name can be a number in
    // place of a pointer, and reading that as text would crash. Number 1 becomes "#1", a form
    // FindResourceW accepts as a name.
    auto* first = reinterpret_cast<std::wstring*>(result);
    *first =
        IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name);
    // Ends the enumeration, so a later group cannot replace the first. With no group at all the
    // string stays empty, which the caller checks.
    return FALSE;
}

#pragma pack(push, 2)
// The entry as it is stored in the resource: 4 + 2 + 2 + 4 + 2 = 14 bytes. Without the packing the
// compiler would pad it to 16, and entries after the first would be read from the wrong place.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    // Number of the kIconType resource that holds the image.
    WORD id;
};
#pragma pack(pop)

TEST_P(ProgramResourcesWindowsTest, TheIconGroupHoldsEverySizeAndEachIconLoads) {
    std::wstring groupName;
    EnumResourceNamesW(_module, kGroupIconType, takeFirstName, reinterpret_cast<LONG_PTR>(&groupName));
    ASSERT_FALSE(groupName.empty()) << "the program has no icon";
    EXPECT_EQ(groupName, L"GLFW_ICON") << "GLFW gives the window class only the icon of that name";
    const std::string group = resource(groupName.c_str(), kGroupIconType);
    // The header is three WORDs, with the number of entries in the last one at offset 4. The size
    // is checked before that is read.
    ASSERT_GE(group.size(), 6u);
    const auto count = static_cast<std::size_t>(*reinterpret_cast<const WORD*>(group.data() + 4));
    // Five images, for example, make 6 + 5 * 14 = 76 bytes. This also keeps the copies below
    // within the group.
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupIconEntry));
    std::set<int> sides;
    for (std::size_t i = 0; i < count; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, group.data() + 6 + i * sizeof(GroupIconEntry), sizeof entry);
        // A byte cannot hold 256, so the format stores that width as 0.
        const int side = entry.width == 0 ? 256 : entry.width;
        SCOPED_TRACE(side);
        sides.insert(side);
        EXPECT_EQ(entry.bitCount, 32);
        std::string image = resource(MAKEINTRESOURCEW(entry.id), kIconType);
        ASSERT_FALSE(image.empty()) << "the group names an icon the program does not hold";
        HICON icon =
            CreateIconFromResourceEx(reinterpret_cast<PBYTE>(image.data()), static_cast<DWORD>(image.size()),
                                     TRUE, 0x00030000, side, side, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << "Windows cannot read the icon";
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        // A black and white icon has no colour bitmap, only a mask.
        GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, side);
        // GetIconInfo hands out its own copies of both bitmaps, which have to be deleted in
        // addition to the icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    // Comparing the whole set reports a size too many as well as one that is missing.
    EXPECT_EQ(sides, (std::set<int>{16, 24, 32, 48, 256}));
}

TEST_P(ProgramResourcesWindowsTest, TheManifestAsksForWhatTheProgramNeeds) {
    // Windows takes a program's own manifest from resource number 1.
    const std::string manifest = resource(MAKEINTRESOURCEW(1), kManifestType);
    ASSERT_FALSE(manifest.empty()) << "the program has no application manifest";
    struct Entry {
        const char* name;
        const char* text;
    };
    // These are searched for as exact text, so spacing and attribute order in the manifest matter.
    // The PerMonitorV2 text stops before the closing tag, which leaves room for further values
    // after it.
    const Entry entries[] = {
        {"common controls 6", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""},
        {"per-monitor DPI awareness, version 2",
         "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2"},
        {"per-monitor DPI awareness before Windows 10",
         "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"},
        {"UTF-8 code page",
         "<activeCodePage "
         "xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>"},
        {"Windows 10 and 11", "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"},
        {"Windows 8.1", "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>"},
        {"Windows 8", "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>"},
        {"Windows 7", "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>"},
        {"no elevation", "<requestedExecutionLevel level=\"asInvoker\""},
    };
    for (const Entry& entry : entries) {
        EXPECT_NE(manifest.find(entry.text), std::string::npos) << entry.name << " is missing:\n" << manifest;
    }
}

TEST_P(ProgramResourcesWindowsTest, TheVersionResourceNamesTheProductAndItsVersion) {
    // The version functions open the file by its path and do not use _module. The size is asked
    // for first because the caller provides the buffer.
    const DWORD size = GetFileVersionInfoSizeW(GetParam().path, nullptr);
    ASSERT_GT(size, 0u) << "the program has no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(GetParam().path, 0, size, info.data()));
    struct Entry {
        const wchar_t* key;
        std::wstring expected;
    };
    const Entry entries[] = {
        {L"ProductName", L"Pointbridge"},
        {L"FileDescription", GetParam().description},
        {L"Comments", wideFromUtf8(POINTBRIDGE_DESCRIPTION)},
        {L"LegalCopyright", wideFromUtf8(POINTBRIDGE_COPYRIGHT)},
        {L"FileVersion", wideFromUtf8(POINTBRIDGE_VERSION)},
        {L"ProductVersion", wideFromUtf8(POINTBRIDGE_PROJECT_VERSION)},
        {L"OriginalFilename", wideFromUtf8(std::string(GetParam().name) + ".exe")},
    };
    for (const Entry& entry : entries) {
        // The string table is named by its language and code page in hexadecimal: 0409 is US
        // English and 04B0 is Unicode. Strings in a table of another name are not found.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + entry.key;
        wchar_t* value = nullptr;
        UINT length = 0;
        // `value` is set to point into `info`, so it is valid only as long as that buffer and is
        // not freed.
        const bool found =
            VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) &&
            value != nullptr;
        EXPECT_TRUE(found) << std::string(key.begin(), key.end()) << " is missing";
        // A missing string is already reported above. Building a wstring from its null pointer
        // would crash instead of letting the other keys be checked.
        if (found) {
            EXPECT_EQ(std::wstring(value), entry.expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramResourcesWindowsTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& program) {
                             // Test names may not contain a hyphen, so "pointbridge-convert"
                             // cannot serve as one.
                             return std::string(program.param.name) == "pointbridge"
                                        ? std::string("window")
                                        : std::string("converter");
                         });

}  // namespace
