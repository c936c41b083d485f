// Another program that puts text on the X clipboard: xclip, serving the text under one target
// until it is destroyed or another program takes the clipboard.
#pragma once

#include <sys/types.h>

#include <string>

namespace vemra::tallymark::testing {

class XclipClipboardOwner {
public:
    // `target` is the one form xclip offers the text in, such as UTF8_STRING or STRING
    // (Latin-1). Returns once xclip owns the clipboard, or gives up after ten seconds.
    XclipClipboardOwner(const std::string& bytes, const char* target);
    ~XclipClipboardOwner();
    XclipClipboardOwner(const XclipClipboardOwner&) = delete;
    XclipClipboardOwner& operator=(const XclipClipboardOwner&) = delete;

    // xclip runs and owns the clipboard.
    bool owns() const { return _owns; }

private:
    pid_t _pid = -1;
    bool _owns = false;
};

}  // namespace vemra::tallymark::testing
