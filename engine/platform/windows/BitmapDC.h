// The process-wide GDI memory context that measures and draws system-font text in white into
// an off-screen 32-bit bitmap, keeping the current font between texts.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "engine/platform/SystemFontRasterizer.h"

namespace engine {

class BitmapDC {
public:
    // Created on first use and destroyed at exit; main thread only.
    static BitmapDC& instance();

    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;
    virtual ~BitmapDC();

    virtual HDC dc() const { return _dc; }
    virtual HBITMAP bitmap() const { return _bitmap; }

    // A name ending in ".ttf" adds that font file (found by the file utilities) and asks for
    // the face named like the file; otherwise the name after its last '/' is the face. False
    // when GDI cannot create the font; the stock GUI font is current then.
    bool setFont(const std::string& fontName, int size, bool bold);
    // Measures the text, places it in `width` x `height` (updated to the bitmap's size) by the
    // placement rules and draws it into a new bitmap. Returns DrawTextW's height, 0 on failure.
    int drawText(std::string_view text, int& width, int& height, RasterTextAlign align, bool enableWrap,
                 int maxSide);
    // The face GDI actually selected for the current font.
    std::string currentFaceName() const;
    void removeCustomFont();

private:
    BitmapDC();

    bool measure(const std::wstring& text, UINT format, int boxWidth, SIZE& measured) const;
    bool prepareBitmap(int width, int height);

    HDC _dc = nullptr;
    HBITMAP _bitmap = nullptr;
    HFONT _font = nullptr;
    std::string _fontFilePath;
    HWND _window = nullptr;
};

}  // namespace engine
