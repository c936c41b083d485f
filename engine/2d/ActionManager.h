// Steps every running action once per frame, keeping one element per target node. Actions may
// add or remove actions of any target, or drop their own target, while they are stepped: an
// element freed during the update is only marked and freed once the update has finished, and
// each target is kept alive while its actions step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/FrameDemand.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref, public FrameDemandSource {
public:
    ActionManager() = default;
    ~ActionManager() override;

    // An existing element keeps its own paused state; adding the same action twice is not
    // detected and steps it twice per frame.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeActionsByFlags(std::uint32_t flags, Node* target);
    Action* actionByTag(int tag, const Node* target) const;
    std::size_t numberOfRunningActionsInTarget(const Node* target) const;
    std::size_t numberOfRunningActions() const;
    std::size_t numberOfRunningActionsInTargetByTag(const Node* target, int tag) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // The targets that were running, so that resumeTargets can restart exactly them.
    RefVector<Node> pauseAllRunningActions();
    void resumeTargets(const RefVector<Node>& targets);

    void update(float dt);

    // A frame is due while an unpaused target has an action to step.
    double secondsUntilFrameDue() const override;

private:
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions;
        std::ptrdiff_t actionIndex = 0;
        Action* currentAction = nullptr;
        bool currentActionSalvaged = false;
        bool paused = false;
        bool freed = false;
    };

    Element* findElement(const Node* target) const;
    void removeActionAtIndex(std::size_t index, Element& element);
    void salvageCurrentAction(Element& element, const Action* action);
    void deleteElement(Element* element);
    void stepElement(Element& element, float dt);
    void dropFreedElements();

    // Creation order is the update order; the map finds a target's element.
    std::vector<Element*> _elements;
    std::unordered_map<const Node*, Element*> _elementsByTarget;
    Element* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updating = false;
    bool _hasFreedElements = false;
};

}  // namespace engine
