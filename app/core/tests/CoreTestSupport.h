// Helpers shared by the conversion-core tests: building small exports, converting them and
// checking the error a conversion raises.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/core/DataEntry.h"
#include "app/core/NamesTable.h"

namespace vemra::tallymark::tallymarker::testing {

// The arguments go in without XML escaping, so a test can pass markup or bytes that are not UTF-8,
// and must itself escape what should be read as text.
inline std::string historyEntry(std::string_view playerString, std::string_view dkp,
                                std::string_view reason) {
    return "<historyentry><playerstring>" + std::string(playerString) + "</playerstring><dkp>" +
           std::string(dkp) + "</dkp><reason>" + std::string(reason) + "</reason></historyentry>";
}

// Zone and boss are fixed, and the timestamp has a default, so a test names only the values it is
// about. Nothing is escaped here either.
inline std::string lootEntry(std::string_view player, std::string_view itemName, std::string_view itemNumber,
                             std::string_view cost, std::string_view timestamp = "1700000000") {
    return "<lootentry><player>" + std::string(player) + "</player><itemname>" + std::string(itemName) +
           "</itemname><itemnumber>" + std::string(itemNumber) +
           "</itemnumber><zone>Molten Core</zone>"
           "<boss>Ragnaros</boss><timestamp>" +
           std::string(timestamp) + "</timestamp><cost>" + std::string(cost) + "</cost></lootentry>";
}

inline std::string dkpHistory(const std::string& children) {
    return "<dkphistory>" + children + "</dkphistory>";
}
inline std::string lootHistory(const std::string& children) {
    return "<loothistory>" + children + "</loothistory>";
}

// A names table built directly from (chat name, in-game name) rows.
inline parsers::NamesTableHolder namesTableOf(
    std::initializer_list<std::pair<const char*, const char*>> rows) {
    // Filled in a loop because an initializer_list only lets its elements be copied, which
    // unique_ptr forbids. The rows keep their order.
    std::vector<std::unique_ptr<data::NameTranslationEntry>> entries;
    for (const auto& [discordName, inGameName] : rows) {
        entries.push_back(std::make_unique<data::NameTranslationEntry>(discordName, inGameName));
    }
    return std::make_unique<parsers::NamesTable>(std::move(entries));
}

// Runs `action` and checks it throws exactly `Error` with the text `expected`.
template <typename Error>
void expectError(const std::function<void()>& action, const std::string& expected) {
    // ADD_FAILURE records a failure without throwing, so a missing error is not caught below. The
    // handler for Error must stay first, since std::exception would also match the errors derived
    // from it.
    try {
        action();
        ADD_FAILURE() << "expected the error: " << expected;
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), expected);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "other error type: " << error.what();
    }
}

// A directory of its own under the system's temporary directory, removed with the object.
class TemporaryDirectory {
public:
    // The path depends only on the process and the running test, so a test should hold one such
    // object at a time: a second would empty the directory of the first.
    TemporaryDirectory() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test programs that run at the same time apart.
        std::string name = "pointbridge-" + std::to_string(::getpid());
        // There is no current test when the object is made outside one; the name then ends with
        // the process id.
        if (info != nullptr) {
            name += std::string("-") + info->test_suite_name() + "-" + info->name();
        }
        // Parameterized tests have "/" in their names, which would otherwise make nested
        // directories, of which the destructor would remove only the innermost.
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        _path = std::filesystem::temp_directory_path() / name;
        // An earlier run that was killed may have left files behind under a reused process id.
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TemporaryDirectory() {
        // The overload with an error code does not throw for a failed removal, which in a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    // A copy would remove the directory while the other object still uses it.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return _path; }

    std::string write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path file = _path / name;
        // Binary mode keeps line ends and encoding bytes as given. The stream closes on return, so
        // the caller finds the file complete.
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

private:
    std::filesystem::path _path;
};

// A file that cannot be opened reads as an empty string, not as an error.
inline std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The build must define POINTBRIDGE_SOURCE_DIR. An absolute `relative` would replace it, as the
// path operator does.
inline std::filesystem::path sourcePath(std::string_view relative) {
    return std::filesystem::path(POINTBRIDGE_SOURCE_DIR) / relative;
}

}  // namespace vemra::tallymark::tallymarker::testing
