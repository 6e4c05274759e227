#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "stomp-cable": a plain picture between two stomp slots, carrying their
// numbers.
class StompCable : public DeclarativeUI::SmartComponent
{
public:
    StompCable(const std::string& name, int fromSlot, int toSlot)
        : SmartComponent(name), mFromSlot(fromSlot), mToSlot(toSlot)
    {
    }

    // Throws Velkaro::CException without "from-slot" or "to-slot".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    int GetFromSlot() const noexcept { return mFromSlot; }
    int GetToSlot() const noexcept { return mToSlot; }

private:
    int mFromSlot;
    int mToSlot;
};

} // namespace Velkaro::JuceVelkaroLib
