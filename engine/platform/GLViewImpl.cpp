/*
 * Implements the desktop view on top of a GLFW window with an OpenGL context. createWithRect
 * starts GLFW, opens the window, makes its context current, installs the callbacks and checks
 * OpenGL, in that order. Afterwards GLFW calls the GlfwCallbacks functions, which find the view
 * through currentView and pass on to its on... methods; these update the frame and cursor state
 * and dispatch touch, mouse, keyboard and window events. Window coordinates differ from frame
 * units by the zoom and the pixel ratio, so sizes, cursor, viewport and scissor are all converted
 * with these two.
 */
#include "engine/platform/GLViewImpl.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/2d/Camera.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventMouse.h"
#include "engine/image/Image.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLViewImplPlatform.h"
#include "engine/platform/Log.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/TextInputDispatcher.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {

// The tolerance below which a zoom change or a size factor in onFramebufferSize counts as equal.
constexpr float kEpsilon = 1.1920929e-7f;
constexpr std::size_t kVersionMessageSize = 256;

// Only one desktop view exists at a time; GLFW's callbacks find it here.
GLViewImpl* currentView = nullptr;

// One pair of kKeyTable; the constructor copies the rows into _keyMap, where keyCodeFor looks them
// up.
struct KeyRow {
    int glfwKey;
    KeyCode keyCode;
};

// GLFW key code to the engine's key code; each GLFW key appears once.
constexpr std::array<KeyRow, 121> kKeyTable = {{
    {GLFW_KEY_UNKNOWN, KeyCode::None},
    {GLFW_KEY_SPACE, KeyCode::Space},
    {GLFW_KEY_APOSTROPHE, KeyCode::Apostrophe},
    {GLFW_KEY_COMMA, KeyCode::Comma},
    {GLFW_KEY_MINUS, KeyCode::Minus},
    {GLFW_KEY_PERIOD, KeyCode::Period},
    {GLFW_KEY_SLASH, KeyCode::Slash},
    {GLFW_KEY_0, KeyCode::Digit0},
    {GLFW_KEY_1, KeyCode::Digit1},
    {GLFW_KEY_2, KeyCode::Digit2},
    {GLFW_KEY_3, KeyCode::Digit3},
    {GLFW_KEY_4, KeyCode::Digit4},
    {GLFW_KEY_5, KeyCode::Digit5},
    {GLFW_KEY_6, KeyCode::Digit6},
    {GLFW_KEY_7, KeyCode::Digit7},
    {GLFW_KEY_8, KeyCode::Digit8},
    {GLFW_KEY_9, KeyCode::Digit9},
    {GLFW_KEY_SEMICOLON, KeyCode::Semicolon},
    {GLFW_KEY_EQUAL, KeyCode::Equal},
    {GLFW_KEY_A, KeyCode::A},
    {GLFW_KEY_B, KeyCode::B},
    {GLFW_KEY_C, KeyCode::C},
    {GLFW_KEY_D, KeyCode::D},
    {GLFW_KEY_E, KeyCode::E},
    {GLFW_KEY_F, KeyCode::F},
    {GLFW_KEY_G, KeyCode::G},
    {GLFW_KEY_H, KeyCode::H},
    {GLFW_KEY_I, KeyCode::I},
    {GLFW_KEY_J, KeyCode::J},
    {GLFW_KEY_K, KeyCode::K},
    {GLFW_KEY_L, KeyCode::L},
    {GLFW_KEY_M, KeyCode::M},
    {GLFW_KEY_N, KeyCode::N},
    {GLFW_KEY_O, KeyCode::O},
    {GLFW_KEY_P, KeyCode::P},
    {GLFW_KEY_Q, KeyCode::Q},
    {GLFW_KEY_R, KeyCode::R},
    {GLFW_KEY_S, KeyCode::S},
    {GLFW_KEY_T, KeyCode::T},
    {GLFW_KEY_U, KeyCode::U},
    {GLFW_KEY_V, KeyCode::V},
    {GLFW_KEY_W, KeyCode::W},
    {GLFW_KEY_X, KeyCode::X},
    {GLFW_KEY_Y, KeyCode::Y},
    {GLFW_KEY_Z, KeyCode::Z},
    {GLFW_KEY_LEFT_BRACKET, KeyCode::LeftBracket},
    {GLFW_KEY_BACKSLASH, KeyCode::Backslash},
    {GLFW_KEY_RIGHT_BRACKET, KeyCode::RightBracket},
    {GLFW_KEY_GRAVE_ACCENT, KeyCode::Grave},
    // The first non-US key shares the grave accent's engine key.
    {GLFW_KEY_WORLD_1, KeyCode::Grave},
    // No engine key.
    {GLFW_KEY_WORLD_2, KeyCode::None},
    {GLFW_KEY_ESCAPE, KeyCode::Escape},
    {GLFW_KEY_ENTER, KeyCode::Enter},
    {GLFW_KEY_TAB, KeyCode::Tab},
    {GLFW_KEY_BACKSPACE, KeyCode::Backspace},
    {GLFW_KEY_INSERT, KeyCode::Insert},
    {GLFW_KEY_DELETE, KeyCode::Delete},
    {GLFW_KEY_RIGHT, KeyCode::RightArrow},
    {GLFW_KEY_LEFT, KeyCode::LeftArrow},
    {GLFW_KEY_DOWN, KeyCode::DownArrow},
    {GLFW_KEY_UP, KeyCode::UpArrow},
    {GLFW_KEY_PAGE_UP, KeyCode::PageUp},
    {GLFW_KEY_PAGE_DOWN, KeyCode::PageDown},
    {GLFW_KEY_HOME, KeyCode::Home},
    {GLFW_KEY_END, KeyCode::End},
    {GLFW_KEY_CAPS_LOCK, KeyCode::CapsLock},
    {GLFW_KEY_SCROLL_LOCK, KeyCode::ScrollLock},
    {GLFW_KEY_NUM_LOCK, KeyCode::NumLock},
    {GLFW_KEY_PRINT_SCREEN, KeyCode::Print},
    {GLFW_KEY_PAUSE, KeyCode::Pause},
    {GLFW_KEY_F1, KeyCode::F1},
    {GLFW_KEY_F2, KeyCode::F2},
    {GLFW_KEY_F3, KeyCode::F3},
    {GLFW_KEY_F4, KeyCode::F4},
    {GLFW_KEY_F5, KeyCode::F5},
    {GLFW_KEY_F6, KeyCode::F6},
    {GLFW_KEY_F7, KeyCode::F7},
    {GLFW_KEY_F8, KeyCode::F8},
    {GLFW_KEY_F9, KeyCode::F9},
    {GLFW_KEY_F10, KeyCode::F10},
    {GLFW_KEY_F11, KeyCode::F11},
    {GLFW_KEY_F12, KeyCode::F12},
    // The engine stops at F12.
    {GLFW_KEY_F13, KeyCode::None},
    {GLFW_KEY_F14, KeyCode::None},
    {GLFW_KEY_F15, KeyCode::None},
    {GLFW_KEY_F16, KeyCode::None},
    {GLFW_KEY_F17, KeyCode::None},
    {GLFW_KEY_F18, KeyCode::None},
    {GLFW_KEY_F19, KeyCode::None},
    {GLFW_KEY_F20, KeyCode::None},
    {GLFW_KEY_F21, KeyCode::None},
    {GLFW_KEY_F22, KeyCode::None},
    {GLFW_KEY_F23, KeyCode::None},
    {GLFW_KEY_F24, KeyCode::None},
    {GLFW_KEY_F25, KeyCode::None},
    // Keypad digits type the same digits as the main row.
    {GLFW_KEY_KP_0, KeyCode::Digit0},
    {GLFW_KEY_KP_1, KeyCode::Digit1},
    {GLFW_KEY_KP_2, KeyCode::Digit2},
    {GLFW_KEY_KP_3, KeyCode::Digit3},
    {GLFW_KEY_KP_4, KeyCode::Digit4},
    {GLFW_KEY_KP_5, KeyCode::Digit5},
    {GLFW_KEY_KP_6, KeyCode::Digit6},
    {GLFW_KEY_KP_7, KeyCode::Digit7},
    {GLFW_KEY_KP_8, KeyCode::Digit8},
    {GLFW_KEY_KP_9, KeyCode::Digit9},
    // The keypad point types a period.
    {GLFW_KEY_KP_DECIMAL, KeyCode::Period},
    {GLFW_KEY_KP_DIVIDE, KeyCode::KeypadDivide},
    {GLFW_KEY_KP_MULTIPLY, KeyCode::KeypadMultiply},
    {GLFW_KEY_KP_SUBTRACT, KeyCode::KeypadMinus},
    {GLFW_KEY_KP_ADD, KeyCode::KeypadPlus},
    {GLFW_KEY_KP_ENTER, KeyCode::KeypadEnter},
    // The engine has no keypad equal.
    {GLFW_KEY_KP_EQUAL, KeyCode::Equal},
    {GLFW_KEY_LEFT_SHIFT, KeyCode::LeftShift},
    {GLFW_KEY_LEFT_CONTROL, KeyCode::LeftCtrl},
    {GLFW_KEY_LEFT_ALT, KeyCode::LeftAlt},
    {GLFW_KEY_LEFT_SUPER, KeyCode::Super},
    {GLFW_KEY_RIGHT_SHIFT, KeyCode::RightShift},
    {GLFW_KEY_RIGHT_CONTROL, KeyCode::RightCtrl},
    {GLFW_KEY_RIGHT_ALT, KeyCode::RightAlt},
    // One engine key for both super keys.
    {GLFW_KEY_RIGHT_SUPER, KeyCode::Super},
    // No engine key.
    {GLFW_KEY_MENU, KeyCode::None},
}};

// Characters from the private-use area that some systems send for function and arrow keys.
bool isIgnoredCodePoint(unsigned int codePoint) {
    static constexpr std::array<unsigned int, 10> ignored = {0xF700, 0xF701, 0xF702, 0xF703, 0xF728,
                                                             0xF729, 0xF72B, 0xF72C, 0xF72D, 0xF739};
    // A match makes onCharacter drop the character before it reaches text input.
    return std::find(ignored.begin(), ignored.end(), codePoint) != ignored.end();
}

// Empty for values that are not Unicode scalar values.
std::string toUtf8(unsigned int codePoint) {
    std::string text;
    // ASCII is a single byte, the same as its code point.
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // Five high bits, then six low bits: U+00E9 becomes C3 A9.
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
        // The surrogate range must be tested before the three-byte branch, whose range would
        // otherwise take it in.
        return text;
    } else if (codePoint < 0x10000) {
        // Four, six and six bits: U+20AC becomes E2 82 AC.
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x110000) {
        // Three bits and then three times six: U+1F600 becomes F0 9F 98 80.
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    // Values from 0x110000 up match no branch and leave the text empty.
    return text;
}

// Ties one GLFW modifier bit to the engine's flag for it.
struct ModifierRow {
    int glfwModifier;
    KeyModifiers modifier;
};

constexpr std::array<ModifierRow, 4> kModifierTable = {{
    {GLFW_MOD_SHIFT, KeyModifiers::Shift},
    {GLFW_MOD_CONTROL, KeyModifiers::Control},
    {GLFW_MOD_ALT, KeyModifiers::Alt},
    {GLFW_MOD_SUPER, KeyModifiers::Super},
}};

// Caps Lock and Num Lock, which GLFW also reports when asked to, are no part of a shortcut.
KeyModifiers keyModifiersFor(int glfwModifiers) {
    KeyModifiers modifiers = KeyModifiers::None;
    for (const ModifierRow& row : kModifierTable) {
        // Each bit is tested by itself, so Shift and Control held together give both flags; bits
        // without a row are dropped.
        if ((glfwModifiers & row.glfwModifier) != 0) {
            modifiers = modifiers | row.modifier;
        }
    }
    return modifiers;
}

// The keys that onKey forwards to text input as control keys. Backspace is left to the default
// because onKey sends it on as a deletion instead.
bool isControlKeyForTextInput(KeyCode code) {
    switch (code) {
        case KeyCode::Escape:
        case KeyCode::Home:
        case KeyCode::Delete:
        case KeyCode::End:
        case KeyCode::LeftArrow:
        case KeyCode::RightArrow:
            return true;
        default:
            return false;
    }
}

EventDispatcher* directorDispatcher() { return Director::instance()->eventDispatcher(); }

// Expects the cursor in design units. The event lives only for the length of the dispatch, so
// listeners must not keep its address.
void dispatchMouse(EventMouse::MouseEventType kind, const Vector2D& cursor, int button) {
    EventMouse event(kind);
    event.setCursorPosition(cursor.x, cursor.y);
    event.setMouseButton(button);
    directorDispatcher()->dispatchEvent(&event);
}

// The leading decimal number of a GL_VERSION text such as "1.4 Mesa 22.3.6"; 0 when there is
// none. Read without the C locale, whose decimal separator may not be a point.
double leadingVersionNumber(const char* version) {
    // A missing version counts as 0, which checkOpenGL then turns down as too old.
    if (version == nullptr) {
        return 0.0;
    }
    double number = 0.0;
    const char* end = version + std::strlen(version);
    // Parsing stops at the first character that no longer fits a number, so "4.6.0" gives 4.6. A
    // text that starts with a letter is an error and gives 0.
    const auto [rest, error] = std::from_chars(version, end, number);
    return error == std::errc() ? number : 0.0;
}

// Every draw goes through the OpenGL 2.0 entry points, so the text names 2.0 whether the
// driver stopped at 1.1 or at 1.5.
void showOpenGLTooOld(const char* foundVersion) {
    char message[kVersionMessageSize];
    // A long version text is cut to the buffer, and the message still ends in a terminator.
    std::snprintf(message, sizeof message,
                  "OpenGL 2.0 or higher is required (your version is %s). Please upgrade the driver of your "
                  "video card.",
                  foundVersion);
    showMessageBox(message, "OpenGL version too old");
}

// What a driver must offer for the shader programs every draw uses.
bool hasOpenGL20EntryPoints() {
    // Needs glewInit to have run, since that fills in these function pointers. Both the claimed
    // version and the pointers must be there: a version alone does not prove that the functions
    // were loaded.
    return glewIsSupported("GL_VERSION_2_0") && glCreateShader != nullptr && glShaderSource != nullptr &&
           glCompileShader != nullptr && glCreateProgram != nullptr && glAttachShader != nullptr &&
           glLinkProgram != nullptr && glUseProgram != nullptr && glGetUniformLocation != nullptr &&
           glUniformMatrix4fv != nullptr && glVertexAttribPointer != nullptr &&
           glEnableVertexAttribArray != nullptr && glGenBuffers != nullptr && glBindBuffer != nullptr &&
           glBufferData != nullptr;
}

// Looks up name plus suffix and stores the address in target, which is taken by reference so that
// the GL function variable itself changes and later calls under the usual name reach the
// extension's function.
template <typename Function>
void loadEntryPoint(Function& target, const char* name, const char* suffix) {
    // For example "glBindFramebuffer" with "EXT" asks for "glBindFramebufferEXT".
    const std::string fullName = std::string(name) + suffix;
    target = reinterpret_cast<Function>(detail::openGLProcAddress(fullName.c_str()));
}

// Loads the framebuffer-object functions from an extension when the core ones are missing.
bool loadFramebufferEntryPoints() {
    // This one pointer stands for the whole group: if it is there, the others are taken as loaded
    // too.
    if (glGenFramebuffers != nullptr) {
        return true;
    }
    writeLog("OpenGL: glGenFramebuffers is nullptr, try to detect an extension");
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A null extension list becomes an empty text, which matches neither search and ends in false.
    const std::string available = extensions != nullptr ? extensions : "";
    const char* suffix = nullptr;
    // The ARB extension is preferred because its functions bear the core names, hence the empty
    // suffix; the EXT functions have the suffix in their names.
    if (available.find("ARB_framebuffer_object") != std::string::npos) {
        writeLog("OpenGL: ARB_framebuffer_object is supported");
        suffix = "";
    } else if (available.find("EXT_framebuffer_object") != std::string::npos) {
        writeLog("OpenGL: EXT_framebuffer_object is supported");
        suffix = "EXT";
    } else {
        writeLog("OpenGL: No framebuffers extension is supported");
        writeLog("OpenGL: Any call to Fbo will crash!");
        return false;
    }
    loadEntryPoint(glIsRenderbuffer, "glIsRenderbuffer", suffix);
    loadEntryPoint(glBindRenderbuffer, "glBindRenderbuffer", suffix);
    loadEntryPoint(glDeleteRenderbuffers, "glDeleteRenderbuffers", suffix);
    loadEntryPoint(glGenRenderbuffers, "glGenRenderbuffers", suffix);
    loadEntryPoint(glRenderbufferStorage, "glRenderbufferStorage", suffix);
    loadEntryPoint(glGetRenderbufferParameteriv, "glGetRenderbufferParameteriv", suffix);
    loadEntryPoint(glIsFramebuffer, "glIsFramebuffer", suffix);
    loadEntryPoint(glBindFramebuffer, "glBindFramebuffer", suffix);
    loadEntryPoint(glDeleteFramebuffers, "glDeleteFramebuffers", suffix);
    loadEntryPoint(glGenFramebuffers, "glGenFramebuffers", suffix);
    loadEntryPoint(glCheckFramebufferStatus, "glCheckFramebufferStatus", suffix);
    loadEntryPoint(glFramebufferTexture1D, "glFramebufferTexture1D", suffix);
    loadEntryPoint(glFramebufferTexture2D, "glFramebufferTexture2D", suffix);
    loadEntryPoint(glFramebufferTexture3D, "glFramebufferTexture3D", suffix);
    loadEntryPoint(glFramebufferRenderbuffer, "glFramebufferRenderbuffer", suffix);
    loadEntryPoint(glGetFramebufferAttachmentParameteriv, "glGetFramebufferAttachmentParameteriv", suffix);
    loadEntryPoint(glGenerateMipmap, "glGenerateMipmap", suffix);
    return true;
}

}  // namespace

// GLFW calls plain functions; each one hands over to the current view, and does nothing for
// a window that is not the current view's, nor with input while a dialog holds the view.
struct GlfwCallbacks {
    // Every event GLFW reports for the window asks for a frame, so every window callback
    // finds its view through here.
    static GLViewImpl* viewOf(GLFWwindow* window) {
        // Once shutDown has cleared _window, callbacks that still arrive for the closing window
        // find no view here.
        GLViewImpl* view =
            currentView != nullptr && currentView->_window != nullptr && currentView->_window == window
                ? currentView
                : nullptr;
        // inputViewOf comes through here as well, so even input that is dropped during a dialog
        // asks for a frame.
        if (view != nullptr) {
            view->noteWindowEvent();
        }
        return view;
    }

    // GLFW reports errors without a window, so this goes straight to currentView, which also
    // covers errors from before the window exists.
    static void error(int code, const char* description) {
        if (currentView != nullptr) {
            currentView->onError(code, description);
        }
    }
    // The view of a window whose input is to be handled now, or null while a dialog holds it.
    static GLViewImpl* inputViewOf(GLFWwindow* window) {
        GLViewImpl* view = viewOf(window);
        return view != nullptr && !view->inputHeld() ? view : nullptr;
    }

    static void mouseButton(GLFWwindow* window, int button, int action, int) {
        if (GLViewImpl* view = inputViewOf(window)) {
            view->onMouseButton(button, action);
        }
    }
    static void cursorPosition(GLFWwindow* window, double x, double y) {
        GLViewImpl* view = viewOf(window);
        if (view == nullptr) {
            return;
        }
        // A held pointer still moves: the first click after the dialog is where the pointer is.
        if (view->inputHeld()) {
            view->notePointerPosition(x, y);
        } else {
            view->onCursorPosition(x, y);
        }
    }
    static void scroll(GLFWwindow* window, double dx, double dy) {
        if (GLViewImpl* view = inputViewOf(window)) {
            view->onScroll(dx, dy);
        }
    }
    static void character(GLFWwindow* window, unsigned int codePoint) {
        if (GLViewImpl* view = inputViewOf(window)) {
            view->onCharacter(codePoint);
        }
    }
    // The scancode is left unnamed: keys are told apart by GLFW's key code alone.
    static void key(GLFWwindow* window, int key, int, int action, int mods) {
        if (GLViewImpl* view = inputViewOf(window)) {
            view->onKey(key, action, mods);
        }
    }
    // This and the other window-state callbacks use viewOf, so moves, resizes, minimising and
    // focus changes take effect even while a dialog holds the input.
    static void windowPosition(GLFWwindow* window, int, int) {
        if (GLViewImpl* view = viewOf(window)) {
            view->onWindowPosition();
        }
    }
    static void framebufferSize(GLFWwindow* window, int width, int height) {
        if (GLViewImpl* view = viewOf(window)) {
            view->onFramebufferSize(width, height);
        }
    }
    static void windowSize(GLFWwindow* window, int width, int height) {
        if (GLViewImpl* view = viewOf(window)) {
            view->onWindowSize(width, height);
        }
    }
    static void iconify(GLFWwindow* window, int iconified) {
        if (GLViewImpl* view = viewOf(window)) {
            view->onIconify(iconified == GLFW_TRUE);
        }
    }
    static void focus(GLFWwindow* window, int focused) {
        if (GLViewImpl* view = viewOf(window)) {
            view->onFocus(focused == GLFW_TRUE);
        }
    }
    // Only the horizontal scale is passed on; one factor serves both axes.
    static void contentScale(GLFWwindow* window, float scaleX, float) {
        if (GLViewImpl* view = viewOf(window)) {
            view->onContentScale(scaleX);
        }
    }
    // An expose: the picture must be drawn again, nothing else changes.
    static void refresh(GLFWwindow* window) { viewOf(window); }
    // Counts as input, so files dropped while a dialog holds the view are ignored.
    static void drop(GLFWwindow* window, int count, const char** paths) {
        if (GLViewImpl* view = inputViewOf(window)) {
            view->onDrop(count, paths);
        }
    }
};

// Returns null when the window or OpenGL cannot be set up; releasing the view then runs the
// destructor, which shuts GLFW down again. A view that is returned is autoreleased, so a caller
// that wants to keep it must retain it.
GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, Rect rect, float frameZoom,
                                       bool resizable, const WindowOptions& options) {
    auto* view = new GLViewImpl(true);
    if (!view->initWithRect(viewName, rect, frameZoom, resizable, options)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLViewImpl::GLViewImpl(bool initGlfw) {
    // Set before glfwInit so that an error raised during start-up already finds a view to collect
    // it.
    currentView = this;
    _keyMap.clear();
    for (const KeyRow& row : kKeyTable) {
        _keyMap[row.glfwKey] = row.keyCode;
    }
    if (initGlfw) {
        // Installed ahead of glfwInit, which GLFW permits, so that the reason for a failed start
        // can be shown by createWindow.
        glfwSetErrorCallback(GlfwCallbacks::error);
        _glfwReady = glfwInit() == GLFW_TRUE;
    }
}

GLViewImpl::~GLViewImpl() {
    // A newer view may have taken the place in the meantime, and it must stay there.
    if (currentView == this) {
        currentView = nullptr;
    }
    // Also destroys any window that is left, including one that shutDown merely marked for
    // closing.
    glfwTerminate();
}

void GLViewImpl::onError(int code, const char* description) {
    char line[1024];
    std::snprintf(line, sizeof line, "GLFWError #%d Happen, %s", code,
                  description != nullptr ? description : "");
    // Before there is a window the errors pile up line by line for createWindow's message; after
    // that only the latest is kept.
    if (_window != nullptr) {
        _glfwErrorText = line;
    } else {
        _glfwErrorText += line;
        _glfwErrorText += '\n';
    }
}

// Brings up window, context, callbacks and GL state. Each step relies on the one before: the
// callbacks need the window, and the OpenGL check needs a current context. On false the caller
// must release the view.
bool GLViewImpl::initWithRect(const std::string& viewName, Rect rect, float frameZoom, bool resizable,
                              const WindowOptions& options) {
    setViewName(viewName);
    _frameZoom = frameZoom;
    _options = options;
    // Remembered before createWindow can change rect to the window's real size, because
    // onContentScale multiplies the size as it was asked for.
    _unscaledFrameSize = rect.size;
    if (!createWindow(viewName, rect, resizable)) {
        return false;
    }
    // glGetString and glewInit in checkOpenGL work on the context that is current on this thread.
    glfwMakeContextCurrent(_window);
    detail::keepRunningWhenWindowsVanish();
    glfwSetMouseButtonCallback(_window, GlfwCallbacks::mouseButton);
    glfwSetCursorPosCallback(_window, GlfwCallbacks::cursorPosition);
    glfwSetScrollCallback(_window, GlfwCallbacks::scroll);
    glfwSetCharCallback(_window, GlfwCallbacks::character);
    glfwSetKeyCallback(_window, GlfwCallbacks::key);
    glfwSetWindowPosCallback(_window, GlfwCallbacks::windowPosition);
    glfwSetFramebufferSizeCallback(_window, GlfwCallbacks::framebufferSize);
    glfwSetWindowSizeCallback(_window, GlfwCallbacks::windowSize);
    glfwSetWindowIconifyCallback(_window, GlfwCallbacks::iconify);
    glfwSetWindowFocusCallback(_window, GlfwCallbacks::focus);
    glfwSetWindowRefreshCallback(_window, GlfwCallbacks::refresh);
    glfwSetDropCallback(_window, GlfwCallbacks::drop);
    glfwSetWindowContentScaleCallback(_window, GlfwCallbacks::contentScale);
    // Uses rect as createWindow corrected it. While no design resolution is set, the frame becomes
    // that as well.
    setFrameSize(rect.size.width, rect.size.height);
    if (!checkOpenGL()) {
        return false;
    }
    // Lets the vertex shader decide the size of points through gl_PointSize.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    if (contextAttributes().multisamplingCount > 0) {
        glEnable(GL_MULTISAMPLE);
    }
    return true;
}

// Opens the window and writes the size it really got back into rect, in frame units. On failure a
// message box shows the collected GLFW errors and the result is false.
bool GLViewImpl::createWindow(const std::string& viewName, Rect& rect, bool resizable) {
    // The zoom applies to the window and not to the frame: a 960 x 640 frame at zoom 0.5 asks for
    // a 480 x 320 window.
    const int neededWidth = static_cast<int>(rect.size.width * _frameZoom);
    const int neededHeight = static_cast<int>(rect.size.height * _frameZoom);
    // Every GLFW call after a failed glfwInit only adds "not initialized" to the reason shown.
    if (_glfwReady) {
        const ContextAttributes& attributes = contextAttributes();
        // Hints apply to windows created after them, so all of them must come before
        // glfwCreateWindow.
        glfwWindowHint(GLFW_RESIZABLE, resizable ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHint(GLFW_RED_BITS, attributes.redBits);
        glfwWindowHint(GLFW_GREEN_BITS, attributes.greenBits);
        glfwWindowHint(GLFW_BLUE_BITS, attributes.blueBits);
        glfwWindowHint(GLFW_ALPHA_BITS, attributes.alphaBits);
        glfwWindowHint(GLFW_DEPTH_BITS, attributes.depthBits);
        glfwWindowHint(GLFW_STENCIL_BITS, attributes.stencilBits);
        glfwWindowHint(GLFW_SAMPLES, attributes.multisamplingCount);
        // GLFW makes the window that much larger before it is shown; the real size read
        // below becomes the frame size.
        glfwWindowHint(GLFW_SCALE_TO_MONITOR, _options.followContentScale ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHintString(GLFW_X11_CLASS_NAME, _options.windowClass.c_str());
        glfwWindowHintString(GLFW_X11_INSTANCE_NAME, _options.windowInstance.c_str());
        // A null _monitor makes a normal window; any other monitor makes it full screen there.
        _window = glfwCreateWindow(neededWidth, neededHeight, viewName.c_str(), _monitor, nullptr);
    }
    if (_window == nullptr) {
        std::string message = "Can't create window";
        if (!_glfwErrorText.empty()) {
            message += "\nMore info: \n";
            message += _glfwErrorText;
        }
        showMessageBox(message, "Error launch application");
        return false;
    }
    int realWidth = 0;
    int realHeight = 0;
    glfwGetWindowSize(_window, &realWidth, &realHeight);
    // Window units are divided by the zoom to get back to frame units: 1920 asked for at zoom 2
    // but 1600 received gives a frame width of 800. When the sizes agree, rect keeps its own value
    // and any fraction in it.
    if (realWidth != neededWidth) {
        rect.size.width = static_cast<float>(realWidth) / _frameZoom;
    }
    if (realHeight != neededHeight) {
        rect.size.height = static_cast<float>(realHeight) / _frameZoom;
    }
    return true;
}

// Every draw goes through shader programs and the OpenGL 2.0 entry points, so a driver that
// lacks them, or entry points GLEW could not load, end the start-up here rather than in the
// first draw.
bool GLViewImpl::checkOpenGL() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // A null version cannot go into the message's %s, so a word stands in for it.
    const char* shownVersion = version != nullptr ? version : "unknown";
    // Below 1.5 GLEW is not even asked to load the entry points.
    if (leadingVersionNumber(version) < 1.5) {
        showOpenGLTooOld(shownVersion);
        return false;
    }
    // Must follow glfwMakeContextCurrent and come before any entry point is tested or called.
    const GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK) {
        showMessageBox(reinterpret_cast<const char*>(glewGetErrorString(glewResult)), "OpenGL error");
        return false;
    }
    writeLog(GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader ? "Ready for GLSL" : "Not totally ready :(");
    const bool openGL20 = hasOpenGL20EntryPoints();
    writeLog(openGL20 ? "Ready for OpenGL 2.0" : "OpenGL 2.0 not supported");
    if (!openGL20) {
        showOpenGLTooOld(shownVersion);
        return false;
    }
    // Missing framebuffer support brings up a message but does not stop the start-up, unlike the
    // checks above.
    if (!loadFramebufferEntryPoints()) {
        showMessageBox("No OpenGL framebuffer support. Please upgrade the driver of your video card.",
                       "OpenGL error");
    }
    return true;
}

// Marks the window for closing and lets go of it; from then on methods that test _window do
// nothing with it. The window itself goes when the destructor ends GLFW.
void GLViewImpl::shutDown() {
    if (_window != nullptr) {
        glfwSetWindowShouldClose(_window, GLFW_TRUE);
        _window = nullptr;
    }
    // This may be the last reference and destroy the view, so no member may be touched after it.
    release();
}

void GLViewImpl::swapBuffers() {
    if (_window != nullptr) {
        glfwSwapBuffers(_window);
    }
}

// A view without a window counts as closed, so a loop that still holds one after shutDown comes to
// an end.
bool GLViewImpl::shouldClose() { return _window == nullptr || glfwWindowShouldClose(_window) == GLFW_TRUE; }

void GLViewImpl::pollEvents() {
    detail::keepRunningWhenWindowsVanish();
    glfwPollEvents();
}

// Three cases: an infinite timeout waits without a deadline, a positive one waits at most that
// long, and zero or less only handles what is already there. The infinite case is split off
// because GLFW's timed wait takes finite numbers.
void GLViewImpl::waitEvents(double timeoutSeconds) {
    detail::keepRunningWhenWindowsVanish();
    if (std::isinf(timeoutSeconds)) {
        glfwWaitEvents();
    } else if (timeoutSeconds > 0.0) {
        glfwWaitEventsTimeout(timeoutSeconds);
    } else {
        glfwPollEvents();
    }
}

// The empty event belongs to no window, so it ends the wait without a callback and without asking
// for a frame.
void GLViewImpl::wakeUp() { glfwPostEmptyEvent(); }

void GLViewImpl::setFrameSize(float width, float height) {
    // Comes first because updateFrameSize reads the stored frame size.
    GLView::setFrameSize(width, height);
    updateFrameSize();
}

// Takes window units, meaning zoom and pixel ratio are already applied; fractions are cut off.
void GLViewImpl::setWindowSize(float width, float height) {
    if (_window != nullptr) {
        glfwSetWindowSize(_window, static_cast<int>(width), static_cast<int>(height));
    }
}

void GLViewImpl::updateFrameSize() {
    const Size frame = frameSize();
    if (frame.width <= 0.0f || frame.height <= 0.0f) {
        return;
    }
    if (_inHighDensityMonitor) {
        _pixelRatio = 1;
    }
    const auto ratio = static_cast<float>(_pixelRatio);
    setWindowSize(ratio * frame.width * _frameZoom, ratio * frame.height * _frameZoom);
    // Starts the detection afresh; onFramebufferSize sets the flag again if the framebuffer still
    // turns out twice as dense.
    _inHighDensityMonitor = false;
}

void GLViewImpl::setFrameZoom(float zoom) {
    // A change below the tolerance is skipped, which spares a needless resize of the window.
    if (std::fabs(zoom - _frameZoom) < kEpsilon) {
        return;
    }
    _frameZoom = zoom;
    updateFrameSize();
}

void GLViewImpl::setCursorVisible(bool visible) {
    if (_window != nullptr) {
        glfwSetInputMode(_window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
    }
}

void GLViewImpl::setViewportInPoints(float x, float y, float width, float height) {
    // The factor from frame units to framebuffer pixels, which the base class does not have. At
    // scale 2, zoom 0.5 and ratio 1, a width of 300 design units becomes 300 pixels.
    const float f = static_cast<float>(_pixelRatio) * _frameZoom;
    const Rect& viewport = viewportRect();
    Camera::setDefaultViewport(Camera::Viewport{
        static_cast<int>(x * scaleX() * f + viewport.origin.x * f),
        static_cast<int>(y * scaleY() * f + viewport.origin.y * f),
        static_cast<unsigned>(width * scaleX() * f),
        static_cast<unsigned>(height * scaleY() * f),
    });
}

void GLViewImpl::setScissorInPoints(float x, float y, float width, float height) {
    Renderer* renderer = Director::instance()->renderer();
    if (renderer == nullptr) {
        return;
    }
    // The same factor as for the viewport, so that both cut the picture at the same pixels.
    const float f = static_cast<float>(_pixelRatio) * _frameZoom;
    const Rect& viewport = viewportRect();
    renderer->setScissorRect(static_cast<float>(static_cast<int>(x * scaleX() * f + viewport.origin.x * f)),
                             static_cast<float>(static_cast<int>(y * scaleY() * f + viewport.origin.y * f)),
                             static_cast<float>(static_cast<unsigned>(width * scaleX() * f)),
                             static_cast<float>(static_cast<unsigned>(height * scaleY() * f)));
}

Rect GLViewImpl::scissorRect() const {
    const Renderer* renderer = Director::instance()->renderer();
    if (renderer == nullptr) {
        return Rect::ZERO;
    }
    const float f = static_cast<float>(_pixelRatio) * _frameZoom;
    const Rect& viewport = viewportRect();
    const Rect r = renderer->scissorRect();
    // Runs the steps of setScissorInPoints backwards: first the origin in pixels is taken off,
    // then the scale and the factor are divided out. Fractions cut off there do not come back.
    return Rect((r.origin.x - viewport.origin.x * f) / (scaleX() * f),
                (r.origin.y - viewport.origin.y * f) / (scaleY() * f), r.size.width / (scaleX() * f),
                r.size.height / (scaleY() * f));
}

void GLViewImpl::setIcon(const std::string& path) { setIcons({path}); }

// Decodes each file and hands the images that worked to setIconImages. One bad file does not spoil
// the others.
void GLViewImpl::setIcons(const std::vector<std::string>& paths) {
    if (_window == nullptr || paths.empty()) {
        return;
    }
    std::vector<Image*> decoded;
    for (const std::string& path : paths) {
        auto* image = new Image();
        if (image->initWithImageFile(path)) {
            // Keeps the reference from new until the icons are set; an image that fails gives it
            // up at once.
            decoded.push_back(image);
        } else {
            writeLog("GLViewImpl::setIcons: %s does not decode; it is left out", path.c_str());
            image->release();
        }
    }
    setIconImages(std::vector<const Image*>(decoded.begin(), decoded.end()));
    // The images are needed only until setIconImages has copied their pixels.
    for (Image* image : decoded) {
        image->release();
    }
}

namespace {

// GLFW takes straight (not premultiplied) 8-bit RGBA.
bool iconPixels(const Image& image, std::vector<unsigned char>& rgba) {
    // Widened before multiplying so that the product does not overflow int.
    const auto pixels = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
    const unsigned char* data = image.data();
    const bool withAlpha = image.pixelFormat() == backend::PixelFormat::RGBA8888;
    const std::size_t bytesPerPixel = withAlpha ? 4 : 3;
    // Accepts 8-bit RGBA and RGB with at least as many bytes as the size calls for; more is
    // allowed. An image without pixels is refused.
    if ((!withAlpha && image.pixelFormat() != backend::PixelFormat::RGB888) || data == nullptr ||
        pixels == 0 || static_cast<std::size_t>(image.dataLen()) < pixels * bytesPerPixel) {
        return false;
    }
    rgba.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned char* in = data + i * bytesPerPixel;
        unsigned char* out = &rgba[i * 4];
        // Alpha is written first because the colour loop reads it from out[3]. RGB has none and
        // becomes opaque.
        out[3] = withAlpha ? in[3] : 255;
        for (std::size_t c = 0; c < 3; ++c) {
            const unsigned alpha = out[3];
            // Alpha 0 would divide by zero, and at 255 the colour is already the straight one.
            const bool unpremultiply =
                withAlpha && image.hasPremultipliedAlpha() && alpha != 0 && alpha != 255;
            // Divides the alpha back out, with half of it added for rounding: 64 at alpha 128
            // gives (16320 + 64) / 128 = 128. A colour larger than its alpha would pass 255 and is
            // capped.
            out[c] = unpremultiply
                         ? static_cast<unsigned char>(std::min(255u, (in[c] * 255u + alpha / 2) / alpha))
                         : in[c];
        }
    }
    return true;
}

}  // namespace

// Hands GLFW every image it can convert, as alternatives of one icon. If none can be converted the
// result is false and the present icon stays.
bool GLViewImpl::setIconImages(const std::vector<const Image*>& images) {
    if (_window == nullptr) {
        return false;
    }
    std::vector<std::vector<unsigned char>> pixels;
    std::vector<GLFWimage> icons;
    pixels.reserve(images.size());
    for (const Image* image : images) {
        std::vector<unsigned char> rgba;
        if (image == nullptr || !iconPixels(*image, rgba)) {
            writeLog(
                "GLViewImpl::setIconImages: an image of %d x %d is not 8-bit RGBA or RGB; it is left out",
                image != nullptr ? image->width() : 0, image != nullptr ? image->height() : 0);
            continue;
        }
        pixels.push_back(std::move(rgba));
        // GLFWimage only points at the bytes, so pixels must live until glfwSetWindowIcon returns.
        // Moving a row into the outer vector keeps its buffer, and the pointer is taken after the
        // move.
        icons.push_back(GLFWimage{image->width(), image->height(), pixels.back().data()});
    }
    if (icons.empty()) {
        writeLog("GLViewImpl::setIconImages: none of %zu image(s) can be an icon; the icon stays as it was",
                 images.size());
        return false;
    }
    // GLFW copies the pixels during this call, so the local buffers may go afterwards.
    glfwSetWindowIcon(_window, static_cast<int>(icons.size()), icons.data());
    return true;
}

void GLViewImpl::setDefaultIcon() {
    if (_window != nullptr) {
        // A count of zero tells GLFW to go back to the default icon.
        glfwSetWindowIcon(_window, 0, nullptr);
    }
}

GLViewImpl* GLViewImpl::current() { return currentView; }

void* GLViewImpl::nativeWindow() {
    return _window != nullptr ? detail::nativeWindowHandle(_window) : nullptr;
}

KeyCode GLViewImpl::keyCodeFor(int glfwKey) {
    // A key missing from the table is entered as None and returned as such; a key already there
    // keeps its value.
    return _keyMap.try_emplace(glfwKey, KeyCode::None).first->second;
}

// Mouse y counts down from the top while this result counts up from the viewport's lower edge.
// With a viewport at 0, height 640 and scale 2, a mouse y of 100 becomes (640 - 100) / 2 = 270.
// Touches take the raw position instead, since touchPoint does not flip.
Vector2D GLViewImpl::cursorInDesignUnits() const {
    const Rect& viewport = viewportRect();
    return Vector2D((_mouseX - viewport.origin.x) / scaleX(),
                    (viewport.origin.y + viewport.size.height - _mouseY) / scaleY());
}

// The left button also acts as a touch with id 0, dispatched before the mouse event. Every button
// gets its mouse event, whether or not the pointer is inside the viewport.
void GLViewImpl::onMouseButton(int button, int action) {
    const PlatformTouchId touchId = 0;
    if (button == GLFW_MOUSE_BUTTON_LEFT) {
        if (action == GLFW_PRESS) {
            // Set even if the press lies outside the viewport and starts no touch; the moves and
            // the end then meet an unknown id and are ignored.
            _captured = true;
            const Rect& viewport = viewportRect();
            // A viewport still at zero has not been worked out yet, so it cannot exclude a press.
            if (viewport.equals(Rect::ZERO) || viewport.containsPoint(Vector2D(_mouseX, _mouseY))) {
                touchesBegan(1, &touchId, &_mouseX, &_mouseY);
            }
        } else if (action == GLFW_RELEASE && _captured) {
            _captured = false;
            touchesEnded(1, &touchId, &_mouseX, &_mouseY);
        }
    }
    if (action == GLFW_PRESS) {
        dispatchMouse(EventMouse::MouseEventType::Down, cursorInDesignUnits(), button);
    } else if (action == GLFW_RELEASE) {
        dispatchMouse(EventMouse::MouseEventType::Up, cursorInDesignUnits(), button);
    }
}

// Holds are counted, so dialogs may nest; input comes back when each hold has been released.
void GLViewImpl::holdInput() {
    ++_inputHolds;
    // A press in progress would otherwise end, after the dialog, on whatever lies under the
    // pointer then.
    if (_captured) {
        // Cleared before the dispatch, so that a listener calling holdInput again does not cancel
        // twice.
        _captured = false;
        const PlatformTouchId touchId = 0;
        touchesCancelled(1, &touchId, &_mouseX, &_mouseY);
    }
}

void GLViewImpl::releaseInput() {
    // A release without a hold is ignored, which keeps the count from going below zero.
    if (_inputHolds > 0) {
        --_inputHolds;
    }
}

// Stores the pointer in frame units by dividing out the zoom, without dispatching anything.
void GLViewImpl::notePointerPosition(double x, double y) {
    _mouseX = static_cast<float>(x) / _frameZoom;
    _mouseY = static_cast<float>(y) / _frameZoom;
    // In this state onFramebufferSize has made the window half the frame's size, so positions are
    // doubled: with a 960 wide frame in a 480 wide window, 240 becomes 480.
    if (_inHighDensityMonitor && _pixelRatio == 1) {
        _mouseX *= 2.0f;
        _mouseY *= 2.0f;
    }
}

void GLViewImpl::onCursorPosition(double x, double y) {
    notePointerPosition(x, y);
    // Moves are reported as touches only during a press, while the mouse event below goes out for
    // every move.
    if (_captured) {
        const PlatformTouchId touchId = 0;
        touchesMoved(1, &touchId, &_mouseX, &_mouseY);
    }
    // An event carries one button: left goes before right and right before middle, and kNoButton
    // stands when none of them is down.
    int button = EventMouse::kNoButton;
    if (glfwGetMouseButton(_window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS) {
        button = GLFW_MOUSE_BUTTON_LEFT;
    } else if (glfwGetMouseButton(_window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS) {
        button = GLFW_MOUSE_BUTTON_RIGHT;
    } else if (glfwGetMouseButton(_window, GLFW_MOUSE_BUTTON_MIDDLE) == GLFW_PRESS) {
        button = GLFW_MOUSE_BUTTON_MIDDLE;
    }
    dispatchMouse(EventMouse::MouseEventType::Move, cursorInDesignUnits(), button);
}

void GLViewImpl::onScroll(double dx, double dy) {
    EventMouse event(EventMouse::MouseEventType::Scroll);
    // The vertical amount changes sign: a dy of 1 from GLFW reaches listeners as -1. The
    // horizontal one stays as it is.
    event.setScrollData(static_cast<float>(dx), -static_cast<float>(dy));
    const Vector2D cursor = cursorInDesignUnits();
    event.setCursorPosition(cursor.x, cursor.y);
    directorDispatcher()->dispatchEvent(&event);
}

void GLViewImpl::onKey(int key, int action, int glfwModifiers) {
    const KeyCode code = keyCodeFor(key);
    // Listeners hear of a press and a release once each; a held key's repeats go only to text
    // input below.
    if (action != GLFW_REPEAT) {
        EventKeyboard event(code, action == GLFW_PRESS, keyModifiersFor(glfwModifiers));
        directorDispatcher()->dispatchEvent(&event);
    }
    // Repeats count here, so holding Backspace or an arrow goes on deleting or moving.
    if (action == GLFW_PRESS || action == GLFW_REPEAT) {
        if (isControlKeyForTextInput(code)) {
            TextInputDispatcher::instance().dispatchControlKey(code);
        } else if (code == KeyCode::Backspace) {
            TextInputDispatcher::instance().dispatchDeleteBackward();
        }
    }
}

void GLViewImpl::onCharacter(unsigned int codePoint) {
    if (isIgnoredCodePoint(codePoint)) {
        return;
    }
    // A code point that is no valid character arrives as an empty text.
    TextInputDispatcher::instance().insertText(toUtf8(codePoint));
}

void GLViewImpl::onWindowPosition() { Director::instance()->setViewport(); }

// Notices when the window has moved between a normal and a high-density monitor by comparing the
// window size meant for the frame with the framebuffer. A 960 wide frame at zoom 1 and ratio 1
// with 1920 framebuffer pixels gives a factor of 0.5. Factors other than 0.5 and 2 change nothing.
void GLViewImpl::onFramebufferSize(int width, int height) {
    const Size frame = frameSize();
    const float scale = static_cast<float>(_pixelRatio) * _frameZoom;
    const float factorX = frame.width / static_cast<float>(width) * scale;
    const float factorY = frame.height / static_cast<float>(height) * scale;
    if (std::fabs(factorX - 0.5f) < kEpsilon && std::fabs(factorY - 0.5f) < kEpsilon) {
        _inHighDensityMonitor = true;
        // With high density enabled the ratio stays 1 and the window is halved, 960 to 480 at zoom
        // 1; otherwise the ratio is 2 and 960 x 0.5 x 2 leaves the window at 960.
        _pixelRatio = _highDensityEnabled ? 1 : 2;
        const float ratio = static_cast<float>(_pixelRatio);
        setWindowSize(frame.width * 0.5f * ratio * _frameZoom, frame.height * 0.5f * ratio * _frameZoom);
    } else if (std::fabs(factorX - 2.0f) < kEpsilon && std::fabs(factorY - 2.0f) < kEpsilon) {
        _inHighDensityMonitor = false;
        _pixelRatio = 1;
        setWindowSize(frame.width * _frameZoom, frame.height * _frameZoom);
    }
}

void GLViewImpl::onWindowSize(int width, int height) {
    // A minimised window can report a zero size, which must not become the frame. Without a policy
    // there is no layout to redo.
    if (width == 0 || height == 0 || resolutionPolicy() == ResolutionPolicy::Unset) {
        return;
    }
    resizeFrame(Size(static_cast<float>(width) / _frameZoom, static_cast<float>(height) / _frameZoom));
}

// Gives the view a new frame and lays the design out again with the same resolution and policy.
// The order matters: frame, then scales, then viewport, and the event last, so that its listeners
// read the new values.
void GLViewImpl::resizeFrame(const Size& frame) {
    // Copied before setFrameSize, which may write the design resolution that the returned
    // reference points to.
    const Size design = designResolution();
    const ResolutionPolicy policy = resolutionPolicy();
    setFrameSize(frame.width, frame.height);
    // Without a policy only the frame changes; no resize event is sent. onContentScale can come
    // here in that state, onWindowSize cannot.
    if (policy == ResolutionPolicy::Unset) {
        return;
    }
    setDesignResolution(design.width, design.height, policy);
    Director::instance()->setViewport();
    directorDispatcher()->dispatchCustomEvent("glview_window_resized");
}

// The window system's own rescaling of the window (Windows resizes it to a suggested
// rectangle) is not exact; the frame is set from the size as asked, so that a window moved
// back to its first monitor is exactly its first size again.
void GLViewImpl::onContentScale(float scale) {
    // Written as a negation so that a NaN scale is turned away along with zero and negative ones.
    if (!_options.followContentScale || !(scale > 0.0f)) {
        return;
    }
    // Starts from the size first asked for and not from the present one, so repeated changes do
    // not add up: 960 x 640 at 1.5 is 1440 x 960, and back at 1 it is 960 x 640.
    resizeFrame(Size(_unscaledFrameSize.width * scale, _unscaledFrameSize.height * scale));
}

// Reports the horizontal scale, or 1 while there is no window.
float GLViewImpl::windowContentScale() const {
    if (_window == nullptr) {
        return 1.0f;
    }
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    glfwGetWindowContentScale(_window, &scaleX, &scaleY);
    return scaleX;
}

void GLViewImpl::onIconify(bool iconified) {
    Application* application = Application::instance();
    // The window can change state while no application object exists, and then nobody needs to be
    // told.
    if (application == nullptr) {
        return;
    }
    if (iconified) {
        application->enterBackground();
    } else {
        application->enterForeground();
    }
}

void GLViewImpl::onFocus(bool focused) {
    directorDispatcher()->dispatchCustomEvent(focused ? "glview_window_focused" : "glview_window_unfocused");
}

void GLViewImpl::onDrop(int count, const char** paths) {
    // GLFW frees its paths when the callback returns; the listeners get their own copies.
    std::vector<std::string> dropped(paths, paths + count);
    // The listeners get a pointer to this local vector, so they must copy what they want to keep
    // before the dispatch returns.
    directorDispatcher()->dispatchCustomEvent(kFilesDroppedEventName, &dropped);
}

}  // namespace engine
