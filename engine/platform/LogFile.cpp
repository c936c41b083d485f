#include "engine/platform/LogFile.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "engine/platform/Log.h"

namespace engine {

namespace {

// Room kept, in a bound, for the line that says how much of an oversized text was left out.
constexpr std::size_t kCutNoteRoom = 96;

}  // namespace

bool LogFile::open(const std::string& path, std::size_t sizeBound, std::string& error) {
    close();
    std::FILE* file = detail::openLogFile(path, false);
    if (file == nullptr) {
        error = std::generic_category().message(errno);
        return false;
    }
    // Appending starts at the end, but the position is only known there after a seek.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
    }
    _file = file;
    _path = path;
    _size = size > 0 ? static_cast<std::size_t>(size) : 0;
    _sizeBound = sizeBound;
    return true;
}

void LogFile::close() {
    if (_file != nullptr) {
        std::fclose(_file);
        _file = nullptr;
    }
    _path.clear();
    _size = 0;
}

void LogFile::write(std::string_view text) {
    if (_file == nullptr || text.empty()) {
        return;
    }
    std::string cutNote;
    if (text.size() > _sizeBound) {
        const std::size_t room = _sizeBound > kCutNoteRoom ? _sizeBound - kCutNoteRoom : 0;
        const std::size_t kept = detail::utf8LengthWithin(text, room);
        cutNote = "\n[" + std::to_string(text.size() - kept) +
                  " more bytes of this log text are left out of the file]\n";
        text = text.substr(0, kept);
    }
    if (_size > 0 && _size + text.size() + cutNote.size() > _sizeBound) {
        startNextFile();
    }
    append(text);
    append(cutNote);
    if (_file != nullptr) {
        std::fflush(_file);
    }
}

void LogFile::append(std::string_view text) {
    if (_file != nullptr && !text.empty()) {
        _size += std::fwrite(text.data(), 1, text.size(), _file);
    }
}

// Windows cannot move a file that is open, so the file is closed first. When the move fails
// the file starts again empty all the same: the bound holds, and the new file says what was lost.
void LogFile::startNextFile() {
    std::fclose(_file);
    const std::string previous = previousPathFor(_path);
    const bool moved = detail::replaceFile(_path, previous);
    _file = detail::openLogFile(_path, !moved);
    _size = 0;
    // No file to send the user to any more.
    if (_file == nullptr) {
        _path.clear();
        return;
    }
    if (!moved) {
        append("[the log could not be kept as " + previous + "; its earlier lines are lost]\n");
    }
}

std::string LogFile::previousPathFor(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) {
        return path + ".previous";
    }
    return path.substr(0, dot) + ".previous" + path.substr(dot);
}

}  // namespace engine
