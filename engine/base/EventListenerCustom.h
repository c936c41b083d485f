// A listener for events dispatched by name; it is filed under that name.
#pragma once

#include <functional>
#include <string>

#include "engine/base/EventListener.h"

namespace engine {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    EventListenerCustom() = default;
    bool init(const std::string& eventName, std::function<void(EventCustom*)> callback);

private:
    std::function<void(EventCustom*)> _onCustomEvent;
};

}  // namespace engine
