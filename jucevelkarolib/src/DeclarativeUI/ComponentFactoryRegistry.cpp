/*
 * Keeps the top-level element factories in a map beside the base table's plain entries, builds the
 * process-wide table and registers the core's own names. The top-level map has its own mutex and
 * its own duplicate check, so one name may stand both there and among the plain entries.
 */
#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"

#include "basictools/Logger.h"
#include "jucevelkarolib/src/DeclarativeUI/BuilderObject.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

ComponentFactoryRegistry::ComponentFactoryRegistry() : ElementFactoryRegistry<SmartComponent>("component") {}

bool ComponentFactoryRegistry::AddTopLevel(const std::string& elementName, TopLevelFactory factory)
{
    const char* refusal = nullptr;
    {
        // The lock ends with this block, so the error line is written without holding up look-ups.
        // Testing and inserting in one emplace means that of two threads adding the same name,
        // exactly one gets true.
        const std::lock_guard<std::mutex> lock(mTopLevelMutex);
        if (elementName.empty())
            refusal = "empty element name";
        else if (!factory)
            refusal = "empty factory";
        else if (!mTopLevelFactories.emplace(elementName, std::move(factory)).second)
            refusal = "element name already registered";
    }
    if (refusal == nullptr)
        return true;
    GetLogger().Log("gui", CLog::Error, "[ElementFactoryRegistry] top-level ", elementName,
                    " refused: ", refusal);
    return false;
}

const ComponentFactoryRegistry::TopLevelFactory*
ComponentFactoryRegistry::FindTopLevel(const std::string& elementName) const
{
    // Covers the search only; the caller uses the returned pointer unlocked, which works because
    // inserting into a std::map does not move its other entries.
    const std::lock_guard<std::mutex> lock(mTopLevelMutex);
    const auto found = mTopLevelFactories.find(elementName);
    // Entries are never removed, so the address stays valid.
    return found != mTopLevelFactories.end() ? &found->second : nullptr;
}

ComponentFactoryRegistry& ComponentFactoryRegistry::Global()
{
    // Filled inside the initialisation, so no thread ever sees it half filled.
    static ComponentFactoryRegistry* const registry = []
    {
        // Never deleted, so the reference also holds while other statics are destroyed at exit.
        // The registrations must use the table they are given: calling Global() from them would
        // re-enter this initialisation.
        auto* table = new ComponentFactoryRegistry();
        RegisterLibraryComponentFactories(*table);
        return table;
    }();
    return *registry;
}

void RegisterCoreComponentFactories(ComponentFactoryRegistry& registry)
{
    for (const char* name : {"smartcomponent", "label", "tuto_title"})
        registry.Add(name, &SmartComponent::Create);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
