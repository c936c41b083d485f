/*
 * Draws system-font text into an off-screen bitmap through one shared GDI memory context. drawText
 * converts the UTF-8 text, measures it with the current font, lets the placement rules fix the
 * bitmap's size, then draws white on black. The font chosen by setFont stays current across texts
 * until it is replaced or removed. The font and the bitmap are selected into the context only for
 * the length of a call and the previous objects are put back, which is what allows them to be
 * deleted later.
 */
#include "engine/platform/windows/BitmapDC.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

// A stock object belongs to the system, so the code compares against this handle before it deletes
// a font.
HFONT stockGuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// MultiByteToWideChar turns malformed UTF-8 into U+FFFD; an empty result means it failed.
std::wstring toUtf16(std::string_view text) {
    if (text.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length) !=
        length) {
        return {};
    }
    return wide;
}

// `length` counts UTF-16 units without a terminator, so the result has no trailing zero.
std::string toUtf8(const wchar_t* text, int length) {
    if (length <= 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// DrawTextW takes a single '&' as a mnemonic prefix and hides it; doubled it shows.
std::wstring withAmpersandsShown(std::wstring text) {
    // Stepping by 2 jumps over the pair just made; a step of 1 would find the inserted '&' again
    // and never end. "a&b" becomes "a&&b" with the search resuming at index 3.
    for (std::size_t at = text.find(L'&'); at != std::wstring::npos; at = text.find(L'&', at + 2)) {
        text.insert(at, 1, L'&');
    }
    return text;
}

// lfFaceName holds 32 bytes with its terminator; a longer name is cut, never run over.
void copyFaceName(LOGFONTA& font, const std::string& faceName) {
    const std::size_t length = std::min(faceName.size(), sizeof(font.lfFaceName) - 1);
    std::memcpy(font.lfFaceName, faceName.data(), length);
    font.lfFaceName[length] = '\0';
}

// Compares only what setFont varies: height, weight and face name. The quality is left out, since
// setFont sets it after this comparison.
bool sameFont(const LOGFONTA& a, const LOGFONTA& b) {
    return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight &&
           std::strncmp(a.lfFaceName, b.lfFaceName, sizeof(a.lfFaceName)) == 0;
}

UINT horizontalFormat(RasterTextAlign align) {
    // Any value other than 2 or 3 gives 0, which is DT_LEFT.
    if (horizontalNibble(align) == 2) return DT_RIGHT;
    if (horizontalNibble(align) == 3) return DT_CENTER;
    return 0;
}

}  // namespace

BitmapDC& BitmapDC::instance() {
    static BitmapDC context;
    return context;
}

BitmapDC::BitmapDC() : _font(stockGuiFont()) {
    // The screen's context serves only as the model for the memory context and is released at
    // once. If creation fails, `_dc` stays null and drawText and currentFaceName return early.
    HDC screen = GetDC(nullptr);
    _dc = CreateCompatibleDC(screen);
    if (screen) ReleaseDC(nullptr, screen);
    if (!_dc) writeLog("BitmapDC: CreateCompatibleDC failed (error %lu)", GetLastError());
}

BitmapDC::~BitmapDC() {
    if (_bitmap) DeleteObject(_bitmap);
    removeCustomFont();
    if (_dc) DeleteDC(_dc);
}

// Falls back to the stock font and undoes what setFont acquired. The font object goes before the
// file resource it may have come from. The path is converted the same way as in setFont, because
// RemoveFontResourceW has to be given the name that was added.
void BitmapDC::removeCustomFont() {
    HFONT stock = stockGuiFont();
    if (_font && _font != stock) DeleteObject(_font);
    _font = stock;
    if (_fontFilePath.empty()) return;
    const std::wstring widePath = toUtf16(_fontFilePath);
    if (!widePath.empty()) RemoveFontResourceW(widePath.c_str());
    if (_window) PostMessageW(_window, WM_FONTCHANGE, 0, 0);
    _fontFilePath.clear();
}

bool BitmapDC::setFont(const std::string& fontName, int size, bool bold) {
    LOGFONTA requested{};
    // Starting from the stock GUI font fills in the attributes the caller cannot choose, and
    // supplies the face when `fontName` is empty.
    if (GetObjectA(stockGuiFont(), sizeof(requested), &requested) == 0) return false;
    std::string fontPath;
    if (!fontName.empty()) {
        std::string faceName;
        FileUtils* files = FileUtils::instance();
        if (files && files->extensionOf(fontName) == ".ttf") {
            fontPath = files->resolvePath(fontName);
            const std::size_t slash = fontName.rfind('/');
            faceName = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
            // "fonts/Title.ttf" gives the face "Title". The face is taken from the file name and
            // not read from the font, so the two must agree for GDI to find it.
            faceName = faceName.substr(0, faceName.rfind('.'));
        } else {
            const std::size_t slash = fontName.rfind('/');
            faceName = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
        }
        requested.lfCharSet = DEFAULT_CHARSET;
        copyFaceName(requested, faceName);
    }
    // A negative height asks GDI for character height rather than cell height: size 24 becomes
    // -24. Size 0 keeps the stock font's height.
    if (size != 0) requested.lfHeight = -size;
    requested.lfWeight = bold ? FW_BOLD : FW_NORMAL;

    LOGFONTA current{};
    // Asking for the font already in use returns before anything is released, so repeated calls
    // with the same font do not reload its file.
    if (_font && GetObjectA(_font, sizeof(current), &current) != 0 && sameFont(current, requested))
        return true;

    removeCustomFont();
    if (!fontPath.empty()) {
        const std::wstring widePath = toUtf16(fontPath);
        // The path is remembered only if the file was really added, so removeCustomFont removes
        // just what was loaded here. If adding fails, the font is still created and GDI picks a
        // substitute face; currentFaceName shows which.
        if (!widePath.empty() && AddFontResourceW(widePath.c_str()) > 0) {
            _fontFilePath = fontPath;
            if (_window) PostMessageW(_window, WM_FONTCHANGE, 0, 0);
        }
    }
    requested.lfQuality = ANTIALIASED_QUALITY;
    HFONT created = CreateFontIndirectA(&requested);
    if (!created) {
        _font = stockGuiFont();
        return false;
    }
    _font = created;
    return true;
}

std::string BitmapDC::currentFaceName() const {
    if (!_dc) return {};
    // GDI maps a requested font to a real face when it is selected, so the name can be read only
    // while the font is in the context.
    HGDIOBJ previous = SelectObject(_dc, _font);
    wchar_t face[LF_FACESIZE] = {};
    const int length = GetTextFaceW(_dc, LF_FACESIZE, face);
    if (previous) SelectObject(_dc, previous);
    // GetTextFaceW counts the terminator.
    return toUtf8(face, length > 0 ? length - 1 : 0);
}

bool BitmapDC::measure(const std::wstring& text, UINT format, int boxWidth, SIZE& measured) const {
    // The box starts at 0,0, so after DT_CALCRECT its right and bottom edges are the text's width
    // and height. A width of 0 or less means no box was given.
    RECT rect{0, 0, boxWidth > 0 ? boxWidth : 0, 0};
    HGDIOBJ previous = SelectObject(_dc, _font);
    if (!previous) return false;
    const int result = DrawTextW(_dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    SelectObject(_dc, previous);
    if (result == 0) return false;
    measured = {rect.right, rect.bottom};
    return true;
}

bool BitmapDC::prepareBitmap(int width, int height) {
    // The former bitmap dies here, so a handle obtained earlier through bitmap() is no longer
    // usable. If creation fails, `_bitmap` is null rather than stale.
    if (_bitmap) DeleteObject(_bitmap);
    _bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    return _bitmap != nullptr;
}

// `width` and `height` go in as the wanted box and come out as the bitmap's size, but only on
// success. Each failure path returns 0 and leaves them alone.
int BitmapDC::drawText(std::string_view text, int& width, int& height, RasterTextAlign align, bool enableWrap,
                       int maxSide) {
    if (!_dc || text.empty()) return 0;
    std::wstring wide = toUtf16(text);
    if (wide.empty()) {
        writeLog("BitmapDC::drawText: the text could not be converted to UTF-16 (error %lu)", GetLastError());
        return 0;
    }
    // Searching the UTF-8 bytes is enough: the '&' byte never occurs inside a multi-byte
    // character. Doubling must come before measuring, so that both DrawTextW calls see the same
    // string.
    if (text.find('&') != std::string_view::npos) wide = withAmpersandsShown(std::move(wide));

    UINT format = DT_WORDBREAK | (enableWrap ? 0 : DT_SINGLELINE) | horizontalFormat(align);
    UINT measuring = DT_CALCRECT | (enableWrap ? 0 : DT_SINGLELINE);
    // Breaking lines while measuring makes sense only against a given width; without one the box
    // takes the text's natural width.
    if (width > 0) measuring |= DT_WORDBREAK | horizontalFormat(align);
    SIZE measured{0, 0};
    if (!measure(wide, measuring, width, measured)) {
        writeLog("BitmapDC::drawText: DrawTextW could not measure the text");
        return 0;
    }

    const TextPlacement placement = placeMeasuredText(measured.cx, measured.cy, width, height, align);
    if (placement.width <= 0 || placement.height <= 0) {
        writeLog("rasterizeSystemFontText: the text measures %d x %d pixels, nothing to draw",
                 placement.width, placement.height);
        return 0;
    }
    // Checked before the bitmap is created, so an oversized text costs no allocation.
    if (placement.width > maxSide || placement.height > maxSide) {
        writeLog("rasterizeSystemFontText: the text needs %d x %d pixels, more than the largest side of %d",
                 placement.width, placement.height, maxSide);
        return 0;
    }
    if (!placement.clip) format |= DT_NOCLIP;
    if (!prepareBitmap(placement.width, placement.height)) {
        writeLog("BitmapDC::drawText: CreateBitmap of %d x %d failed", placement.width, placement.height);
        return 0;
    }

    HGDIOBJ previousFont = SelectObject(_dc, _font);
    HGDIOBJ previousBitmap = SelectObject(_dc, _bitmap);
    int result = 0;
    // A new bitmap's bits are undefined: start from black so only the glyphs carry coverage.
    if (previousFont && previousBitmap && PatBlt(_dc, 0, 0, placement.width, placement.height, BLACKNESS)) {
        SetBkMode(_dc, TRANSPARENT);
        SetTextColor(_dc, RGB(255, 255, 255));
        RECT rect{placement.left, placement.top, placement.right, placement.bottom};
        result = DrawTextW(_dc, wide.c_str(), static_cast<int>(wide.size()), &rect, format);
    }
    // Only selections that succeeded are undone. Leaving `_bitmap` selected would make the
    // DeleteObject in the next prepareBitmap fail.
    if (previousBitmap) SelectObject(_dc, previousBitmap);
    if (previousFont) SelectObject(_dc, previousFont);
    if (result == 0) {
        writeLog("BitmapDC::drawText: DrawTextW could not draw the text");
        return 0;
    }
    width = placement.width;
    height = placement.height;
    return result;
}

}  // namespace engine
