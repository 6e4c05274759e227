/*
 * Adds to the inherited factory table a second table of completions, keyed by element name. The
 * first completion stored for a name stays, and later ones are refused. A mutex guards insert and
 * look-up, but the pointer FindCompletion returns is used after the lock is gone, which works
 * because entries are neither removed nor replaced.
 */
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"

#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

ActionFactoryRegistry::ActionFactoryRegistry() : ElementFactoryRegistry<ISmartComponentListener>("action") {}

bool ActionFactoryRegistry::IsReservedName(const std::string& elementName)
{
    return elementName == "connect" || elementName == "multi_connect" || elementName == "actions";
}

bool ActionFactoryRegistry::AddCompletion(const std::string& elementName, Completion completion)
{
    const char* refusal = nullptr;
    {
        // The inner scope ends the lock before the refusal is logged, so logging never holds up a
        // look-up.
        const std::lock_guard<std::mutex> lock(mCompletionMutex);
        if (elementName.empty())
            refusal = "empty element name";
        else if (!completion)
            refusal = "empty completion";
        else if (!mCompletions.emplace(elementName, std::move(completion)).second)
            refusal = "element name already has a completion";
    }
    if (refusal == nullptr)
        return true;
    GetLogger().Log("gui", CLog::Error, "[ElementFactoryRegistry] completion for \"", elementName,
                    "\" refused: ", refusal);
    return false;
}

const ActionFactoryRegistry::Completion*
ActionFactoryRegistry::FindCompletion(const std::string& elementName) const
{
    const std::lock_guard<std::mutex> lock(mCompletionMutex);
    const auto found = mCompletions.find(elementName);
    // Entries are never removed, so the address stays valid.
    return found != mCompletions.end() ? &found->second : nullptr;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
