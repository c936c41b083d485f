// The log's copy on disk, for a user who has neither a console nor a debugger: one UTF-8 file,
// kept below a size bound. When the next text would pass the bound, the file is moved aside as
// the previous log (one is kept) and a new file is begun.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

class LogFile {
public:
    LogFile() = default;
    ~LogFile() { close(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens the file for appending, creating it when missing. False, with the reason in
    // `error`, when it cannot be opened; the file open until then stays closed.
    bool open(const std::string& path, std::size_t sizeBound, std::string& error);
    void close();
    bool isOpen() const { return _file != nullptr; }
    const std::string& path() const { return _path; }

    // Appends the text and puts it on disk at once, so that the file holds every line up to a
    // box the user is reading, or a crash. A text longer than the bound alone keeps its start,
    // cut between UTF-8 characters, and a line saying how much was left out.
    void write(std::string_view text);

    // Where the previous log is kept: "pointbridge.log" beside "pointbridge.previous.log".
    static std::string previousPathFor(const std::string& path);

private:
    void startNextFile();
    void append(std::string_view text);

    std::FILE* _file = nullptr;
    std::string _path;
    std::size_t _size = 0;
    std::size_t _sizeBound = 0;
};

namespace detail {
// The platform's file calls for UTF-8 paths: opening in binary mode, so that the bytes are
// written as they are, for appending or emptied first; and replacing `to` by `from` in one step.
std::FILE* openLogFile(const std::string& path, bool emptyFirst);
bool replaceFile(const std::string& from, const std::string& to);
}  // namespace detail

}  // namespace engine
