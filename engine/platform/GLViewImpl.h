// The desktop program's view: one top-level window with an OpenGL context, created through
// GLFW, with the GL entry points loaded through GLEW. It turns GLFW's callbacks into engine
// input: the left mouse button is touch 0, every mouse action is also a mouse event, keys are
// keyboard events and typed text goes to the text-input dispatcher.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/EventKeyboard.h"
#include "engine/platform/GLView.h"

struct GLFWwindow;
struct GLFWmonitor;

namespace engine {

class Image;

// The custom event dispatched when files are dropped on the window. Its user data is a
// `const std::vector<std::string>*` with their full paths in UTF-8, in the order dropped,
// valid only while the event is dispatched.
inline constexpr const char* kFilesDroppedEventName = "glview_files_dropped";

// What a window asks of the window system beyond its rectangle, title and resizability.
struct WindowOptions {
    // The window's size is the rectangle's times the content scale the window system reports
    // for it (X11's Xft.dpi / 96, the monitor's DPI / 96 on Windows), and follows that scale
    // when the window system reports a change.
    bool followContentScale = false;
    // X11's WM_CLASS, by which desktop entries and window managers know the program's
    // windows. Both empty leaves GLFW's choice, the title.
    std::string windowClass;
    std::string windowInstance;
};

class GLViewImpl : public GLView {
public:
    // Null when the window or its OpenGL context cannot be used; the reason has then been
    // shown in a message box.
    static GLViewImpl* createWithRect(const std::string& viewName, Rect rect, float frameZoom = 1.0f,
                                      bool resizable = false, const WindowOptions& options = {});

    ~GLViewImpl() override;

    // Asks the window to close, forgets it and gives up the caller's reference.
    void shutDown() override;
    bool isContextReady() override { return _window != nullptr; }
    void swapBuffers() override;
    void setTextInputActive(bool) override {}
    bool shouldClose() override;
    void pollEvents() override;
    void waitEvents(double timeoutSeconds) override;
    void wakeUp() override;

    // Also resizes the window.
    void setFrameSize(float width, float height) override;
    void setFrameZoom(float zoom) override;
    float frameZoom() const override { return _frameZoom; }
    void setCursorVisible(bool visible) override;
    int pixelRatio() const override { return _pixelRatio; }
    // Window-system pixels per screen unit for this window, as the window system reports it;
    // 1.0 without a window.
    float windowContentScale() const;

    void setViewportInPoints(float x, float y, float width, float height) override;
    void setScissorInPoints(float x, float y, float width, float height) override;
    Rect scissorRect() const override;

    // Decodes each file through Image; the files that do not decode are left out with a log
    // line. Nothing decoding leaves the icon as it was.
    void setIcon(const std::string& path) override;
    void setIcons(const std::vector<std::string>& paths) override;
    // Images of 8-bit RGBA or RGB pixels, in the sizes the window manager picks from. False,
    // with a log line, when none of them can be an icon.
    bool setIconImages(const std::vector<const Image*>& images);
    void setDefaultIcon() override;

    // While one of the program's own dialogs runs its loop over the window, input to the window
    // (buttons, pointer, keys, text, scrolling, drops) is read and dropped instead of waiting
    // in the queue until the dialog closes, where it would start actions the user never saw
    // begin. The window's state (size, focus, closing, redraws) is handled as ever. Holds nest.
    void holdInput();
    void releaseInput();
    bool inputHeld() const { return _inputHolds > 0; }

    void* nativeWindow() override;
    GLFWwindow* window() const { return _window; }

    // The one desktop view, or null; its window is null before it opens and after shutDown().
    static GLViewImpl* current();

    // The engine's key for a GLFW key; keys the table does not know map to KeyCode::None.
    KeyCode keyCodeFor(int glfwKey);

protected:
    explicit GLViewImpl(bool initGlfw);
    bool initWithRect(const std::string& viewName, Rect rect, float frameZoom, bool resizable,
                      const WindowOptions& options = {});

private:
    friend struct GlfwCallbacks;

    bool createWindow(const std::string& viewName, Rect& rect, bool resizable);
    bool checkOpenGL();
    void updateFrameSize();
    void setWindowSize(float width, float height);
    void resizeFrame(const Size& frame);
    Vector2D cursorInDesignUnits() const;

    void onError(int code, const char* description);
    void onMouseButton(int button, int action);
    void notePointerPosition(double x, double y);
    void onCursorPosition(double x, double y);
    void onScroll(double dx, double dy);
    void onKey(int key, int action, int glfwModifiers);
    void onCharacter(unsigned int codePoint);
    void onWindowPosition();
    void onFramebufferSize(int width, int height);
    void onWindowSize(int width, int height);
    void onContentScale(float scale);
    void onIconify(bool iconified);
    void onFocus(bool focused);
    void onDrop(int count, const char** paths);

    bool _captured = false;
    // Kept because the view's data model names it; a desktop window has no touch screen and
    // nothing reads it.
    bool _supportTouch = false;
    bool _inHighDensityMonitor = false;
    // Kept because the view's data model names it; nothing sets it, so a high-density screen
    // always gets pixel ratio 2.
    bool _highDensityEnabled = false;
    int _pixelRatio = 1;
    float _frameZoom = 1.0f;
    GLFWwindow* _window = nullptr;
    // Kept because the view's data model names it; the view is always windowed, so it stays
    // null.
    GLFWmonitor* _monitor = nullptr;
    std::string _glfwErrorText;
    // False once glfwInit has failed; a view made with initGlfw false relies on its maker's.
    bool _glfwReady = true;
    WindowOptions _options;
    // The rectangle's size as asked, before the content scale.
    Size _unscaledFrameSize;
    int _inputHolds = 0;
    float _mouseX = 0.0f;
    float _mouseY = 0.0f;
    std::unordered_map<int, KeyCode> _keyMap;
};

}  // namespace engine
