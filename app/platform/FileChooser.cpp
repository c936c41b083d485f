/*
 * Creates the open-file dialog of the platform it is compiled for and forwards chooseFile to it,
 * so a cancel's empty path and a failure's exception both reach the caller unchanged.
 */
#include "app/platform/FileChooser.h"

#if defined(_WIN32)
#include "app/platform/windows/FileChooserWindows.h"
#else
#include "app/platform/linux/FileChooserLinux.h"
#endif

namespace vemra::tallymark::platform {

#if defined(_WIN32)
FileChooser::FileChooser() : _implementation(std::make_unique<windows::FileChooserWindows>()) {}
#else
FileChooser::FileChooser() : _implementation(std::make_unique<x11::FileChooserLinux>()) {}
#endif

FileChooser::~FileChooser() = default;

std::string FileChooser::chooseFile() { return _implementation->chooseFile(); }

}  // namespace vemra::tallymark::platform
