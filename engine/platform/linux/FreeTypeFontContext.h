// The process-wide FreeType library and the face the last system-font text was drawn with,
// resolved from a font name through a small alias table, font files and fontconfig.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include "engine/base/Data.h"

namespace engine {

// A glyph as drawn at the current face and size: its advance and its coverage bitmap placed
// relative to the pen on the baseline (left and top as FreeType reports them).
struct RenderedGlyph {
    FT_UInt index = 0;
    FT_Pos advance = 0;  // 26.6 pixels
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

class FreeTypeFontContext {
public:
    // Created on first use, on the main thread only; null when FreeType cannot start.
    static FreeTypeFontContext* instance();

    FreeTypeFontContext(const FreeTypeFontContext&) = delete;
    FreeTypeFontContext& operator=(const FreeTypeFontContext&) = delete;
    ~FreeTypeFontContext();

    // Makes the named font current at `pixelSize` pixels per em (0: the default size). False
    // when the name is not known; the default font is current then. The face stays loaded
    // while the same name is asked for again.
    bool setFont(const std::string& fontName, int pixelSize);
    // Null only when not even the default font could be loaded.
    FT_Face face() const { return _face; }

    int ascent() const;
    int lineHeight() const;
    // 26.6 pixels between two glyphs; 0 when the face has no kerning.
    FT_Pos kerning(FT_UInt left, FT_UInt right) const;
    // Null when FreeType cannot load or render the glyph.
    const RenderedGlyph* glyphFor(char32_t codePoint);

private:
    FreeTypeFontContext(FT_Library library, FcConfig* fonts) : _library(library), _fonts(fonts) {}

    bool loadNamedFace(const std::string& fontName);
    bool loadFaceFile(const std::string& path, int faceIndex);
    bool loadFaceBytes(Data bytes);
    bool loadDefaultFace();
    void releaseFace();
    void applyPixelSize(int pixelSize);

    FT_Library _library = nullptr;
    // Our own fontconfig configuration, so that everything it holds goes with the context.
    FcConfig* _fonts = nullptr;
    FT_Face _face = nullptr;
    // The bytes of a font file read through the file utilities; FreeType reads them in place.
    Data _faceBytes;
    std::string _fontName;
    bool _fontNameKnown = false;
    bool _hasFontName = false;
    int _pixelSize = 0;
    std::unordered_map<char32_t, RenderedGlyph> _glyphs;
};

}  // namespace engine
