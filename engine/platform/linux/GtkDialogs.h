// What every GTK dialog of the program needs: GTK started once, and the dialog placed over
// the program's window, which is a GLFW window GTK knows nothing about.
#pragma once

#include <gtk/gtk.h>

#include "engine/platform/linux/DialogWindowHold.h"

namespace engine::detail {

// Starts GTK on first use; false when it cannot open the display. GTK's own locale set-up
// stays off: the program's number formatting must not change because a dialog was shown.
bool startGtk();

// The program's open window as GTK sees it, for the lifetime of one dialog, held for that
// dialog (DialogWindowHold). Holds nothing when no window is open or GTK does not talk to the
// same X server.
class ProgramWindowForGtk {
public:
    ProgramWindowForGtk();
    ~ProgramWindowForGtk();
    ProgramWindowForGtk(const ProgramWindowForGtk&) = delete;
    ProgramWindowForGtk& operator=(const ProgramWindowForGtk&) = delete;

    // Makes the dialog transient for the program's window, so the window manager keeps it
    // above that window and centred on it. The dialog is realized if it is not yet.
    void ownDialog(GtkWidget* dialog) const;

private:
    GdkWindow* _window = nullptr;
    DialogWindowHold _hold;
};

}  // namespace engine::detail
