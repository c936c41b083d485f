/*
 * Opens real GTK dialogs and answers them from within. showMessageBox and askQuestion block until
 * the dialog is answered, so each test first registers a 50 ms timer, whose callback runs in the
 * dialog's loop. The callback finds the dialog among the toplevel windows, copies what it shows
 * into a struct on the test's stack and then answers it. That lets the blocked call return, after
 * which the test compares the struct and the answer with what it expected.
 */
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/MessageBox.h"

namespace engine {
namespace {

struct SeenDialog {
    std::string title;
    std::string text;
    // Starts as a type that no test here expects, so a value that was not read cannot pass for a
    // right one.
    GtkMessageType type = GTK_MESSAGE_OTHER;
    bool found = false;
};

// Runs inside the dialog's own loop: reads the open message dialog and presses OK.
gboolean closeMessageDialog(gpointer data) {
    auto* seen = static_cast<SeenDialog*>(data);
    // The list belongs to the caller but the windows in it do not, hence g_list_free without
    // releasing the elements.
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        if (!GTK_IS_MESSAGE_DIALOG(item->data)) {
            continue;
        }
        GtkWindow* window = GTK_WINDOW(item->data);
        const char* title = gtk_window_get_title(window);
        gchar* text = nullptr;
        // g_object_get hands out a newly allocated copy of the text, which g_free releases below.
        // The title from gtk_window_get_title still belongs to the window and is copied into the
        // struct before the response is sent.
        g_object_get(item->data, "text", &text, "message-type", &seen->type, nullptr);
        seen->title = title != nullptr ? title : "";
        seen->text = text != nullptr ? text : "";
        g_free(text);
        seen->found = true;
        // Ends the dialog's loop, so everything the test wants to know has to be read before this.
        gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
    }
    g_list_free(windows);
    // As long as no dialog is found the timer stays and looks again 50 ms later. Once one has been
    // answered the timer goes, so it does not fire again with a pointer to a struct that has left
    // its scope.
    return seen->found ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST(MessageBoxDisplayTest, GtkDialogShowsTitleAndTextAsGivenAndClosesWithOk) {
    SeenDialog seen;
    // Must come before showMessageBox, which does not return until something answers the dialog.
    g_timeout_add(50, closeMessageDialog, &seen);
    // The %s is there on purpose: the text has to arrive as data, without being expanded as a
    // format.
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
        // A fresh struct for each case, since a found flag left over from the previous one would
        // make the callback remove itself and the assertion pass without a new dialog.
        SeenDialog seen;
        g_timeout_add(50, closeMessageDialog, &seen);
        showMessageBox("The commands are on the clipboard.", c.title);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.type, c.expected);
    }
}

// How the test answers the open question dialog, from inside its loop.
enum class Gesture { pressReturn, pressEscape, clickSecond, closeWindow };

// Carries data both ways: the test sets gesture before the dialog opens, and the callback fills in
// the rest.
struct SeenQuestion {
    Gesture gesture = Gesture::pressReturn;
    bool found = false;
    std::string title;
    std::string text;
    GtkMessageType type = GTK_MESSAGE_OTHER;
    std::vector<std::string> buttons;
};

// The buttons beside the first answer's, in the order they are shown.
std::vector<GtkWidget*> dialogButtons(GtkWidget* dialog) {
    std::vector<GtkWidget*> buttons;
    // Starts from the button that carries the first answer's reply and lists the buttons under the
    // same parent. Without such a button the result is empty.
    GtkWidget* first = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), detail::kFirstAnswerReply);
    if (first == nullptr) return buttons;
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(first)));
    for (GList* item = children; item != nullptr; item = item->next) {
        if (GTK_IS_BUTTON(item->data)) buttons.push_back(GTK_WIDGET(item->data));
    }
    g_list_free(children);
    return buttons;
}

// A key pressed and released on the dialog, through GTK's own event handling, as the user's
// keyboard would deliver it to the focused dialog.
void pressKey(GtkWidget* dialog, guint keyval) {
    // The dialog needs a GDK window by now, which is why answerQuestionDialog picks a mapped one.
    GdkWindow* window = gtk_widget_get_window(dialog);
    GdkDisplay* display = gdk_window_get_display(window);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // gdk_event_free drops a reference to the event's window, so the event is given one of its
        // own.
        event->key.window = GDK_WINDOW(g_object_ref(window));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = keyval;
        // A keymap may have no key for this keyval; keys then has no entry to read, and the event
        // goes out with the keyval alone.
        if (count > 0) {
            event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
            event->key.group = static_cast<guint8>(keys[0].group);
        }
        // A new event names no input device, so the seat's keyboard is filled in as the source.
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    g_free(keys);
}

// Works in a fixed order: find the dialog, record its title, text, type and button labels, then
// make the gesture. The gesture comes last because it may end the dialog.
gboolean answerQuestionDialog(gpointer data) {
    auto* seen = static_cast<SeenQuestion*>(data);
    GtkWidget* dialog = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        // A toplevel can exist before it is on screen. Waiting until it is mapped means that key
        // events have a window to go to.
        if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
            dialog = GTK_WIDGET(item->data);
        }
    }
    g_list_free(windows);
    if (dialog == nullptr) return G_SOURCE_CONTINUE;
    seen->found = true;
    const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
    seen->title = title != nullptr ? title : "";
    gchar* text = nullptr;
    g_object_get(dialog, "text", &text, "message-type", &seen->type, nullptr);
    seen->text = text != nullptr ? text : "";
    g_free(text);
    const std::vector<GtkWidget*> buttons = dialogButtons(dialog);
    for (GtkWidget* button : buttons) seen->buttons.emplace_back(gtk_button_get_label(GTK_BUTTON(button)));
    switch (seen->gesture) {
        case Gesture::pressReturn:
            pressKey(dialog, GDK_KEY_Return);
            break;
        case Gesture::pressEscape:
            pressKey(dialog, GDK_KEY_Escape);
            break;
        case Gesture::clickSecond:
            // The index is valid only with two buttons. The order from dialogButtons makes
            // buttons[1] the second one shown.
            if (buttons.size() == 2) gtk_button_clicked(GTK_BUTTON(buttons[1]));
            break;
        case Gesture::closeWindow:
            // Asks the window to close, as its close button would, instead of destroying the
            // widget, so the dialog's own handling of a close is what gets tested.
            gtk_window_close(GTK_WINDOW(dialog));
            break;
    }
    return G_SOURCE_REMOVE;
}

// Runs the same question through four gestures. Return names no button, so getting the first
// answer shows that it is the default; Escape and closing must not count as either answer.
TEST(MessageBoxQuestionDisplayTest, TheSafeAnswerComesFirstReturnPicksItAndEscapeOrClosingCancels) {
    struct Case {
        const char* name;
        Gesture gesture;
        QuestionAnswer expected;
    };
    const Case cases[] = {
        {"Return", Gesture::pressReturn, QuestionAnswer::first},
        {"Escape", Gesture::pressEscape, QuestionAnswer::cancelled},
        {"a click on the second answer", Gesture::clickSecond, QuestionAnswer::second},
        {"the window's close button", Gesture::closeWindow, QuestionAnswer::cancelled},
    };
    const Question question{
        "147 of the 180 entries were put on the clipboard before. Put only the 33 new ones "
        "on the clipboard? 100% %s",
        "Entries sent before", "Only new", "All 180"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeenQuestion seen;
        seen.gesture = c.gesture;
        g_timeout_add(50, answerQuestionDialog, &seen);
        EXPECT_EQ(askQuestion(question), c.expected);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, question.title);
        EXPECT_EQ(seen.text, question.text);
        EXPECT_EQ(seen.type, GTK_MESSAGE_QUESTION);
        // Compares the order as well as the labels: the first answer's button has to stand before
        // the second's.
        EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Only new", "All 180"}));
    }
}

}  // namespace
}  // namespace engine
