/*
 * Turns clipboard text into either a go-ahead or a message for the user. Leading noise is stripped
 * first, then the first remaining character decides: '<' returns nothing, and anything else is
 * quoted back through the excerpt. Only that one character is tested, so a text that passes can
 * still be broken XML.
 */
#include "app/shell/PastedText.h"

namespace vemra::tallymark::scenes {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kWhiteSpace = " \t\r\n";
// Characters of the first line shown back, enough to recognise what was copied.
constexpr std::size_t kExcerptCharacters = 40;

bool isUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

std::string_view withoutLeadingNoise(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    const std::size_t start = text.find_first_not_of(kWhiteSpace);
    // substr() throws when it starts at npos, so a text of white space alone needs its own case.
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// The first line's first characters; "..." marks a cut.
std::string excerpt(std::string_view text) {
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    std::size_t end = 0;
    std::size_t characters = 0;
    while (end < line.size() && characters < kExcerptCharacters) {
        // Takes one byte and the continuation bytes behind it as one character, so the cut never
        // splits valid UTF-8: forty two-byte letters end at 80.
        ++end;
        while (end < line.size() && isUtf8Continuation(line[end])) ++end;
        ++characters;
    }
    std::string shown(line.substr(0, end));
    if (end < line.size() || line.size() < text.size()) shown += "...";
    return shown;
}

}  // namespace

std::string noTextOnClipboardMessage() {
    return std::string("The clipboard holds no text. ") + kCopyAnExport;
}

std::optional<std::string> notAnExportMessage(std::string_view text) {
    const std::string_view start = withoutLeadingNoise(text);
    if (start.empty()) return std::string("The clipboard holds only an empty text. ") + kCopyAnExport;
    if (start.front() == '<') return std::nullopt;
    return "The clipboard holds text that is not an export: \"" + excerpt(start) + "\". " + kCopyAnExport;
}

}  // namespace vemra::tallymark::scenes
