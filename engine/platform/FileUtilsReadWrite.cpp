// The file utilities' reading and writing: whole files as text, bytes and property lists.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/base/PropertyList.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {

// An empty name yields notExists, while a name the search cannot find yields openFailed. Both
// return before the buffer is touched.
ReadStatus FileUtils::readContents(const std::string& name, ResizableBuffer& buffer,
                                   std::uint64_t limit) const {
    if (name.empty()) {
        writeLog("FileUtils::readContents: the file name is empty");
        return ReadStatus::notExists;
    }
    const std::string fullPath = resolvePath(name);
    if (fullPath.empty()) {
        writeLog("FileUtils::readContents: '%s' is not in any search path", name.c_str());
        return ReadStatus::openFailed;
    }
    // The caller can lower the cap but not raise it above kReadLimit.
    return readFileAt(fullPath, buffer, std::min(limit, kReadLimit)).status;
}

// Reads the path without the search that readContents does, and returns the whole outcome,
// including why an open failed, instead of the status alone.
ReadOutcome FileUtils::readFileAsGiven(const std::string& path, ResizableBuffer& buffer,
                                       std::uint64_t limit) const {
    if (path.empty()) {
        writeLog("FileUtils::readContents: the file name is empty");
        return {ReadStatus::notExists, OpenFailure::none};
    }
    return readFileAt(path, buffer, std::min(limit, kReadLimit));
}

// A file of exactly limit bytes still fits; one byte more is logged and refused.
bool FileUtils::fitsReadLimit(const std::string& fullPath, std::uint64_t size, std::uint64_t limit) {
    if (size > limit) {
        writeLog("FileUtils::readContents: '%s' holds %llu bytes, more than the %llu this read takes",
                 fullPath.c_str(), static_cast<unsigned long long>(size),
                 static_cast<unsigned long long>(limit));
        return false;
    }
    return true;
}

// The status is dropped, so the caller gets whatever landed in text. For a name that is not found
// this is an empty string, the same as for an empty file.
std::string FileUtils::readText(const std::string& name) const {
    std::string text;
    ResizableBufferAdapter<std::string> sink(text);
    readContents(name, sink);
    return text;
}

// As in readText, a missing file and an empty one both come back empty.
Data FileUtils::readBytes(const std::string& name) const {
    Data bytes;
    ResizableBufferAdapter<Data> sink(bytes);
    readContents(name, sink);
    return bytes;
}

// Bytes of a failed read go to the parser like any others, so a missing file is parsed as empty
// input. The parser reports trouble through failure, which stays empty when all went well; the map
// it returned is passed on either way.
ValueMap FileUtils::mapFromFile(const std::string& name) const {
    const Data bytes = readBytes(name);
    std::string failure;
    ValueMap map = mapFromPropertyList(reinterpret_cast<const char*>(bytes.bytes()), bytes.size(), failure);
    if (!failure.empty()) {
        // The name is resolved a second time just for the message.
        writeLog("FileUtils::mapFromFile: cannot read '%s': %s", resolvePath(name).c_str(), failure.c_str());
    }
    return map;
}

// The same parse as mapFromFile on bytes the caller already holds; with no file to name, the log
// gives their length.
ValueMap FileUtils::mapFromBytes(const char* bytes, std::size_t length) const {
    std::string failure;
    ValueMap map = mapFromPropertyList(bytes, length, failure);
    if (!failure.empty()) {
        writeLog("FileUtils::mapFromBytes: cannot read the %zu bytes: %s", length, failure.c_str());
    }
    return map;
}

ValueVector FileUtils::listFromFile(const std::string& name) const {
    const Data bytes = readBytes(name);
    std::string failure;
    ValueVector list =
        listFromPropertyList(reinterpret_cast<const char*>(bytes.bytes()), bytes.size(), failure);
    if (!failure.empty()) {
        writeLog("FileUtils::listFromFile: cannot read '%s': %s", resolvePath(name).c_str(), failure.c_str());
    }
    return list;
}

// The whole property list is built as text in memory before the file is written.
bool FileUtils::writeMapToFile(const ValueMap& map, const std::string& path) const {
    const std::string text = propertyListText(map);
    return writeFile(text.data(), text.size(), path, "FileUtils::writeMapToFile");
}

bool FileUtils::writeListToFile(const ValueVector& list, const std::string& path) const {
    const std::string text = propertyListText(list);
    return writeFile(text.data(), text.size(), path, "FileUtils::writeListToFile");
}

// The size is passed explicitly, so zero bytes inside the data are written like the rest.
bool FileUtils::writeData(const Data& data, const std::string& path) const {
    return writeFile(reinterpret_cast<const char*>(data.bytes()), data.size(), path, "FileUtils::writeData");
}

bool FileUtils::writeString(const std::string& text, const std::string& path) const {
    return writeFile(text.data(), text.size(), path, "FileUtils::writeString");
}

// A second name for writeMapToFile; the operation name passed to writeFile is that function's too.
bool FileUtils::writeMap(const ValueMap& map, const std::string& path) const {
    return writeMapToFile(map, path);
}

}  // namespace engine
