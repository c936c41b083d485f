/*
 * Owns the running actions, grouped in one element per node, and steps them in update. An element
 * holds a reference to its node and to each of its actions until they are removed. Since a step
 * can call back into the removal methods, these never destroy what the update is using: the action
 * being stepped gets an extra reference, the element being stepped is left for update to delete,
 * and other elements are only marked. stepElement, update and dropFreedElements then settle what
 * was put off.
 */
#include "engine/2d/ActionManager.h"

#include <algorithm>
#include <utility>

#include "engine/2d/Action.h"
#include "engine/2d/Node.h"

namespace engine {

namespace {

constexpr std::size_t kFirstActionsCapacity = 4;

}  // namespace

ActionManager::~ActionManager() {
    removeAllActions();
    dropFreedElements();
}

// A null target finds nothing, because addAction refuses to store one; pausing or counting for
// null is therefore a no-op.
ActionManager::Element* ActionManager::findElement(const Node* target) const {
    const auto found = _elementsByTarget.find(target);
    return found != _elementsByTarget.end() ? found->second : nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        return;
    }
    Element* element = findElement(target);
    if (element == nullptr) {
        element = new Element();
        element->target = target;
        element->paused = paused;
        element->actions.reserve(kFirstActionsCapacity);
        // The element's own reference, given back as the last act of deleteElement.
        target->retain();
        _elements.push_back(element);
        _elementsByTarget.emplace(target, element);
    }
    action->retain();
    element->actions.push_back(action);
    // Records the owner target, by which removeAction later finds this element.
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    // Removing a target's actions may free it, and a freed node reaches back in here.
    const std::vector<Element*> elements = _elements;
    for (Element* element : elements) {
        if (!element->freed) {
            removeAllActionsFromTarget(element->target);
        }
    }
}

// Takes one extra reference on the action whose step is on the stack, so that the removal's
// release cannot destroy it there; stepElement gives it back. The flag limits this to one
// reference however many removals hit the action during that step.
void ActionManager::salvageCurrentAction(Element& element, const Action* action) {
    if (action != nullptr && action == element.currentAction && !element.currentActionSalvaged) {
        element.currentAction->retain();
        element.currentActionSalvaged = true;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = target != nullptr ? findElement(target) : nullptr;
    if (element == nullptr) {
        return;
    }
    if (std::find(element->actions.begin(), element->actions.end(), element->currentAction) !=
        element->actions.end()) {
        salvageCurrentAction(*element, element->currentAction);
    }
    // The element is emptied before the first release, so code that a release sets off finds no
    // action here to release a second time.
    std::vector<Action*> actions;
    actions.swap(element->actions);
    for (auto action = actions.rbegin(); action != actions.rend(); ++action) {
        (*action)->release();
    }
    // update still works with this element after the step, so it is only flagged here and deleted
    // there.
    if (element == _currentTarget) {
        _currentTargetSalvaged = true;
    } else {
        deleteElement(element);
    }
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr) {
        return;
    }
    // Looked up by owner target because stop() clears the plain target, and stepElement calls
    // stop() before it removes a finished action.
    Element* element = findElement(action->ownerTarget());
    if (element == nullptr) {
        return;
    }
    // Only the first entry goes when an action was added twice.
    const auto found = std::find(element->actions.begin(), element->actions.end(), action);
    if (found != element->actions.end()) {
        removeActionAtIndex(static_cast<std::size_t>(found - element->actions.begin()), *element);
    }
}

void ActionManager::removeActionAtIndex(std::size_t index, Element& element) {
    Action* action = element.actions[index];
    salvageCurrentAction(element, action);
    element.actions.erase(element.actions.begin() + static_cast<std::ptrdiff_t>(index));
    action->release();
    // The update loop advances past the index it just stepped; a removal at or before it moves
    // the next action down onto that index.
    if (element.actionIndex >= static_cast<std::ptrdiff_t>(index)) {
        // With A, B, C and B being stepped at index 1, removing B puts C at 1; the index drops to
        // 0 and the loop's increment brings it to C. Removing index 0 during its own step gives
        // -1, which is why the index is signed.
        --element.actionIndex;
    }
    if (element.actions.empty()) {
        if (&element == _currentTarget) {
            _currentTargetSalvaged = true;
        } else {
            deleteElement(&element);
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = target != nullptr ? findElement(target) : nullptr;
    if (element == nullptr) {
        return;
    }
    for (std::size_t index = 0; index < element->actions.size(); ++index) {
        const Action* action = element->actions[index];
        // An action added to two nodes names only the later one as its owner, so it is passed over
        // under the earlier node.
        if (action->tag() == tag && action->ownerTarget() == target) {
            removeActionAtIndex(index, *element);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* element = target != nullptr ? findElement(target) : nullptr;
    if (element == nullptr) {
        return;
    }
    // The last removal may free the element.
    std::size_t remaining = element->actions.size();
    // The count is kept outside the element so that the loop can end without reading it. Removing
    // tag 5 from tags 5, 7, 5 leaves two at index 0, skips the 7, removes the last at index 1 and
    // stops with one remaining.
    for (std::size_t index = 0; index < remaining;) {
        const Action* action = element->actions[index];
        if (action->tag() == tag && action->ownerTarget() == target) {
            --remaining;
            removeActionAtIndex(index, *element);
        } else {
            ++index;
        }
    }
}

void ActionManager::removeActionsByFlags(std::uint32_t flags, Node* target) {
    Element* element = flags != 0 && target != nullptr ? findElement(target) : nullptr;
    if (element == nullptr) {
        return;
    }
    std::size_t remaining = element->actions.size();
    for (std::size_t index = 0; index < remaining;) {
        const Action* action = element->actions[index];
        // One shared bit is enough: flags 6 remove an action that has flags 2.
        if ((action->flags() & flags) != 0 && action->ownerTarget() == target) {
            --remaining;
            removeActionAtIndex(index, *element);
        } else {
            ++index;
        }
    }
}

Action* ActionManager::actionByTag(int tag, const Node* target) const {
    if (const Element* element = findElement(target)) {
        for (Action* action : element->actions) {
            if (action->tag() == tag) {
                return action;
            }
        }
    }
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = findElement(target);
    return element != nullptr ? element->actions.size() : 0;
}

std::size_t ActionManager::numberOfRunningActions() const {
    std::size_t count = 0;
    for (const Element* element : _elements) {
        count += element->freed ? 0 : element->actions.size();
    }
    return count;
}

std::size_t ActionManager::numberOfRunningActionsInTargetByTag(const Node* target, int tag) const {
    const Element* element = findElement(target);
    if (element == nullptr) {
        return 0;
    }
    return static_cast<std::size_t>(
        std::count_if(element->actions.begin(), element->actions.end(),
                      [tag](const Action* action) { return action->tag() == tag; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = findElement(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = findElement(target)) {
        element->paused = false;
    }
}

RefVector<Node> ActionManager::pauseAllRunningActions() {
    RefVector<Node> paused;
    for (Element* element : _elements) {
        if (!element->freed && !element->paused) {
            element->paused = true;
            paused.pushBack(element->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const RefVector<Node>& targets) {
    for (Node* target : targets) {
        resumeTarget(target);
    }
}

// The map entry goes first, so callbacks from the releases below no longer find this element. The
// node is released last, since that may destroy it, and by then the element is marked or out of
// the list.
void ActionManager::deleteElement(Element* element) {
    _elementsByTarget.erase(element->target);
    for (auto action = element->actions.rbegin(); action != element->actions.rend(); ++action) {
        (*action)->release();
    }
    element->actions.clear();
    element->freed = true;
    Node* target = std::exchange(element->target, nullptr);
    // While the update walks the elements, a freed one stays in the list, marked, so the walk
    // never reads freed memory; it is dropped when the walk is over.
    if (_updating) {
        _hasFreedElements = true;
    } else {
        _elements.erase(std::find(_elements.begin(), _elements.end(), element));
        delete element;
    }
    target->release();
}

void ActionManager::stepElement(Element& element, float dt) {
    // The index lives in the element so that removals made during a step can correct it. The size
    // is read anew each round, so an action added by a step is reached in the same pass.
    for (element.actionIndex = 0; element.actionIndex < static_cast<std::ptrdiff_t>(element.actions.size());
         ++element.actionIndex) {
        Action* action = element.actions[static_cast<std::size_t>(element.actionIndex)];
        element.currentAction = action;
        if (action == nullptr) {
            continue;
        }
        element.currentActionSalvaged = false;
        action->step(dt);
        // The action was removed during its own step, so only the salvaged reference is left to
        // give back; it is neither asked whether it is done nor stopped.
        if (element.currentActionSalvaged) {
            element.currentActionSalvaged = false;
            element.currentAction = nullptr;
            action->release();
        } else if (action->isDone()) {
            action->stop();
            // Cleared before the removal; otherwise removeAction would salvage the action and
            // nothing would release that extra reference.
            element.currentAction = nullptr;
            removeAction(action);
        }
        element.currentAction = nullptr;
        if (element.freed) {
            return;
        }
    }
}

void ActionManager::update(float dt) {
    // An update called from within a step must not delete marked elements, because the outer walk
    // may still read them.
    const bool outermost = !_updating;
    _updating = true;
    // Walks by index because a step may add an element and reallocate the list; the new element is
    // then stepped in this same pass.
    for (std::size_t index = 0; index < _elements.size(); ++index) {
        Element* element = _elements[index];
        if (element->freed) {
            continue;
        }
        Node* target = element->target;
        // The target must outlive its own actions' steps, even when one of them drops it.
        target->retain();
        _currentTarget = element;
        _currentTargetSalvaged = false;
        if (!element->paused) {
            stepElement(*element, dt);
        }
        // When only the element and this step hold the node, nobody else will ever run it.
        const bool emptiedDuringStep = _currentTargetSalvaged && element->actions.empty();
        // The list is tested as well as the flag, since a step may remove the last action and then
        // add another. At a count of 2, deleteElement brings it to 1 and the release below to 0,
        // which destroys the node; this holds for paused targets too.
        if (!element->freed && (emptiedDuringStep || target->referenceCount() == 2)) {
            deleteElement(element);
        }
        _currentTarget = nullptr;
        target->release();
    }
    _currentTarget = nullptr;
    if (outermost) {
        _updating = false;
        dropFreedElements();
    }
}

void ActionManager::dropFreedElements() {
    if (!_hasFreedElements) {
        return;
    }
    _hasFreedElements = false;
    // The predicate may delete because it is applied exactly once to each element.
    std::erase_if(_elements, [](Element* element) {
        if (element->freed) {
            delete element;
            return true;
        }
        return false;
    });
}

// The answer is either now or no frame at all, never a delay in between.
double ActionManager::secondsUntilFrameDue() const {
    for (const Element* element : _elements) {
        if (!element->freed && !element->paused && !element->actions.empty()) {
            return 0.0;
        }
    }
    return kNoFrameDue;
}

}  // namespace engine
