/*
 * Exercises the asynchronous calls of FileUtils, whose results come back through callbacks.
 * Starting a call only queues the work; finishAsyncWork waits until it is done, and the callbacks
 * run later, inside the scheduler's update on the thread that calls it. Tests start their
 * operations, call deliver() for both steps and then look at what the callbacks stored. Those
 * callbacks hold references to locals of the test, so delivery has to happen before the locals go
 * out of scope. The scheduler is reference counted and shared by the fixture and the service.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TempDirectory.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;

// Reads without going through the service, so it can check a written file even after the service
// is destroyed. A file that can't be opened gives an empty string.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileUtilsAsyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::destroyInstance();
        files = FileUtils::instance();
        ASSERT_NE(files, nullptr);
        // The new scheduler starts with one reference, which belongs to the fixture; handing it to
        // the service adds a second.
        scheduler = new engine::Scheduler();
        files->setCallbackScheduler(scheduler);
        logCapture.clear();
    }
    void TearDown() override {
        // The service goes first, because destroying it finishes pending work that still needs the
        // scheduler. After that the fixture gives up its own reference.
        FileUtils::destroyInstance();
        scheduler->release();
    }

    // Lets the worker finish and the scheduler hand the results over.
    void deliver() {
        // The order matters: an update made before the work is finished could run without its
        // results, which would then wait for another update.
        files->finishAsyncWork();
        scheduler->update(0.0f);
    }

    std::string root() const { return temp.root(); }

    // Borrowed from the service's own instance, so it must not be used after destroyInstance.
    FileUtils* files = nullptr;
    engine::Scheduler* scheduler = nullptr;
    engine::testing::TempDirectory temp;
    engine::testing::LogCapture logCapture;
};

TEST_F(FileUtilsAsyncTest, NothingStartsWithoutACallbackScheduler) {
    files->setCallbackScheduler(nullptr);
    bool called = false;
    // Without a scheduler the start is refused at once: it returns false, logs the reason and
    // drops the callback, which even a later delivery doesn't run.
    EXPECT_FALSE(files->readTextAsync(root() + "x", [&](std::string) { called = true; }));
    deliver();
    EXPECT_FALSE(called);
    EXPECT_EQ(logCapture.text(),
              "FileUtils::readTextAsync: no scheduler to report to; setCallbackScheduler comes first\n");
}

TEST_F(FileUtilsAsyncTest, TheSchedulerIsRetainedWhileSet) {
    EXPECT_EQ(scheduler->referenceCount(), 2U);
    // Setting the same scheduler again must leave the count at 2, with no reference added or lost.
    files->setCallbackScheduler(scheduler);
    EXPECT_EQ(scheduler->referenceCount(), 2U);
    files->setCallbackScheduler(nullptr);
    EXPECT_EQ(scheduler->referenceCount(), 1U);
}

TEST_F(FileUtilsAsyncTest, CallbacksRunOnTheMainThreadInTheSchedulersUpdate) {
    temp.write("a.txt", "alpha");
    const std::thread::id mainThread = std::this_thread::get_id();
    std::string text;
    // A default thread id stands for no thread, so the comparison below also fails if the callback
    // never ran.
    std::thread::id calledOn;
    ASSERT_TRUE(files->readTextAsync(root() + "a.txt", [&](std::string result) {
        text = std::move(result);
        calledOn = std::this_thread::get_id();
    }));
    files->finishAsyncWork();
    // The read is complete by now, yet its result must not show before the update.
    EXPECT_EQ(text, "");
    scheduler->update(0.0f);
    EXPECT_EQ(text, "alpha");
    EXPECT_EQ(calledOn, mainThread);
}

TEST_F(FileUtilsAsyncTest, OperationsRunInTheOrderTheyWereStarted) {
    files->setSearchPaths({root()});
    std::vector<std::string> events;
    // Makes a callback that records its label with the outcome. The label pointer is copied, since
    // the parameter is gone when the callback runs, while events is held by reference.
    const auto note = [&](const char* what) {
        return [&events, what](bool ok) { events.push_back(std::string(what) + (ok ? " ok" : " failed")); };
    };
    // Each step relies on an earlier one: the write needs d/e, the rename needs n.csv, the queries
    // need m.csv, and the removals must come last. Running them in another order would show as a
    // failed event, a wrong result or a log line.
    ASSERT_TRUE(files->createDirectoryAsync(root() + "d/e", note("create")));
    ASSERT_TRUE(files->writeStringAsync("Zoë", root() + "d/e/n.csv", note("write")));
    ASSERT_TRUE(files->renameFileAsync(root() + "d/e/n.csv", root() + "d/m.csv", note("rename")));
    std::string text;
    ASSERT_TRUE(files->readTextAsync(root() + "d/m.csv", [&](std::string t) { text = std::move(t); }));
    // Starts at -1 because 0 is what a failed size request gives.
    std::int64_t size = -1;
    ASSERT_TRUE(files->fileSizeAsync(root() + "d/m.csv", [&](std::int64_t s) { size = s; }));
    std::vector<std::string> flat;
    std::vector<std::string> tree;
    ASSERT_TRUE(files->listFilesAsync("d", [&](std::vector<std::string> l) { flat = std::move(l); }));
    ASSERT_TRUE(files->listFilesRecursivelyAsync(root() + "d",
                                                 [&](std::vector<std::string> l) { tree = std::move(l); }));
    ASSERT_TRUE(files->removeFileAsync(root() + "d/m.csv", note("remove file")));
    ASSERT_TRUE(files->removeDirectoryAsync(root() + "d", note("remove directory")));
    deliver();

    EXPECT_EQ(events, (std::vector<std::string>{"create ok", "write ok", "rename ok", "remove file ok",
                                                "remove directory ok"}));
    EXPECT_EQ(text, "Zoë");
    // Three letters make 4 bytes, since ë takes two in UTF-8.
    EXPECT_EQ(size, 4);
    std::sort(flat.begin(), flat.end());
    // Both listings ran after the rename and before the removals, so they show m.csv and the
    // emptied e. Only the flat one has the dot entries.
    EXPECT_EQ(flat, (std::vector<std::string>{root() + "d/../", root() + "d/./", root() + "d/e/",
                                              root() + "d/m.csv"}));
    std::sort(tree.begin(), tree.end());
    EXPECT_EQ(tree, (std::vector<std::string>{root() + "d/e/", root() + "d/m.csv"}));
    EXPECT_FALSE(fs::exists(root() + "d"));
    EXPECT_EQ(logCapture.text(), "");
}

TEST_F(FileUtilsAsyncTest, PropertyListsAndBytes) {
    const engine::ValueMap map{{"k", engine::Value("v")}};
    const engine::ValueVector list{engine::Value(3)};
    const std::uint8_t raw[] = {9, 0, 7};
    std::vector<bool> written;
    const auto record = [&](bool ok) { written.push_back(ok); };
    ASSERT_TRUE(files->writeMapToFileAsync(map, root() + "m.plist", record));
    ASSERT_TRUE(files->writeListToFileAsync(list, root() + "l.plist", record));
    ASSERT_TRUE(files->writeDataAsync(engine::Data(raw, sizeof raw), root() + "b.bin", record));
    engine::ValueMap mapBack;
    engine::ValueVector listBack;
    engine::Data bytesBack;
    // The reads are queued while the writes may still be pending; running in starting order is
    // what lets them find their files.
    ASSERT_TRUE(
        files->mapFromFileAsync(root() + "m.plist", [&](engine::ValueMap m) { mapBack = std::move(m); }));
    ASSERT_TRUE(files->listFromFileAsync(root() + "l.plist",
                                         [&](engine::ValueVector l) { listBack = std::move(l); }));
    ASSERT_TRUE(files->readBytesAsync(root() + "b.bin", [&](engine::Data d) { bytesBack = std::move(d); }));
    deliver();
    EXPECT_EQ(written, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(mapBack, map);
    EXPECT_EQ(listBack, list);
    EXPECT_EQ(bytesBack, engine::Data(raw, sizeof raw));
}

TEST_F(FileUtilsAsyncTest, AMissingFileIsReportedByTheRead) {
    // The starting text differs from the empty result of a failed read, which proves that the
    // callback ran.
    std::string text = "unset";
    // A true return only says the read was started. The missing file shows up later, as an empty
    // text and a log line.
    ASSERT_TRUE(files->readTextAsync("nowhere.csv", [&](std::string t) { text = std::move(t); }));
    deliver();
    EXPECT_EQ(text, "");
    EXPECT_EQ(logCapture.text(), "FileUtils::readContents: 'nowhere.csv' is not in any search path\n");
}

TEST_F(FileUtilsAsyncTest, DestroyingTheServiceFinishesWhatWasStarted) {
    bool ok = false;
    ASSERT_TRUE(files->writeStringAsync("late", root() + "late.txt", [&](bool result) { ok = result; }));
    // No finishAsyncWork comes before this, so destruction itself has to wait for the write.
    FileUtils::destroyInstance();
    EXPECT_EQ(contentsOf(root() + "late.txt"), "late");
    // The result was already with the scheduler, so its callback still runs although the service
    // is gone.
    scheduler->update(0.0f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(scheduler->referenceCount(), 1U);
}

TEST_F(FileUtilsAsyncTest, OperationsMayBeStartedFromSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    // Needs no lock: the callbacks that fill it run in the update below on the test's thread, not
    // on the threads that start the writes.
    std::vector<int> delivered;
    std::vector<std::thread> starters;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop goes on changing it. It gives each thread
        // its own range of ids: thread 2 takes 50 to 74, and together they cover 0 to 99.
        starters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const int id = t * kEach + i;
                files->writeStringAsync(std::to_string(id), root() + std::to_string(id) + ".txt",
                                        [&delivered, id](bool ok) {
                                            if (ok) {
                                                delivered.push_back(id);
                                            }
                                        });
            }
        });
    }
    // All starters must be done before delivery, or some writes might not be queued yet.
    for (std::thread& starter : starters) {
        starter.join();
    }
    deliver();
    // The order between threads is open. Once sorted, 100 entries that each equal their index
    // prove that no result was lost or delivered twice.
    std::sort(delivered.begin(), delivered.end());
    ASSERT_EQ(delivered.size(), static_cast<std::size_t>(kThreads * kEach));
    for (int id = 0; id < kThreads * kEach; ++id) {
        EXPECT_EQ(delivered[static_cast<std::size_t>(id)], id);
    }
    EXPECT_EQ(contentsOf(root() + "42.txt"), "42");
}

}  // namespace
