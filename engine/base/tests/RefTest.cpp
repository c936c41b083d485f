/*
 * Checks reference counting, autorelease pools and the retaining vector by watching when objects
 * die. A tracked object writes its name to a journal in its destructor, and the tests compare that
 * journal and the reference counts after each step. Objects start with one reference, which a test
 * either releases itself or hands to the current pool, to be released when that pool drains or is
 * destroyed. The fixture tears down the pool stack after each test, so pools and pending objects
 * do not carry over into the next.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"

namespace engine {
namespace {

// Records its destruction in a shared journal so tests can check who died and in what order.
class Tracked : public Ref {
public:
    // The journal is held by reference and written at destruction, so it must outlive the object.
    Tracked(std::string name, std::vector<std::string>& journal)
        : _name(std::move(name)), _journal(journal) {}
    ~Tracked() override { _journal.push_back(_name); }

private:
    std::string _name;
    std::vector<std::string>& _journal;
};

// Autoreleases a fresh temporary from its destructor, as a destructor that builds a helper
// object through a factory would.
class AutoreleasesOnDestruction : public Ref {
public:
    explicit AutoreleasesOnDestruction(std::vector<std::string>& journal) : _journal(journal) {}
    // The journal entry comes first; then the temporary goes to whichever pool is current, which
    // in these tests is the pool whose drain is destroying this object.
    ~AutoreleasesOnDestruction() override {
        _journal.push_back("outer");
        (new Tracked("temporary", _journal))->autorelease();
    }

private:
    std::vector<std::string>& _journal;
};

class RefTest : public ::testing::Test {
protected:
    // Objects still waiting in a pool are destroyed here and write to journal, so this has to
    // happen while that member still exists.
    void TearDown() override { AutoreleasePoolStack::destroyInstance(); }

    static AutoreleasePool& currentPool() { return *AutoreleasePoolStack::instance().currentPool(); }

    std::vector<std::string> journal;
};

TEST_F(RefTest, ReleaseOfTheLastReferenceDestroysAtOnce) {
    auto* object = new Tracked("a", journal);
    EXPECT_EQ(object->referenceCount(), 1u);
    object->retain();
    EXPECT_EQ(object->referenceCount(), 2u);
    object->release();
    EXPECT_TRUE(journal.empty());
    object->release();
    EXPECT_EQ(journal, std::vector<std::string>{"a"});
}

TEST_F(RefTest, AutoreleaseKeepsTheCountAndReturnsTheObject) {
    auto* object = new Tracked("a", journal);
    // autorelease() only postpones a release and leaves the count at 1; the drain below performs
    // it, and the object dies then.
    EXPECT_EQ(object->autorelease(), object);
    EXPECT_EQ(object->referenceCount(), 1u);
    EXPECT_EQ(currentPool().objectCount(), 1u);
    currentPool().drain();
    EXPECT_EQ(journal, std::vector<std::string>{"a"});
    EXPECT_EQ(currentPool().objectCount(), 0u);
}

TEST_F(RefTest, ARetainAfterAutoreleaseSurvivesTheDrain) {
    auto* object = new Tracked("a", journal);
    object->autorelease();
    // The pool still owes one release, so the count goes from 1 to 2 here and back to 1 after the
    // drain.
    object->retain();
    currentPool().drain();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(object->referenceCount(), 1u);
    object->release();
    EXPECT_EQ(journal, std::vector<std::string>{"a"});
}

TEST_F(RefTest, AnObjectListedTwiceIsReleasedTwice) {
    auto* object = new Tracked("a", journal);
    object->autorelease();
    object->retain();
    object->autorelease();
    // The pool keeps one entry for each autorelease call instead of merging them. The count stands
    // at 2 here, and two releases in one drain bring it to 0.
    EXPECT_EQ(currentPool().objectCount(), 2u);
    currentPool().drain();
    EXPECT_EQ(journal, std::vector<std::string>{"a"});
}

TEST_F(RefTest, DrainReleasesOldestFirst) {
    (new Tracked("first", journal))->autorelease();
    (new Tracked("second", journal))->autorelease();
    (new Tracked("third", journal))->autorelease();
    currentPool().drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(RefTest, AnObjectAutoreleasedDuringADrainWaitsForTheNextDrain) {
    (new AutoreleasesOnDestruction(journal))->autorelease();
    // This drain releases the outer object, whose destructor adds the temporary to the same pool.
    // That entry is left for the second drain, so a drain does not chase work that its own
    // releases create.
    currentPool().drain();
    EXPECT_EQ(journal, std::vector<std::string>{"outer"});
    EXPECT_EQ(currentPool().objectCount(), 1u);
    currentPool().drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"outer", "temporary"}));
}

TEST_F(RefTest, DestroyingAPoolReleasesWhatItsOwnDrainAutoreleased) {
    auto* pool = new AutoreleasePool("inner");
    (new AutoreleasesOnDestruction(journal))->autorelease();
    // Unlike a single drain(), destroying the pool also releases what was added meanwhile, since
    // the temporary would have no later drain to wait for.
    delete pool;
    EXPECT_EQ(journal, (std::vector<std::string>{"outer", "temporary"}));
}

TEST_F(RefTest, TheStackStartsWithTheDefaultPool) {
    AutoreleasePoolStack& stack = AutoreleasePoolStack::instance();
    EXPECT_EQ(stack.poolCount(), 1u);
    EXPECT_EQ(stack.currentPool()->name(), "engine autorelease pool");
}

TEST_F(RefTest, ANestedPoolIsCurrentUntilItIsDestroyed) {
    AutoreleasePool* defaultPool = &currentPool();
    auto* outer = new Tracked("outer", journal);
    // This lands in the default pool because the inner one does not exist yet, which is why the
    // end of the inner pool leaves it alone.
    outer->autorelease();
    {
        AutoreleasePool inner("inner");
        EXPECT_EQ(&currentPool(), &inner);
        (new Tracked("inner", journal))->autorelease();
    }
    EXPECT_EQ(journal, std::vector<std::string>{"inner"});
    EXPECT_EQ(&currentPool(), defaultPool);
    EXPECT_EQ(defaultPool->objectCount(), 1u);
}

TEST_F(RefTest, DestroyInstanceDestroysTheInnermostPoolFirst) {
    (new Tracked("in default", journal))->autorelease();
    // The pointer is not kept: creating a pool puts it on the stack, and destroyInstance()
    // destroys the pools still there.
    new AutoreleasePool("middle");
    (new Tracked("in middle", journal))->autorelease();
    new AutoreleasePool("innermost");
    (new Tracked("in innermost", journal))->autorelease();

    AutoreleasePoolStack::destroyInstance();
    EXPECT_EQ(journal, (std::vector<std::string>{"in innermost", "in middle", "in default"}));

    // The next use starts over with a fresh default pool.
    EXPECT_EQ(AutoreleasePoolStack::instance().poolCount(), 1u);
}

class RefVectorTest : public RefTest {
protected:
    // Each object's only reference is handed to the vector.
    Tracked* make(const char* name) {
        auto* object = new Tracked(name, journal);
        // The pool now owes the creator's release. After pushBack() the count is 2, and draining
        // brings it to 1, so removing the object from the vector then destroys it at once.
        object->autorelease();
        return object;
    }

    // Drains so that only the vectors' references remain.
    void dropCreatorReferences() { currentPool().drain(); }
};

TEST_F(RefVectorTest, PushBackRetainsAndClearReleasesFirstToLast) {
    RefVector<Tracked> list;
    list.pushBack(make("a"));
    list.pushBack(make("b"));
    list.pushBack(make("c"));
    dropCreatorReferences();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->referenceCount(), 1u);
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RefVectorTest, PopBackReleasesOnlyTheLast) {
    RefVector<Tracked> list;
    list.pushBack(make("a"));
    list.pushBack(make("b"));
    dropCreatorReferences();
    list.popBack();
    EXPECT_EQ(journal, std::vector<std::string>{"b"});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->referenceCount(), 1u);
}

TEST_F(RefVectorTest, DestructionReleasesLikeClear) {
    {
        RefVector<Tracked> list;
        list.pushBack(make("a"));
        list.pushBack(make("b"));
        // Draining before the scope ends leaves the vector with the last references, so its
        // destructor is what destroys the objects.
        dropCreatorReferences();
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
}

TEST_F(RefVectorTest, ACopySharesTheElementsAndReleasesIndependently) {
    // Held by pointer so that the original can be destroyed while its copy lives on.
    auto original = std::make_unique<RefVector<Tracked>>();
    original->pushBack(make("a"));
    dropCreatorReferences();

    RefVector<Tracked> copy(*original);
    EXPECT_EQ(copy[0], (*original)[0]);
    EXPECT_EQ(copy[0]->referenceCount(), 2u);

    original.reset();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(copy[0]->referenceCount(), 1u);
    copy.clear();
    EXPECT_EQ(journal, std::vector<std::string>{"a"});
}

TEST_F(RefVectorTest, CopyAssignmentReleasesTheOldElementsAndRetainsTheNew) {
    RefVector<Tracked> target;
    target.pushBack(make("old"));
    RefVector<Tracked> source;
    source.pushBack(make("new"));
    dropCreatorReferences();

    // The old element loses its last reference, and the new one is now held by both source and
    // target, hence 2.
    target = source;
    EXPECT_EQ(journal, std::vector<std::string>{"old"});
    EXPECT_EQ(target[0]->referenceCount(), 2u);

    const RefVector<Tracked>& alias = target;
    // Self-assignment has to leave both the element and its count as they were.
    target = alias;
    EXPECT_EQ(target[0]->referenceCount(), 2u);
}

TEST_F(RefVectorTest, MoveHandsTheReferencesOverAndLeavesTheSourceEmpty) {
    RefVector<Tracked> source;
    source.pushBack(make("a"));
    dropCreatorReferences();

    RefVector<Tracked> moved(std::move(source));
    EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
    EXPECT_EQ(moved[0]->referenceCount(), 1u);

    RefVector<Tracked> assigned;
    assigned.pushBack(make("b"));
    dropCreatorReferences();
    // The vector's own element b is released, while a changes hands with its count staying at 1.
    assigned = std::move(moved);
    EXPECT_EQ(journal, std::vector<std::string>{"b"});
    EXPECT_EQ(assigned[0]->referenceCount(), 1u);
    EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
}

TEST_F(RefVectorTest, InsertEraseAndReplaceKeepTheCountsRight) {
    RefVector<Tracked> list;
    Tracked* a = make("a");
    Tracked* b = make("b");
    list.pushBack(a);
    list.insert(0, b);
    list.pushBack(a);
    dropCreatorReferences();
    // b, a, a
    EXPECT_EQ(a->referenceCount(), 2u);
    EXPECT_EQ(list.indexOf(a), 1u);
    EXPECT_TRUE(list.contains(b));

    // Removes one occurrence, not both: the list goes from b, a, a to b, a, and the reference left
    // behind keeps the pointer a usable.
    EXPECT_TRUE(list.eraseObject(a));
    EXPECT_EQ(a->referenceCount(), 1u);

    auto* c = new Tracked("c", journal);
    EXPECT_FALSE(list.eraseObject(c));
    // replace() retains c and releases b, whose last reference was held here. After the creator's
    // own release below, the list holds the last reference to c.
    list.replace(0, c);
    c->release();
    EXPECT_EQ(journal, std::vector<std::string>{"b"});
    EXPECT_EQ(list[0], c);
    EXPECT_EQ(c->referenceCount(), 1u);

    list.erase(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace engine
