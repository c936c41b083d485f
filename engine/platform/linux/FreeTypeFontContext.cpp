/*
 * Turns a font name and a pixel size into a loaded FreeType face, and serves metrics, kerning and
 * rendered glyphs from it. A name ending in .ttf is read as bytes through the file utilities;
 * another name goes through the alias table to fontconfig, and a name that cannot be loaded falls
 * back to fontconfig's sans-serif. The measuring and glyph methods work on whatever face and size
 * setFont left current, so setFont has to come first. Rendered glyphs are cached by code point and
 * dropped when the face or the size changes.
 */
#include "engine/platform/linux/FreeTypeFontContext.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

// The size Windows' default GUI font has, so that a label without a size looks alike.
constexpr int kDefaultPixelSize = 11;
// Glyphs are kept per face and size; a text with more distinct glyphs than this starts over.
constexpr std::size_t kMaxCachedGlyphs = 1024;

struct FontAlias {
    // Has to be in lower case, because it is compared with the lowered name.
    std::string_view requested;
    const char* family;
};

// Windows font names the program and its users ask for, mapped to the metric-compatible
// Liberation families that Debian's fonts-liberation installs.
constexpr std::array<FontAlias, 4> kFontAliases = {{
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
}};

std::string lowerCased(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for the negative values
    // that bytes above 127 have where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// "Arial" is lowered to "arial" and gives "Liberation Sans"; a name outside the table comes back
// unchanged, in its own case.
std::string familyForFaceName(const std::string& faceName) {
    const std::string lower = lowerCased(faceName);
    for (const FontAlias& alias : kFontAliases) {
        if (alias.requested == lower) return alias.family;
    }
    return faceName;
}

// The part after the last '/', empty when the name ends in one.
std::string faceNameOf(const std::string& fontName) {
    const std::size_t slash = fontName.rfind('/');
    return slash == std::string::npos ? fontName : fontName.substr(slash + 1);
}

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPointer = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontFileLocation {
    std::string path;
    // Selects a face within the file, since a font collection holds several.
    int faceIndex = 0;
};

// A font can carry several family names, so they are tried in turn, ignoring case, until
// fontconfig has no more.
bool matchHasFamily(FcPattern* match, const std::string& family) {
    FcChar8* found = nullptr;
    for (int index = 0; FcPatternGetString(match, FC_FAMILY, index, &found) == FcResultMatch; ++index) {
        if (strcasecmp(reinterpret_cast<const char*>(found), family.c_str()) == 0) return true;
    }
    return false;
}

// fontconfig always offers some font; `requireFamily` refuses one of another family, so an
// unknown name is reported instead of drawn in whatever fontconfig substitutes.
std::optional<FontFileLocation> findRegularFace(FcConfig* fonts, const std::string& family,
                                                bool requireFamily) {
    PatternPointer pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch, which expects a pattern completed by the
    // configuration's rules and the defaults.
    if (!FcConfigSubstitute(fonts, pattern.get(), FcMatchPattern)) return std::nullopt;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPointer match(FcFontMatch(fonts, pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;
    if (requireFamily && !matchHasFamily(match.get(), family)) return std::nullopt;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    // The string belongs to the match, so the path is copied before the match is destroyed on
    // return.
    FontFileLocation location{reinterpret_cast<const char*>(file), 0};
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &location.faceIndex);
    return location;
}

}  // namespace

FreeTypeFontContext* FreeTypeFontContext::instance() {
    // Runs once; a null result is kept as well, so a failed start is not tried again.
    static const std::unique_ptr<FreeTypeFontContext> context = []() -> std::unique_ptr<FreeTypeFontContext> {
        FT_Library library = nullptr;
        if (const FT_Error error = FT_Init_FreeType(&library); error != 0) {
            writeLog("FreeTypeFontContext: FreeType could not start (error %d)", error);
            return nullptr;
        }
        FcConfig* fonts = FcInitLoadConfigAndFonts();
        if (!fonts) {
            writeLog("FreeTypeFontContext: fontconfig could not load its configuration");
            // No context owns the library yet, so it is released here.
            FT_Done_FreeType(library);
            return nullptr;
        }
        return std::unique_ptr<FreeTypeFontContext>(new FreeTypeFontContext(library, fonts));
    }();
    return context.get();
}

// The face goes before the library, because FT_Done_FreeType destroys the faces still open and
// would leave _face dangling.
FreeTypeFontContext::~FreeTypeFontContext() {
    releaseFace();
    FT_Done_FreeType(_library);
    FcConfigDestroy(_fonts);
}

bool FreeTypeFontContext::setFont(const std::string& fontName, int pixelSize) {
    // A missing face forces another attempt even for the same name. Otherwise a repeated name
    // skips the lookup and returns the remembered answer, so an unknown name keeps giving false
    // while the default font stays loaded.
    if (!_hasFontName || fontName != _fontName || !_face) {
        releaseFace();
        _fontNameKnown = loadNamedFace(fontName);
        if (!_fontNameKnown) loadDefaultFace();
        _fontName = fontName;
        _hasFontName = true;
    }
    applyPixelSize(pixelSize > 0 ? pixelSize : kDefaultPixelSize);
    return _fontNameKnown;
}

bool FreeTypeFontContext::loadNamedFace(const std::string& fontName) {
    FileUtils* files = FileUtils::instance();
    if (files && files->extensionOf(fontName) == ".ttf") {
        const std::string path = files->resolvePath(fontName);
        // A font file that cannot be resolved or opened fails here, without asking fontconfig for
        // a font of that name.
        return !path.empty() && loadFaceBytes(files->readBytes(path));
    }
    const std::string faceName = faceNameOf(fontName);
    // An empty name counts as known when the default font loads.
    if (faceName.empty()) return loadDefaultFace();
    const std::optional<FontFileLocation> location =
        findRegularFace(_fonts, familyForFaceName(faceName), true);
    return location && loadFaceFile(location->path, location->faceIndex);
}

bool FreeTypeFontContext::loadDefaultFace() {
    // The family is not required to match: "sans-serif" is a generic name that stands for
    // whichever font fontconfig prefers.
    const std::optional<FontFileLocation> location = findRegularFace(_fonts, "sans-serif", false);
    if (location && loadFaceFile(location->path, location->faceIndex)) return true;
    writeLog("FreeTypeFontContext: fontconfig offers no default font");
    return false;
}

bool FreeTypeFontContext::loadFaceFile(const std::string& path, int faceIndex) {
    // Overwrites _face without releasing it, so setFont calls releaseFace beforehand.
    if (FT_New_Face(_library, path.c_str(), faceIndex, &_face) != 0) {
        _face = nullptr;
        return false;
    }
    return true;
}

bool FreeTypeFontContext::loadFaceBytes(Data bytes) {
    if (bytes.isNull()) return false;
    // Moved into the member before the face is opened, so that FreeType's pointer outlives this
    // call's parameter.
    _faceBytes = std::move(bytes);
    if (FT_New_Memory_Face(_library, _faceBytes.bytes(), static_cast<FT_Long>(_faceBytes.size()), 0,
                           &_face) != 0) {
        _face = nullptr;
        _faceBytes.clear();
        return false;
    }
    return true;
}

// The face is closed before its bytes are cleared, since it may still read them. Setting the size
// to 0 makes the next applyPixelSize run for the new face even when the requested size is the
// same.
void FreeTypeFontContext::releaseFace() {
    if (_face) FT_Done_Face(_face);
    _face = nullptr;
    _faceBytes.clear();
    _glyphs.clear();
    _pixelSize = 0;
}

void FreeTypeFontContext::applyPixelSize(int pixelSize) {
    if (!_face || pixelSize == _pixelSize) return;
    _glyphs.clear();
    // A failed call records 0, which no size from setFont equals, so the next setFont tries again.
    _pixelSize = FT_Set_Pixel_Sizes(_face, 0, static_cast<FT_UInt>(pixelSize)) == 0 ? pixelSize : 0;
}

int FreeTypeFontContext::ascent() const {
    // Metrics are in 26.6 units, 64 to a pixel, and adding 63 rounds up: 650 gives 713 >> 6 = 11,
    // while 640 gives exactly 10.
    return _face ? static_cast<int>((_face->size->metrics.ascender + 63) >> 6) : 0;
}

int FreeTypeFontContext::lineHeight() const {
    if (!_face) return 0;
    // The descender is negative below the baseline, hence the sign change. It is rounded up
    // separately from the ascent: -138 gives 201 >> 6 = 3, so with an ascent of 11 the line is 14
    // pixels high.
    return ascent() + static_cast<int>((-_face->size->metrics.descender + 63) >> 6);
}

// Takes glyph indices, as in RenderedGlyph::index, not code points. Index 0 is the missing glyph
// and gets no kerning.
FT_Pos FreeTypeFontContext::kerning(FT_UInt left, FT_UInt right) const {
    if (!_face || !FT_HAS_KERNING(_face) || left == 0 || right == 0) return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(_face, left, right, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return delta.x;
}

// The returned pointer holds until the cache is cleared, which a new face, a new size or a miss on
// a full cache does. Other insertions leave it valid, because unordered_map does not move its
// elements.
const RenderedGlyph* FreeTypeFontContext::glyphFor(char32_t codePoint) {
    if (!_face) return nullptr;
    if (const auto cached = _glyphs.find(codePoint); cached != _glyphs.end()) return &cached->second;
    // A code point the face lacks gives index 0, so the face's missing-glyph shape is rendered and
    // cached for it.
    const FT_UInt index = FT_Get_Char_Index(_face, codePoint);
    if (FT_Load_Glyph(_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return nullptr;
    const FT_GlyphSlot slot = _face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The copy below takes one byte per pixel, which other pixel modes do not have.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return nullptr;
    RenderedGlyph glyph;
    glyph.index = index;
    glyph.advance = slot->advance.x;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows));
    for (int row = 0; row < glyph.rows; ++row) {
        // Source rows are pitch bytes apart, while coverage is packed: with width 5 and pitch 8,
        // row 2 is read from byte 16 and written from byte 10.
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::copy_n(source, glyph.width,
                    glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
    }
    // Cleared before the insertion, so the glyph being returned survives.
    if (_glyphs.size() >= kMaxCachedGlyphs) _glyphs.clear();
    return &_glyphs.emplace(codePoint, std::move(glyph)).first->second;
}

}  // namespace engine
