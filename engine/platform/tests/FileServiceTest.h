// The base of the file service tests: every test starts from a fresh service, a fresh
// temporary tree and an empty captured log.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TempDirectory.h"

namespace engine::testing {

class FileServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::destroyInstance();
        files = FileUtils::instance();
        ASSERT_NE(files, nullptr);
        logCapture.clear();
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    std::string root() const { return temp.root(); }

    FileUtils* files = nullptr;
    TempDirectory temp;
    LogCapture logCapture;
};

}  // namespace engine::testing
