/*
 * Passes messages from the JUCE message queue to the controller, dropping foreign message types
 * and logging exceptions instead of letting them out.
 */
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"

#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerMessage.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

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
    // A pointer dynamic_cast gives null for another message type, where a reference cast would
    // throw outside the try block.
    const auto* own = dynamic_cast<const PostMessageToMessageQueue*>(&message);
    // Loaded once, so the null check and the call use the same pointer.
    BaseController* controller = mController.load();
    if (own == nullptr || controller == nullptr)
        return;
    // The toolkit's dispatch must never see an exception.
    try
    {
        controller->HandleControllerMessage(*own);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "handleMessage failed for kind ", own->mKind, ": ",
                        error.what());
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "handleMessage failed for kind ", own->mKind);
    }
}

} // namespace Velkaro::WrapperLib
