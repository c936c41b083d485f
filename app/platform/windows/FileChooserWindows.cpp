/*
 * Shows the system's open dialog and returns the chosen path as UTF-8, or an empty string when the
 * user cancels. Every step from creating the dialog to asking for the item's name stops with an
 * exception if its HRESULT is a failure, and a name that is not valid UTF-16 throws as well. Small
 * guard objects release the component objects, the library and the name on all those paths, and
 * their order of declaration matters.
 */
#include "app/platform/windows/FileChooserWindows.h"

#include <shobjidl.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <stdexcept>

#include "app/platform/FileFilters.h"
#include "app/platform/windows/ProgramWindow.h"

namespace vemra::tallymark::platform::windows {

namespace {

// Releases a component object when the chooser is done with it, on every path out.
template <typename Interface>
class Released {
public:
    Released() = default;
    ~Released() {
        if (_object != nullptr) {
            _object->Release();
        }
    }
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;

    Interface* operator->() const { return _object; }
    // For calls that return an object through a pointer. What is stored is overwritten without a
    // Release, so pass it only while the holder is still empty.
    Interface** out() { return &_object; }

private:
    Interface* _object = nullptr;
};

// Initialises the component object library on this thread for the dialog's time, unless the
// program already has; a thread set up for the multithreaded apartment is used as it is.
class ComApartment {
public:
    ComApartment() : _result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        // S_FALSE, meaning already initialised, is a success too and needs its own CoUninitialize.
        // RPC_E_CHANGED_MODE is a failure that added no count, so uninitialising then would take
        // away someone else's.
        if (SUCCEEDED(_result)) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT _result;
};

std::wstring widen(std::string_view text) {
    // The length is passed because a string_view need not end in a zero; the count therefore has
    // no terminator in it, and "*.*" gives 3 units.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

// Ill-formed UTF-16 (a lone surrogate) cannot become UTF-8.
std::string narrowOrThrow(const wchar_t* wide) {
    // Length -1 makes the count include the terminating zero, which pop_back removes later: a
    // four-letter ASCII name gives 5 bytes, then a string of 4.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        throw std::range_error("bad conversion");
    }
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, text.data(), bytes, nullptr, nullptr);
    text.pop_back();
    return text;
}

[[noreturn]] void throwDialogFailure(const char* step, HRESULT result) {
    char message[160];
    std::snprintf(message, sizeof message, "The file dialog failed: %s returned 0x%08lX.", step,
                  static_cast<unsigned long>(result));
    throw std::runtime_error(message);
}

void setFileTypes(IFileDialog& dialog) {
    // The specs hold bare pointers into these strings, so the strings must outlive the
    // SetFileTypes call. Filter 1 keeps its name at index 2 and its patterns at index 3.
    std::array<std::wstring, 2 * kOpenFileFilters.size()> texts;
    std::array<COMDLG_FILTERSPEC, kOpenFileFilters.size()> specs{};
    for (std::size_t index = 0; index < kOpenFileFilters.size(); ++index) {
        texts[2 * index] = widen(kOpenFileFilters[index].displayName);
        texts[2 * index + 1] = widen(kOpenFileFilters[index].patterns);
        specs[index] = COMDLG_FILTERSPEC{texts[2 * index].c_str(), texts[2 * index + 1].c_str()};
    }
    dialog.SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    // File type indexes count from one, so this preselects the first filter.
    dialog.SetFileTypeIndex(1);
}

}  // namespace

std::string FileChooserWindows::chooseFile() {
    // Declared first so that it is destroyed last: the dialog and the item must be released before
    // the library is uninitialised.
    const ComApartment apartment;
    Released<IFileDialog> dialog;
    HRESULT result = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                      reinterpret_cast<void**>(dialog.out()));
    if (FAILED(result)) {
        throwDialogFailure("CoCreateInstance(FileOpenDialog)", result);
    }
    setFileTypes(*dialog.operator->());
    // Owned by the program's window, which stays disabled while the dialog is up.
    result = dialog->Show(programWindow());
    // Tested before FAILED, because the cancel code is itself a failure HRESULT and would
    // otherwise throw.
    if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        return {};
    }
    if (FAILED(result)) {
        throwDialogFailure("IFileDialog::Show", result);
    }
    Released<IShellItem> item;
    result = dialog->GetResult(item.out());
    if (FAILED(result)) {
        throwDialogFailure("IFileDialog::GetResult", result);
    }
    PWSTR name = nullptr;
    result = item->GetDisplayName(SIGDN_DESKTOPABSOLUTEPARSING, &name);
    if (FAILED(result)) {
        throwDialogFailure("IShellItem::GetDisplayName", result);
    }
    // The caller must free the name with CoTaskMemFree. The guard does so even when narrowOrThrow
    // throws, and only after the returned string has been built.
    struct NameFree {
        PWSTR name;
        ~NameFree() { CoTaskMemFree(name); }
    } const nameFree{name};
    return narrowOrThrow(name);
}

}  // namespace vemra::tallymark::platform::windows
