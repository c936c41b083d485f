// Where a program looks for its GTK dialogs module: code is loaded from the program's own
// installation, and from the build tree only by a program that runs from it.
#include "engine/platform/linux/GtkModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine::detail {
namespace {

TEST(GtkModuleTest, AProgramLooksBesideItselfAndInTheBuildTreeOnlyWhenItRunsFromThere) {
    const std::filesystem::path buildTree(POINTBRIDGE_TEST_BUILD_TREE);
    struct Case {
        const char* name;
        std::filesystem::path directory;
        std::size_t candidates;
    };
    const Case cases[] = {
        {"installed", "/usr/bin", 1},
        {"in the build tree", buildTree / "app" / "shell", 2},
        {"beside the build tree, with a name it begins with", buildTree.string() + "-other", 1},
        {"where /proc/self/exe cannot be read", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> candidates = gtkModuleCandidates(c.directory);
        ASSERT_EQ(candidates.size(), c.candidates);
        if (!c.directory.empty()) {
            EXPECT_EQ(std::filesystem::path(candidates.front()).parent_path().filename(), "pointbridge");
            EXPECT_EQ(candidates.front().rfind(c.directory.parent_path().string(), 0), 0u)
                << candidates.front();
        }
    }
}

}  // namespace
}  // namespace engine::detail
