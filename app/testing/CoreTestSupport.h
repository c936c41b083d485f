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

#include "app/core/DataEntry.h"
#include "app/core/NamesTable.h"

namespace vemra::tallymark::tallymarker::testing {

std::string historyEntry(std::string_view playerString, std::string_view dkp, std::string_view reason);

std::string lootEntry(std::string_view player, std::string_view itemName, std::string_view itemNumber,
                      std::string_view cost, std::string_view timestamp = "1700000000");

std::string dkpHistory(const std::string& children);
std::string lootHistory(const std::string& children);

// A names table built directly from (chat name, in-game name) rows.
parsers::NamesTableHolder namesTableOf(std::initializer_list<std::pair<const char*, const char*>> rows);

// Runs `action` and checks it throws exactly `Error` with the text `expected`.
template <typename Error>
void expectError(const std::function<void()>& action, const std::string& expected) {
    try {
        action();
        ADD_FAILURE() << "expected the error: " << expected;
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), expected);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "other error type: " << error.what();
    }
}

std::string readFileBytes(const std::filesystem::path& path);

// The test's own source tree, as its program sees it (under Wine, through drive Z:).
std::filesystem::path sourcePath(std::string_view relative);

}  // namespace vemra::tallymark::tallymarker::testing
