// Where the text of an import came from, as the messages about it name it: a file by its
// path, or another source, such as the clipboard, by the words that name it in a sentence.
#pragma once

#include <string>

namespace vemra::tallymark::tallymarker::parsers {

class ImportSource {
public:
    static ImportSource file(std::string path);
    // `phrase` names the source inside a sentence, in lower case: "the clipboard".
    static ImportSource described(std::string phrase);

    bool isFile() const { return _isFile; }
    // The path of a file, or the phrase, as given.
    const std::string& name() const { return _name; }
    // "the file '/x/export.xml'" or "the clipboard", control characters escaped.
    std::string phrase() const;
    // The same, to begin a sentence: "The file '/x/export.xml'", "The clipboard".
    std::string sentenceStart() const;

private:
    ImportSource(std::string name, bool isFile) : _name(std::move(name)), _isFile(isFile) {}

    std::string _name;
    bool _isFile;
};

}  // namespace vemra::tallymark::tallymarker::parsers
