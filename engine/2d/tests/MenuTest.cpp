/*
 * Drives a menu with made-up touches and key events and checks which items are selected, activated
 * and called back. Touches and keys go through the Director's event dispatcher and not straight to
 * the menu, so its decision to claim a touch is tested too; dispatching is finished when the call
 * returns, and the results can be read at once. FakeItem writes what the menu asks of it into one
 * list, while the callbacks write into another, because an item may refuse an activation. The
 * keyboard and label tests build on the same fixture with items of their own.
 */
#include "engine/2d/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/ActionManager.h"
#include "engine/2d/Layer.h"
#include "engine/2d/MenuHighlight.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/tests/SceneGraphFixture.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"

namespace engine {
namespace {

using Trace = std::vector<std::string>;

// Records its state changes and activations under its name.
class FakeItem : public MenuItem {
public:
    // The trace is kept by reference, so it must outlive the item. The item is autoreleased and
    // belongs to the menu it is added to; the name is set before it can receive anything, as each
    // entry starts with it.
    static FakeItem* create(const std::string& name, Trace& trace, const MenuCallback& callback = {}) {
        auto* item = new FakeItem(trace);
        item->initWithCallback(callback);
        item->setName(name);
        item->setContentSize(Size(100.0f, 40.0f));
        item->autorelease();
        return item;
    }

    void selected() override {
        // Written before the base class acts, so the entries stand in the order in which the menu
        // made its calls.
        _trace.push_back(name() + " selected");
        MenuItem::selected();
    }
    void unselected() override {
        _trace.push_back(name() + " unselected");
        MenuItem::unselected();
    }
    // Records the request, not its success: a disabled item still leaves "activate" here, and only
    // the base class decides whether the callback runs. The entry also comes first because the
    // callback may remove the item or its menu.
    void activate() override {
        _trace.push_back(name() + " activate");
        MenuItem::activate();
    }

private:
    explicit FakeItem(Trace& trace) : _trace(trace) {}
    Trace& _trace;
};

// A running scene with a menu at the view's lower-left corner, as the export screen places
// it, holding two 100 x 40 items centred at (225, 180) and (225, 120).
class MenuTest : public testing::SceneGraphTest {
protected:
    void SetUp() override {
        testing::SceneGraphTest::SetUp();
        Director* director = Director::instance();
        director->eventDispatcher()->setEnabled(true);
        scene = Scene::create();
        menu = Menu::create();
        ASSERT_NE(menu, nullptr);
        // Puts the menu's origin at the view's corner, so the item positions below can be used as
        // touch points unchanged.
        menu->setAnchorPoint(Vector2D(0.0f, 0.0f));
        menu->setPosition(0.0f, 0.0f);
        scene->addChild(menu);
        top = addItem("top", 180.0f);
        middle = addItem("middle", 120.0f);
        director->runWithScene(scene);
        director->runFrame();
        // A menu that is not running would make the tests for ignored touches pass for the wrong
        // reason.
        ASSERT_TRUE(menu->isRunning());
    }

    void TearDown() override {
        // Gives back the reference each touch got from new. Until then the touches stay valid
        // however many events use them.
        for (Touch* touch : touches) touch->release();
        testing::SceneGraphTest::TearDown();
    }

    // The callback copies the name, because the parameter is gone by the time an item is
    // activated. The returned pointer is borrowed: the menu holds the item.
    FakeItem* addItem(const std::string& name, float y) {
        FakeItem* item = FakeItem::create(name, trace, [this, name](Ref*) { calls.push_back(name); });
        item->setPosition(225.0f, y);
        menu->addChild(item);
        return item;
    }

    // A touch at a point in design units with the origin at the lower left.
    Touch* touchAt(float x, float y, int id = 0) {
        auto* touch = new Touch();
        // Touch counts y from the top of the view, hence 240 - y: a point at height 180 is passed
        // as 60.
        touch->update(id, x, 240.0f - y, 0.0f, 0.0f);
        touches.push_back(touch);
        return touch;
    }

    // Keeps the id, so the menu sees the same finger at a new place and not a second one.
    void moveTo(Touch* touch, float x, float y) { touch->update(touch->id(), x, 240.0f - y, 0.0f, 0.0f); }

    // The event lives on the stack for the length of the dispatch only, which is enough because
    // the listeners run inside this call.
    void send(EventTouch::EventCode code, Touch* touch) {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({touch});
        Director::instance()->eventDispatcher()->dispatchEvent(&event);
    }

    Scene* scene = nullptr;
    Menu* menu = nullptr;
    FakeItem* top = nullptr;
    FakeItem* middle = nullptr;
    // Every request the menu made of a FakeItem, in order, while calls below holds only the
    // callbacks that really ran.
    Trace trace;
    Trace calls;
    std::vector<Touch*> touches;
};

TEST_F(MenuTest, PressAndReleaseOnAnItemActivatesItOnce) {
    Touch* touch = touchAt(225.0f, 180.0f);
    send(EventTouch::EventCode::Began, touch);
    EXPECT_EQ(menu->state(), MenuState::TrackingTouch);
    EXPECT_EQ(menu->selectedItem(), top);
    EXPECT_TRUE(top->isSelected());
    send(EventTouch::EventCode::Ended, touch);
    // The item is unselected before it is activated, so a callback finds it at rest and may remove
    // it.
    EXPECT_EQ(trace, (Trace{"top selected", "top unselected", "top activate"}));
    EXPECT_EQ(calls, (Trace{"top"}));
    EXPECT_EQ(menu->state(), MenuState::Waiting);
    EXPECT_EQ(menu->selectedItem(), nullptr);
}

TEST_F(MenuTest, SlidingMovesTheHighlightAndTheReleaseDecides) {
    struct Case {
        const char* name;
        // Where the finger is when it is lifted; each case begins on the top item.
        Vector2D end;
        Trace trace;
        Trace calls;
    };
    // The top item covers x from 225 - 50 = 175 to 275 and y from 180 - 20 = 160 to 200. The point
    // (275, 200) is therefore its very corner, and the edge counts as inside.
    const Case cases[] = {
        {"onto the other item",
         {225.0f, 120.0f},
         {"top selected", "top unselected", "middle selected", "middle unselected", "middle activate"},
         {"middle"}},
        {"off every item", {20.0f, 20.0f}, {"top selected", "top unselected"}, {}},
        {"to the item's edge", {275.0f, 200.0f}, {"top selected", "top unselected", "top activate"}, {"top"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The menu is shared by the cases, so the records of the last one are cleared; the menu
        // itself must already be waiting again.
        trace.clear();
        calls.clear();
        Touch* touch = touchAt(225.0f, 180.0f);
        send(EventTouch::EventCode::Began, touch);
        moveTo(touch, c.end.x, c.end.y);
        send(EventTouch::EventCode::Moved, touch);
        send(EventTouch::EventCode::Ended, touch);
        EXPECT_EQ(trace, c.trace);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(menu->state(), MenuState::Waiting);
    }
}

TEST_F(MenuTest, TouchesTheMenuDoesNotClaimReachNoItem) {
    struct Case {
        const char* name;
        // Puts the menu into a state in which a touch on the top item must not be claimed. The
        // loop undoes all these changes after each case.
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"outside every item", [] {}},
        {"disabled item", [this] { top->setEnabled(false); }},
        {"invisible item", [this] { top->setVisible(false); }},
        {"disabled menu", [this] { menu->setEnabled(false); }},
        {"invisible menu", [this] { menu->setVisible(false); }},
        {"invisible scene", [this] { scene->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        c.arrange();
        const bool outside = std::string(c.name) == "outside every item";
        // The first case differs in where the finger lands, the others in the state of the nodes
        // under it.
        Touch* touch = outside ? touchAt(20.0f, 20.0f) : touchAt(225.0f, 180.0f);
        send(EventTouch::EventCode::Began, touch);
        EXPECT_EQ(menu->state(), MenuState::Waiting);
        // Slides onto the middle item. Where that one could be selected, it still must not be,
        // since a touch is claimed when it begins or not at all.
        moveTo(touch, 225.0f, 120.0f);
        send(EventTouch::EventCode::Moved, touch);
        send(EventTouch::EventCode::Ended, touch);
        EXPECT_EQ(trace, Trace{});
        EXPECT_EQ(calls, Trace{});
        top->setEnabled(true);
        top->setVisible(true);
        menu->setEnabled(true);
        menu->setVisible(true);
        scene->setVisible(true);
    }
}

// The menu checks an item when the touch begins; an item disabled while it is held refuses
// the activation itself.
TEST_F(MenuTest, AnItemDisabledWhileHeldDoesNotCallBackOnRelease) {
    Touch* touch = touchAt(225.0f, 180.0f);
    send(EventTouch::EventCode::Began, touch);
    ASSERT_EQ(menu->selectedItem(), top);
    top->setEnabled(false);
    send(EventTouch::EventCode::Ended, touch);
    // The request to activate is recorded, as the menu does not look at the item again, but no
    // callback follows.
    EXPECT_EQ(trace, (Trace{"top selected", "top unselected", "top activate"}));
    EXPECT_EQ(calls, Trace{});
}

TEST_F(MenuTest, ASecondTouchWhileTrackingIsNotClaimed) {
    Touch* first = touchAt(225.0f, 180.0f, 0);
    send(EventTouch::EventCode::Began, first);
    // A second finger lands on the middle item while the first is held. Neither its press nor its
    // release may change the selection, or the first release would activate the wrong item.
    Touch* second = touchAt(225.0f, 120.0f, 1);
    send(EventTouch::EventCode::Began, second);
    send(EventTouch::EventCode::Ended, second);
    EXPECT_EQ(menu->selectedItem(), top);
    send(EventTouch::EventCode::Ended, first);
    EXPECT_EQ(calls, (Trace{"top"}));
}

TEST_F(MenuTest, CancelledTouchUnselectsWithoutActivating) {
    Touch* touch = touchAt(225.0f, 180.0f);
    send(EventTouch::EventCode::Began, touch);
    send(EventTouch::EventCode::Cancelled, touch);
    EXPECT_EQ(trace, (Trace{"top selected", "top unselected"}));
    EXPECT_EQ(calls, Trace{});
    EXPECT_EQ(menu->state(), MenuState::Waiting);
}

TEST_F(MenuTest, HandlersOutsideATrackedTouchDoNothing) {
    Touch* touch = touchAt(225.0f, 180.0f);
    // Called directly, as the dispatcher would not deliver a touch nobody claimed. The menu is
    // waiting, so the handlers have to return before they use a selected item, which is null.
    menu->onTouchMoved(touch, nullptr);
    menu->onTouchEnded(touch, nullptr);
    menu->onTouchCancelled(touch, nullptr);
    EXPECT_EQ(trace, Trace{});
    EXPECT_EQ(menu->selectedItem(), nullptr);
}

TEST_F(MenuTest, RemovingTheSelectedItemInAnyWayForgetsIt) {
    struct Case {
        const char* name;
        std::function<void(FakeItem*)> remove;
    };
    // The last case empties the menu, the fixture's own items included, so no case that needs them
    // may follow it.
    const Case cases[] = {
        {"removeChild", [this](FakeItem* item) { menu->removeChild(item, true); }},
        {"removeFromParent", [](FakeItem* item) { item->removeFromParent(); }},
        {"removeChildByName", [this](FakeItem* item) { menu->removeChildByName(item->name(), true); }},
        {"removeAllChildren", [this](FakeItem*) { menu->removeAllChildren(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new item at height 60 covers 40 to 80, clear of the middle item's 100 to 140.
        FakeItem* item = addItem(c.name, 60.0f);
        Touch* touch = touchAt(225.0f, 60.0f);
        send(EventTouch::EventCode::Began, touch);
        ASSERT_EQ(menu->selectedItem(), item);
        c.remove(item);
        EXPECT_EQ(menu->selectedItem(), nullptr);
        calls.clear();
        // The finger is still down after its item is gone. The release must find no item to call,
        // yet has to end the tracking so that the next touch can be claimed.
        send(EventTouch::EventCode::Ended, touch);
        EXPECT_EQ(calls, Trace{});
        EXPECT_EQ(menu->state(), MenuState::Waiting);
    }
}

TEST_F(MenuTest, LeavingTheSceneWhileTrackingEndsTheTouch) {
    Touch* touch = touchAt(225.0f, 180.0f);
    send(EventTouch::EventCode::Began, touch);
    // The scene holds the only other reference, so without this one the menu would be gone before
    // it can be examined.
    menu->retain();
    menu->removeFromParent();
    EXPECT_EQ(trace, (Trace{"top selected", "top unselected"}));
    EXPECT_EQ(menu->state(), MenuState::Waiting);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    // The release that still comes after the menu has left must not activate anything.
    menu->onTouchEnded(touch, nullptr);
    EXPECT_EQ(calls, Trace{});
    menu->release();
}

TEST_F(MenuTest, CallbackMayRemoveItsOwnMenu) {
    int called = 0;
    // Copies the menu pointer under a name of its own, because the fixture's member is set to null
    // before the callback runs.
    FakeItem* item = FakeItem::create("remover", trace, [owner = menu, &called](Ref*) {
        ++called;
        owner->removeFromParent();
    });
    item->setPosition(225.0f, 60.0f);
    menu->addChild(item);
    // The scene held the menu's only reference: it dies when the handler lets go.
    menu = nullptr;
    Touch* touch = touchAt(225.0f, 60.0f);
    send(EventTouch::EventCode::Began, touch);
    // The menu is removed in the middle of its own touch handler, so something has to keep it
    // alive until that handler has returned.
    send(EventTouch::EventCode::Ended, touch);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(scene->childrenCount(), 1u);  // the default camera
    EXPECT_EQ(trace, (Trace{"remover selected", "remover unselected", "remover activate"}));
}

TEST_F(MenuTest, CallbackMayRemoveItsOwnItem) {
    int called = 0;
    FakeItem* item = FakeItem::create("remover", trace, [&called](Ref* sender) {
        ++called;
        // The sender is the item itself. It leaves the menu while being activated, and the menu
        // must come back to waiting without a selected item.
        static_cast<Node*>(sender)->removeFromParent();
    });
    item->setPosition(225.0f, 60.0f);
    menu->addChild(item);
    Touch* touch = touchAt(225.0f, 60.0f);
    send(EventTouch::EventCode::Began, touch);
    send(EventTouch::EventCode::Ended, touch);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    EXPECT_EQ(menu->state(), MenuState::Waiting);
}

TEST_F(MenuTest, MenuFromCreateCoversTheViewWithItsOriginAtTheCentre) {
    Menu* fresh = Menu::create();
    EXPECT_TRUE(fresh->ignoresAnchorPoint());
    EXPECT_EQ(fresh->contentSize(), Size(450.0f, 240.0f));
    // Half of 450 x 240. As the anchor point is ignored, the menu's origin itself lies there, and
    // an item at (0, 0) shows in the middle of the view.
    EXPECT_EQ(fresh->position(), Vector2D(225.0f, 120.0f));
    EXPECT_TRUE(fresh->isCascadeColorEnabled());
    EXPECT_TRUE(fresh->isCascadeOpacityEnabled());
    fresh->setTag(7);
    EXPECT_EQ(fresh->description(), "<Menu | Tag = 7>");

    FakeItem* first = FakeItem::create("first", trace);
    FakeItem* second = FakeItem::create("second", trace);
    Menu* listed = Menu::createWithArray({first, second});
    // The place in the list becomes the z order, so the first item listed is also the first among
    // the children.
    EXPECT_EQ(first->localZOrder(), 0);
    EXPECT_EQ(second->localZOrder(), 1);
    EXPECT_EQ(listed->childrenCount(), 2u);
}

TEST_F(MenuTest, ItemAtTheOriginOfACreatedMenuShowsAtTheViewCentre) {
    Menu* centred = Menu::create();
    scene->addChild(centred);
    FakeItem* item = FakeItem::create("centre", trace, [this](Ref*) { calls.push_back("centre"); });
    centred->addChild(item);
    // The fixture's middle item lies at the same point and could take the touch instead.
    menu->setVisible(false);
    Touch* touch = touchAt(225.0f, 120.0f);
    send(EventTouch::EventCode::Began, touch);
    send(EventTouch::EventCode::Ended, touch);
    EXPECT_EQ(calls, (Trace{"centre"}));
}

// One stroke. The default lets a plain key be written as its code alone.
struct Key {
    KeyCode code;
    KeyModifiers modifiers = KeyModifiers::None;
};

// The export screen's three items, at 180, 120 and 60, worked from the keyboard.
class MenuKeyboardTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        // Added last, which makes it the last in the order the keys follow.
        bottom = addItem("bottom", 60.0f);
    }

    // Sends each key down and up again before the next one, so a key that appears twice in the
    // list counts as two strokes.
    void press(const std::vector<Key>& keys) {
        for (const Key& key : keys) {
            EventKeyboard down(key.code, true, key.modifiers);
            Director::instance()->eventDispatcher()->dispatchEvent(&down);
            EventKeyboard up(key.code, false, key.modifiers);
            Director::instance()->eventDispatcher()->dispatchEvent(&up);
        }
    }

    // Gives a name in every case, with "none" for no highlight, so that the tables can compare
    // strings.
    std::string highlighted() const {
        return menu->highlightedItem() != nullptr ? menu->highlightedItem()->name() : "none";
    }

    FakeItem* bottom = nullptr;
};

TEST_F(MenuKeyboardTest, KeysMoveTheHighlightInChildOrderAndWrapRound) {
    const Key down{KeyCode::DownArrow};
    const Key up{KeyCode::UpArrow};
    const Key tab{KeyCode::Tab};
    const Key shiftTab{KeyCode::Tab, KeyModifiers::Shift};
    struct Case {
        const char* name;
        // Runs after the highlight has been cleared and before the keys are sent, so a case can
        // also set a highlight to start from.
        std::function<void()> arrange;
        std::vector<Key> keys;
        const char* highlighted;
    };
    // The order is top, middle, bottom. From nothing, going forward enters at the first item and
    // going back at the last; four times down gives top, middle, bottom and then top again.
    const Case cases[] = {
        {"no key", [] {}, {}, "none"},
        {"down from nothing", [] {}, {down}, "top"},
        {"up from nothing", [] {}, {up}, "bottom"},
        {"tab from nothing", [] {}, {tab}, "top"},
        {"shift+tab from nothing", [] {}, {shiftTab}, "bottom"},
        {"down twice", [] {}, {down, down}, "middle"},
        {"down past the last wraps to the first", [] {}, {down, down, down, down}, "top"},
        {"up past the first wraps to the last", [] {}, {down, up}, "bottom"},
        {"tab then shift+tab", [] {}, {tab, tab, shiftTab}, "top"},
        {"a disabled item is skipped", [this] { middle->setEnabled(false); }, {down, down}, "bottom"},
        {"an invisible item is skipped", [this] { middle->setVisible(false); }, {up, up}, "top"},
        {"a highlighted item disabled meanwhile keeps its place in the order",
         [this] {
             // Down must go on from the middle item to the bottom one, although the middle one
             // could no longer be reached by a key. Starting over would give the top item.
             menu->highlightItem(middle);
             middle->setEnabled(false);
         },
         {down},
         "bottom"},
        {"ctrl+down is a shortcut, not a move",
         [] {},
         {Key{KeyCode::DownArrow, KeyModifiers::Control}},
         "none"},
        {"alt+tab is the desktop's", [] {}, {Key{KeyCode::Tab, KeyModifiers::Alt}}, "none"},
        {"other keys move nothing", [] {}, {Key{KeyCode::RightArrow}, Key{KeyCode::Space}}, "none"},
        {"a disabled menu hears no keys", [this] { menu->setEnabled(false); }, {down}, "none"},
        {"an invisible menu hears no keys", [this] { menu->setVisible(false); }, {down}, "none"},
        {"a menu in an invisible scene hears no keys", [this] { scene->setVisible(false); }, {down}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu->highlightItem(nullptr);
        c.arrange();
        press(c.keys);
        EXPECT_EQ(highlighted(), c.highlighted);
        EXPECT_EQ(trace, Trace{}) << "moving the highlight neither selects nor activates";
        // The cases share the items, so whatever one of them switched off is switched on again.
        for (FakeItem* item : {top, middle, bottom}) {
            item->setEnabled(true);
            item->setVisible(true);
        }
        menu->setEnabled(true);
        menu->setVisible(true);
        scene->setVisible(true);
    }
}

TEST_F(MenuKeyboardTest, ReturnAndKeypadEnterActivateTheHighlightedItemOnly) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Trace calls;
    };
    // Two returns after one another call the middle item twice, which shows that activating
    // neither clears nor moves the highlight.
    const Case cases[] = {
        {"return with nothing highlighted", {{KeyCode::Enter}}, {}},
        {"down, return", {{KeyCode::DownArrow}, {KeyCode::Enter}}, {"top"}},
        {"up, keypad enter", {{KeyCode::UpArrow}, {KeyCode::KeypadEnter}}, {"bottom"}},
        {"the highlight stays after an activation",
         {{KeyCode::DownArrow}, {KeyCode::DownArrow}, {KeyCode::Enter}, {KeyCode::Enter}},
         {"middle", "middle"}},
        {"ctrl+return is a shortcut", {{KeyCode::DownArrow}, {KeyCode::Enter, KeyModifiers::Control}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The highlight outlives an activation, so a case would otherwise begin where the one
        // before it ended.
        menu->highlightItem(nullptr);
        calls.clear();
        press(c.keys);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(MenuKeyboardTest, AnItemAddedLaterJoinsTheOrderAtTheEndAndLeavesItWhenRemoved) {
    press({{KeyCode::UpArrow}});
    ASSERT_EQ(highlighted(), "bottom");
    FakeItem* later = addItem("next part", 20.0f);
    // The bottom item was the last one until now. Down reaches the new item instead of wrapping
    // round to the top.
    press({{KeyCode::DownArrow}});
    EXPECT_EQ(highlighted(), "next part");
    press({{KeyCode::Enter}});
    EXPECT_EQ(calls, (Trace{"next part"}));
    menu->removeChild(later, true);
    EXPECT_EQ(highlighted(), "none");
    EXPECT_EQ(menu->highlightMarker()->parent(), nullptr) << "the band does not go away with the item";
    // Nothing is highlighted after the removal, so up enters at the end of the order again, which
    // is the bottom item once more.
    press({{KeyCode::UpArrow}});
    EXPECT_EQ(highlighted(), "bottom");
}

TEST_F(MenuKeyboardTest, TheBandSitsBehindTheHighlightedItemOnlyOnceAKeyMovedIt) {
    // The band is not made until it is first needed, so a menu used by mouse alone has no
    // additional child in any item.
    EXPECT_EQ(menu->highlightMarker(), nullptr) << "a menu nobody typed at looks as it always did";
    for (FakeItem* item : {top, middle, bottom}) EXPECT_EQ(item->childrenCount(), 0u);

    // Black, and passed on to children: the setting in which a band that took over its parent's
    // colour would turn black.
    top->setColor(ColorRGB8::BLACK);
    top->setCascadeColorEnabled(true);
    press({{KeyCode::DownArrow}});
    MenuHighlight* band = menu->highlightMarker();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->parent(), top);
    EXPECT_LT(band->localZOrder(), 0) << "drawn before the item's label";
    // The band is the item's child and starts one margin outside its corner. Its size adds the
    // margin on both sides, so it surrounds the item evenly.
    EXPECT_EQ(band->position(), Vector2D(-MenuHighlight::kMarginX, -MenuHighlight::kMarginY));
    EXPECT_EQ(band->contentSize(),
              Size(100.0f + 2.0f * MenuHighlight::kMarginX, 40.0f + 2.0f * MenuHighlight::kMarginY));
    ASSERT_EQ(band->childrenCount(), 2u);
    // The outline comes first and the fill is drawn over it, set in by the outline's width, so
    // only a rim of the outline remains visible.
    const auto* outline = dynamic_cast<const LayerColor*>(band->children()[0]);
    const auto* fill = dynamic_cast<const LayerColor*>(band->children()[1]);
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(outline->displayedColor(), ColorRGB8(0, 95, 184))
        << "the black item's colour stops at the band";
    EXPECT_EQ(fill->displayedColor(), ColorRGB8(217, 235, 252));
    EXPECT_EQ(fill->position(), Vector2D(MenuHighlight::kOutlineWidth, MenuHighlight::kOutlineWidth));

    // One band serves the whole menu: it moves from item to item, and the top item is left without
    // children.
    press({{KeyCode::DownArrow}});
    EXPECT_EQ(band->parent(), middle);
    EXPECT_EQ(top->childrenCount(), 0u);
    // Clearing the highlight detaches the band but does not destroy it; the menu keeps it for the
    // next key.
    menu->highlightItem(nullptr);
    EXPECT_EQ(band->parent(), nullptr);
}

TEST_F(MenuKeyboardTest, AClickMovesAShownHighlightToTheClickedItem) {
    Touch* touch = touchAt(225.0f, 120.0f);
    send(EventTouch::EventCode::Began, touch);
    send(EventTouch::EventCode::Ended, touch);
    EXPECT_EQ(highlighted(), "none") << "a click alone shows no highlight";

    // The first click left no highlight, so this key enters at the top item and not below the
    // clicked one.
    press({{KeyCode::DownArrow}});
    touch = touchAt(225.0f, 60.0f);
    send(EventTouch::EventCode::Began, touch);
    send(EventTouch::EventCode::Ended, touch);
    EXPECT_EQ(calls, (Trace{"middle", "bottom"}));
    EXPECT_EQ(highlighted(), "bottom");
    // Goes on from the clicked item: after the bottom one the order wraps round to the top.
    press({{KeyCode::DownArrow}});
    EXPECT_EQ(highlighted(), "top");
}

TEST_F(MenuKeyboardTest, AnActivationMayRemoveItsOwnMenu) {
    int called = 0;
    FakeItem* item = FakeItem::create("remover", trace, [owner = menu, &called](Ref*) {
        ++called;
        owner->removeFromParent();
    });
    item->setPosition(225.0f, 20.0f);
    menu->addChild(item);
    menu->highlightItem(item);
    menu = nullptr;
    // Reached through the item, because the fixture's own pointer has just been cleared so that it
    // cannot be used once the menu is gone.
    Menu* held = dynamic_cast<Menu*>(item->parent());
    ASSERT_NE(held, nullptr);
    // The callback drops the scene's reference to the menu while this member function is running,
    // so the menu has to last until the result is returned.
    EXPECT_TRUE(held->activateHighlighted());
    EXPECT_EQ(called, 1);
    EXPECT_EQ(scene->childrenCount(), 1u);  // the default camera
}

// Adds a label item at height 60 to the fixture's menu and moves time on by hand through the
// action manager, so the zoom can be checked at exact moments without running frames.
class MenuItemLabelTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        label = Node::create();
        label->setContentSize(Size(120.0f, 36.0f));
        item = MenuItemLabel::create(label, [this](Ref* sender) {
            calls.push_back("label");
            // The item member is read when the callback runs. It is not yet set while the lambda
            // is being written, but is by the time of any touch.
            EXPECT_EQ(sender, item);
        });
        item->setPosition(225.0f, 60.0f);
        menu->addChild(item);
    }

    // A new action's first step starts it at time 0, as in the first frame after a press.
    void advance(float seconds) { Director::instance()->actionManager()->update(seconds); }
    void startActions() { advance(0.0f); }

    Node* label = nullptr;
    MenuItemLabel* item = nullptr;
};

TEST_F(MenuItemLabelTest, TakesTheLabelsSizeAndPinsItsCorner) {
    EXPECT_EQ(item->contentSize(), Size(120.0f, 36.0f));
    EXPECT_EQ(label->anchorPoint(), Vector2D(0.0f, 0.0f));
    EXPECT_EQ(label->parent(), item);
    EXPECT_EQ(item->description(), "<MenuItem | tag = -1>");
    EXPECT_EQ(MenuItemLabel::kZoomActionTag, -1061138430);

    Node* replacement = Node::create();
    item->setLabel(replacement);
    // A replaced label must let go of the item, or both would be drawn.
    EXPECT_EQ(label->parent(), nullptr);
    EXPECT_EQ(item->label(), replacement);
}

TEST_F(MenuItemLabelTest, PressZoomsAndReleaseSnapsBackAndCallsOnce) {
    Touch* touch = touchAt(225.0f, 60.0f);
    send(EventTouch::EventCode::Began, touch);
    startActions();
    // The zoom to 1.2 takes 0.1 seconds at an even rate, so half that time gives 1 + 0.2 / 2 =
    // 1.1.
    advance(0.05f);
    EXPECT_FLOAT_EQ(item->scale(), 1.1f);
    advance(0.05f);
    EXPECT_FLOAT_EQ(item->scale(), 1.2f);
    send(EventTouch::EventCode::Ended, touch);
    // The activation sets the scale back at once and leaves no action running. Without it,
    // unselecting zooms back over time, as the next test shows.
    EXPECT_FLOAT_EQ(item->scale(), 1.0f);
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    EXPECT_EQ(calls, (Trace{"label"}));
}

TEST_F(MenuItemLabelTest, PressDuringTheZoomBackKeepsTheFirstRestingScale) {
    item->selected();
    startActions();
    advance(0.1f);
    item->unselected();
    startActions();
    advance(0.05f);
    EXPECT_FLOAT_EQ(item->scale(), 1.1f);
    // Pressed again at 1.1, halfway back. The item must aim for 1.2, not 1.1 x 1.2 = 1.32, and
    // later return to 1.0, so the resting scale may not be read anew from a zoom that is still
    // running.
    item->selected();
    startActions();
    advance(0.1f);
    EXPECT_FLOAT_EQ(item->scale(), 1.2f);
    item->unselected();
    startActions();
    advance(0.1f);
    EXPECT_FLOAT_EQ(item->scale(), 1.0f);
}

TEST_F(MenuItemLabelTest, DisabledItemShowsGreyIgnoresPressesAndGetsItsColourBack) {
    // A colour other than the grey of a disabled item, so the last check can tell that the old one
    // was remembered.
    item->setColor(ColorRGB8::BLACK);
    item->setEnabled(false);
    EXPECT_EQ(item->color(), ColorRGB8(126, 126, 126));
    EXPECT_EQ(label->displayedColor(), ColorRGB8(126, 126, 126));
    // Called directly, past the menu's own check, so it is the item that has to refuse both the
    // zoom and the callback.
    item->selected();
    item->activate();
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    EXPECT_EQ(calls, Trace{});
    item->setEnabled(true);
    EXPECT_EQ(item->color(), ColorRGB8::BLACK);
}

}  // namespace
}  // namespace engine
