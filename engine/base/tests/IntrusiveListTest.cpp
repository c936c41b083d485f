/*
 * Builds short intrusive lists of named items, whose links live in the items themselves, and reads
 * them back after each change. Two helpers spell out the names from either end, so a link that is
 * wrong in just one direction shows up as a differing string. The tests cover inserting, removing,
 * moving an item between lists and, in builds with assertions, refusing an item that belongs to
 * another list.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/IntrusiveList.h"

namespace engine {
namespace {

struct Item : IntrusiveListLinks<Item> {
    explicit Item(char itemName) : name(itemName) {}
    char name;
};

std::string forwards(const IntrusiveList<Item>& list) {
    std::string names;
    for (const Item* item = list.front(); item != nullptr; item = item->next()) {
        names += item->name;
    }
    return names;
}

std::string backwards(const IntrusiveList<Item>& list) {
    std::string names;
    for (const Item* item = list.back(); item != nullptr; item = item->previous()) {
        names += item->name;
    }
    return names;
}

TEST(IntrusiveList, InsertsAndRemovesAtEveryPositionKeepingBothDirections) {
    Item a('a'), b('b'), c('c'), d('d');
    IntrusiveList<Item> list;
    EXPECT_TRUE(list.empty());
    list.pushBack(&b);
    list.insertBefore(&a, &b);
    list.pushBack(&d);
    list.insertBefore(&c, &d);
    EXPECT_EQ(forwards(list), "abcd");
    EXPECT_EQ(backwards(list), "dcba");

    struct Case {
        const char* name;
        Item* removed;
        const char* left;
        const char* leftBackwards;
    };
    // The steps share one list and run in this order, so each expected string builds on the
    // removals before it: abcd loses b and reads acd, then ac, c and finally the empty string.
    const Case cases[] = {{"middle", &b, "acd", "dca"},
                          {"back", &d, "ac", "ca"},
                          {"front", &a, "c", "c"},
                          {"last", &c, "", ""}};
    for (const Case& step : cases) {
        SCOPED_TRACE(step.name);
        list.remove(step.removed);
        EXPECT_FALSE(list.contains(step.removed));
        // remove() must clear both links, or the item would still lead into the list it left.
        EXPECT_EQ(step.removed->next(), nullptr);
        EXPECT_EQ(step.removed->previous(), nullptr);
        EXPECT_EQ(forwards(list), step.left);
        EXPECT_EQ(backwards(list), step.leftBackwards);
    }
    EXPECT_TRUE(list.empty());
}

TEST(IntrusiveList, RemovedElementCanJoinAnotherList) {
    Item a('a');
    IntrusiveList<Item> first;
    IntrusiveList<Item> second;
    first.pushBack(&a);
    EXPECT_TRUE(first.contains(&a));
    EXPECT_FALSE(second.contains(&a));
    // An item has one set of links, so it has to leave the first list before it can join the
    // second.
    first.remove(&a);
    second.pushBack(&a);
    EXPECT_EQ(forwards(second), "a");
    EXPECT_TRUE(first.empty());
}

// The checks are assertions, so only builds without NDEBUG (debug, asan, tsan) make them.
#ifndef NDEBUG
TEST(IntrusiveListDeathTest, DebugBuildsRefuseElementsOfAnotherList) {
    Item a('a');
    IntrusiveList<Item> owner;
    IntrusiveList<Item> stranger;
    owner.pushBack(&a);
    // The dying statement runs in a child process, so in this process a stays linked in owner for
    // the second check.
    EXPECT_DEBUG_DEATH(stranger.remove(&a), "the element is not in this list");
    EXPECT_DEBUG_DEATH(stranger.pushBack(&a), "the element is already in a list");
    owner.remove(&a);
}
#endif

}  // namespace
}  // namespace engine
