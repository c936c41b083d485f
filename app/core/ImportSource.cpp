/*
 * Words an import's origin for messages. The name is stored as given and escaped only when a
 * phrase is built.
 */
#include "app/core/ImportSource.h"

#include <utility>

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"

namespace vemra::tallymark::tallymarker::parsers {

ImportSource ImportSource::file(std::string path) { return {std::move(path), true}; }

ImportSource ImportSource::described(std::string phrase) { return {std::move(phrase), false}; }

std::string ImportSource::phrase() const {
    return _isFile ? fmt::format("the file '{}'", escapeControlCharacters(_name))
                   : escapeControlCharacters(_name);
}

std::string ImportSource::sentenceStart() const {
    std::string start = phrase();
    // front() needs a non-empty string; only a to z is raised, so "the clipboard" becomes "The
    // clipboard".
    if (!start.empty() && start.front() >= 'a' && start.front() <= 'z') {
        start.front() = static_cast<char>(start.front() - 'a' + 'A');
    }
    return start;
}

}  // namespace vemra::tallymark::tallymarker::parsers
