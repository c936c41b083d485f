#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/MessageBox.h"

namespace engine {
namespace {

struct SeenDialog {
    std::string title;
    std::string text;
    GtkMessageType type = GTK_MESSAGE_OTHER;
    bool found = false;
};

// Runs inside the dialog's own loop: reads the open message dialog and presses OK.
gboolean closeMessageDialog(gpointer data) {
    auto* seen = static_cast<SeenDialog*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        if (!GTK_IS_MESSAGE_DIALOG(item->data)) {
            continue;
        }
        GtkWindow* window = GTK_WINDOW(item->data);
        const char* title = gtk_window_get_title(window);
        gchar* text = nullptr;
        g_object_get(item->data, "text", &text, "message-type", &seen->type, nullptr);
        seen->title = title != nullptr ? title : "";
        seen->text = text != nullptr ? text : "";
        g_free(text);
        seen->found = true;
        gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
    }
    g_list_free(windows);
    return seen->found ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST(MessageBoxDisplayTest, GtkDialogShowsTitleAndTextAsGivenAndClosesWithOk) {
    SeenDialog seen;
    g_timeout_add(50, closeMessageDialog, &seen);
    showMessageBox("OpenGL 1.5 or higher is required (your version is %s).", "OpenGL version too old");
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.title, "OpenGL version too old");
    EXPECT_EQ(seen.text, "OpenGL 1.5 or higher is required (your version is %s).");
}

TEST(MessageBoxDisplayTest, TheDialogsMessageTypeFollowsTheKindOfItsTitle) {
    struct Case {
        const char* title;
        GtkMessageType expected;
    };
    const Case cases[] = {
        {"DKP", GTK_MESSAGE_INFO},
        {"Warning!", GTK_MESSAGE_WARNING},
        {"Error", GTK_MESSAGE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SeenDialog seen;
        g_timeout_add(50, closeMessageDialog, &seen);
        showMessageBox("The commands are on the clipboard.", c.title);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.type, c.expected);
    }
}

}  // namespace
}  // namespace engine
