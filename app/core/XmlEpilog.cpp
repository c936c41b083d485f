/*
 * Scans the raw XML from one '<' to the next, without building a tree, to find where the root
 * element ends and what stands after it. Each construct is classified and measured, so that a '<'
 * inside a comment, CDATA or a quoted value is never taken for a tag. Start and end tags move a
 * depth counter, and its return to zero marks the root's end. From there the first text or markup
 * that is not a comment or instruction is the result, which a second function puts into words.
 */
#include "app/core/XmlEpilog.h"

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr std::string_view kXmlWhiteSpace = " \t\r\n";
// A message shows this much of a tag at most: the rest of a long line is no help.
constexpr std::size_t kLongestShownTag = 60;

enum class MarkupKind { startTag, emptyTag, endTag, commentOrInstruction, other };

// `end` is the offset just past the construct, where the scan goes on; npos means that it is never
// closed.
struct Markup {
    MarkupKind kind = MarkupKind::other;
    std::size_t end = std::string_view::npos;
};

// Callers start the search behind the opening marks, so the dashes of "<!-->" cannot also serve as
// the comment's end.
std::size_t endAfter(std::string_view xml, std::size_t from, std::string_view terminator) {
    const std::size_t found = xml.find(terminator, from);
    return found == std::string_view::npos ? found : found + terminator.size();
}

// A tag ends at the first '>' outside quoted attribute values. One that ends in "/>" is an
// empty element, even when it begins with "</": the library reads "</x/>" as the element x.
Markup tagAt(std::string_view xml, std::size_t nameStart, MarkupKind kind) {
    for (std::size_t cursor = nameStart; cursor < xml.size(); ++cursor) {
        const char c = xml[cursor];
        if (c == '"' || c == '\'') {
            cursor = xml.find(c, cursor + 1);
            if (cursor == std::string_view::npos) {
                return {};
            }
        } else if (c == '>') {
            // The test on `nameStart` keeps the slash of "</>" from being read as the one in "/>".
            return {cursor > nameStart && xml[cursor - 1] == '/' ? MarkupKind::emptyTag : kind, cursor + 1};
        }
    }
    return {};
}

// The construct that starts with the '<' at `at`, ended where the XML library ends it.
Markup markupAt(std::string_view xml, std::size_t at) {
    const std::string_view rest = xml.substr(at);
    if (rest.starts_with("<!--")) {
        return {MarkupKind::commentOrInstruction, endAfter(xml, at + 4, "-->")};
    }
    if (rest.starts_with("<?")) {
        return {MarkupKind::commentOrInstruction, endAfter(xml, at + 2, "?>")};
    }
    if (rest.starts_with("<![CDATA[")) {
        return {MarkupKind::other, endAfter(xml, at + 9, "]]>")};
    }
    // This prefix also fits comments and CDATA, so it must be tested after them.
    if (rest.starts_with("<!")) {
        return {MarkupKind::other, endAfter(xml, at + 2, ">")};
    }
    if (rest.starts_with("</")) {
        return tagAt(xml, at + 2, MarkupKind::endTag);
    }
    return tagAt(xml, at + 1, MarkupKind::startTag);
}

std::string shownTag(std::string_view rest) {
    const std::size_t close = rest.find('>');
    const std::size_t length = close == std::string_view::npos ? rest.size() : close + 1;
    if (length > kLongestShownTag) {
        return escapeControlCharacters(rest.substr(0, kLongestShownTag)) + "...";
    }
    return escapeControlCharacters(rest.substr(0, length));
}

}  // namespace

std::optional<std::size_t> findContentAfterRoot(std::string_view xml) {
    std::size_t depth = 0;
    bool rootEnded = false;
    for (std::size_t at = 0;;) {
        const std::size_t open = xml.find('<', at);
        if (rootEnded) {
            // In "<a><b/></a> x" the root ends at offset 11 and this finds the x at 12. Text that
            // starts beyond the next '<' is left for a later round, as the markup comes first.
            const std::size_t text = xml.find_first_not_of(kXmlWhiteSpace, at);
            if (text != std::string_view::npos && text < open) {
                return text;
            }
        }
        if (open == std::string_view::npos) {
            return std::nullopt;
        }
        const Markup markup = markupAt(xml, open);
        // Tested before the missing end below, so that an unclosed tag after the root is still
        // reported.
        if (rootEnded && markup.kind != MarkupKind::commentOrInstruction) {
            return open;
        }
        if (markup.end == std::string_view::npos) {
            return std::nullopt;
        }
        if (markup.kind == MarkupKind::startTag) {
            // The `depth > 0` test in the next branch keeps a stray closing tag from wrapping the
            // unsigned counter.
            ++depth;
        } else if (markup.kind == MarkupKind::endTag && depth > 0) {
            rootEnded = --depth == 0;
        } else if (markup.kind == MarkupKind::emptyTag) {
            // An empty tag leaves the depth alone, so it ends the root only when it is the root,
            // as in "<a/>".
            rootEnded = depth == 0;
        }
        at = markup.end;
    }
}

std::string describeContentAfterRoot(std::string_view rest) {
    if (rest.starts_with("</")) {
        return fmt::format("a closing tag ('{}')", shownTag(rest));
    }
    // CDATA is character data, so it falls through to "text" although it begins with '<'.
    if (rest.starts_with('<') && !rest.starts_with("<![CDATA[")) {
        return fmt::format("markup ('{}')", shownTag(rest));
    }
    return "text";
}

}  // namespace vemra::tallymark::tallymarker::parsers
