/*
 * Handles controller messages on whichever thread calls handleMessage: the toolkit's dispatch for
 * queued ones, the caller itself for those DeliverControllerMessage handles directly. Messages of
 * a foreign type, or arriving after Detach, are dropped.
 */
#include "wrapperlib/src/vst3/BaseControllerMessageListener.h"

#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/PostedMessages.h"
#include "wrapperlib/src/vst3/tables/ControllerMessage.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <exception>

namespace Velkaro::WrapperLib
{

BaseControllerMessageListener::BaseControllerMessageListener(BaseController& controller)
    : mController(&controller)
{
}

BaseControllerMessageListener::~BaseControllerMessageListener() = default;

void BaseControllerMessageListener::handleMessage(const juce::Message& message)
{
    const auto* own = dynamic_cast<const PostMessageToMessageQueue*>(&message);
    // Loaded once, so a Detach on another thread cannot turn the pointer null between the check
    // and its use.
    BaseController* controller = mController.load();
    if (own == nullptr || controller == nullptr)
        return;
    // The toolkit's dispatch must never see an exception.
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback("handleMessage", nullptr,
                                                    [&] { controller->HandleControllerMessage(*own); });
    // Balances the Posted() made when queuing; a directly handled message was never counted.
    if (own->mPosted)
        controller->GetPostedMessages().Done();
}

} // namespace Velkaro::WrapperLib
