/*
 * Keeps the tables that the builder consults beyond the plain component factories of the base
 * class, and fills in the core's own plain entries. The Add methods check their arguments, insert
 * under one shared mutex and turn a refusal into one error line and a false result. A refusal
 * travels as a pointer to a string literal, with null meaning success, and is logged only after
 * the lock is released. The Find methods take the same mutex for the lookup alone, so registration
 * has to come before the build that needs the entry.
 */
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"

#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/BuilderObject.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

ComponentFactoryRegistry::ComponentFactoryRegistry() : ElementFactoryRegistry<SmartComponent>("component") {}

namespace
{

// One error line for a refused object factory; true when there was none.
bool ReportObjectFactoryRefusal(const char* kind, const std::string& elementName, const char* refusal)
{
    // AddTopLevel and AddSharedComponent pass the result of AddObjectFactory straight in, so a
    // null here means that the entry is already stored.
    if (refusal == nullptr)
        return true;
    GetLogger().Log("gui", CLog::Error, "[ElementFactoryRegistry] ", kind, " ", elementName,
                    " refused: ", refusal);
    return false;
}

} // namespace

bool ComponentFactoryRegistry::AddTopLevel(const std::string& elementName, TopLevelFactory factory)
{
    return ReportObjectFactoryRefusal("top-level", elementName,
                                      AddObjectFactory(mTopLevelFactories, elementName, std::move(factory)));
}

bool ComponentFactoryRegistry::AddSharedComponent(const std::string& elementName, TopLevelFactory factory)
{
    return ReportObjectFactoryRefusal(
        "shared component", elementName,
        AddObjectFactory(mSharedComponentFactories, elementName, std::move(factory)));
}

// Reports by return value rather than logging itself, because the lock lasts until it returns. The
// table is passed in so that top-level and shared-component names stay separate: the same name may
// be registered once in each.
const char* ComponentFactoryRegistry::AddObjectFactory(std::map<std::string, TopLevelFactory>& table,
                                                       const std::string& elementName,
                                                       TopLevelFactory factory)
{
    const std::lock_guard<std::mutex> lock(mTopLevelMutex);
    if (elementName.empty())
        return "empty element name";
    if (!factory)
        return "empty factory";
    // A duplicate never replaces the stored factory: the first registration stays in force and the
    // second is refused.
    if (!table.emplace(elementName, std::move(factory)).second)
        return "element name already registered";
    return nullptr;
}

const ComponentFactoryRegistry::TopLevelFactory*
ComponentFactoryRegistry::FindTopLevel(const std::string& elementName) const
{
    // The lock ends with this call, yet the caller goes on using the pointer. That works because
    // inserting into a std::map does not move the entries already in it; a container that
    // relocates its elements would break it.
    const std::lock_guard<std::mutex> lock(mTopLevelMutex);
    const auto found = mTopLevelFactories.find(elementName);
    // Entries are never removed, so the address stays valid.
    return found != mTopLevelFactories.end() ? &found->second : nullptr;
}

const ComponentFactoryRegistry::TopLevelFactory*
ComponentFactoryRegistry::FindSharedComponent(const std::string& elementName) const
{
    // The returned pointer follows the same rule as in FindTopLevel: it outlives the lock because
    // entries stay where they are.
    const std::lock_guard<std::mutex> lock(mTopLevelMutex);
    const auto found = mSharedComponentFactories.find(elementName);
    return found != mSharedComponentFactories.end() ? &found->second : nullptr;
}

bool ComponentFactoryRegistry::AddInstanceFactory(const std::string& elementName, InstanceFactory factory,
                                                  unsigned options)
{
    // The name has to be free in two places. Contains belongs to the base class and cannot see
    // mInstanceFactories, so a clash with another instance factory shows up only as a failed
    // emplace.
    const char* refusal = nullptr;
    if (elementName.empty())
        refusal = "empty element name";
    else if (!factory)
        refusal = "empty factory";
    else if (Contains(elementName))
        refusal = "element name already registered";
    else
    {
        const std::lock_guard<std::mutex> lock(mTopLevelMutex);
        if (!mInstanceFactories.emplace(elementName, InstanceEntry{std::move(factory), options}).second)
            refusal = "element name already registered";
    }
    if (refusal == nullptr)
        return true;
    GetLogger().Log("gui", CLog::Error, "[ElementFactoryRegistry] instance factory for \"", elementName,
                    "\" refused: ", refusal);
    return false;
}

const ComponentFactoryRegistry::InstanceEntry*
ComponentFactoryRegistry::FindInstanceFactory(const std::string& elementName) const
{
    const std::lock_guard<std::mutex> lock(mTopLevelMutex);
    const auto found = mInstanceFactories.find(elementName);
    // Entries are never removed, so the address stays valid.
    return found != mInstanceFactories.end() ? &found->second : nullptr;
}

bool ComponentFactoryRegistry::AddIncludeOptions(const std::string& filename, unsigned options)
{
    // Zero options are refused because FindIncludeOptions returns that same value for an unknown
    // file, so such an entry could not be told from none. The bits are otherwise stored as given:
    // after adding a file with 2, looking it up yields 2, and adding it again with 1 is refused
    // and leaves the 2.
    const char* refusal = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mTopLevelMutex);
        if (filename.empty())
            refusal = "empty file name";
        else if (options == kIncludeReadEverywhere)
            refusal = "no option";
        else if (!mIncludeOptions.emplace(filename, options).second)
            refusal = "file name already has options";
    }
    if (refusal == nullptr)
        return true;
    GetLogger().Log("gui", CLog::Error, "[ElementFactoryRegistry] include options for ", filename,
                    " refused: ", refusal);
    return false;
}

unsigned ComponentFactoryRegistry::FindIncludeOptions(const std::string& filename) const
{
    const std::lock_guard<std::mutex> lock(mTopLevelMutex);
    const auto found = mIncludeOptions.find(filename);
    return found != mIncludeOptions.end() ? found->second : kIncludeReadEverywhere;
}

bool ComponentFactoryRegistry::AddLegacyInstrument(const std::string& instrumentName)
{
    const char* refusal = nullptr;
    {
        // The inner scope ends the lock before the error line below is written.
        const std::lock_guard<std::mutex> lock(mTopLevelMutex);
        if (instrumentName.empty())
            refusal = "empty instrument name";
        else if (!mLegacyInstruments.insert(instrumentName).second)
            refusal = "instrument name already registered";
    }
    if (refusal == nullptr)
        return true;
    GetLogger().Log("gui", CLog::Error, "[ElementFactoryRegistry] legacy instrument ", instrumentName,
                    " refused: ", refusal);
    return false;
}

bool ComponentFactoryRegistry::IsLegacyInstrument(const std::string& instrumentName) const
{
    const std::lock_guard<std::mutex> lock(mTopLevelMutex);
    // The empty name is never stored, so asking for it gives false.
    return mLegacyInstruments.count(instrumentName) != 0;
}

void RegisterCoreComponentFactories(ComponentFactoryRegistry& registry)
{
    // One creation function serves the three element names.
    for (const char* name : {"smartcomponent", "label", "tuto_title"})
        registry.Add(name, &SmartComponent::Create);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
