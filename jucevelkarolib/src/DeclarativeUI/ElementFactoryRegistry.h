#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

struct SShared;

// A table from GUI XML element name to the factory that makes the object the
// element describes, in the shape every GUI class follows:
// Create(node, name, SShared&). Each subsystem registers its own element
// names, so the builder never has to know every class. Names are compared
// exactly and byte-wise; a name is registered once (a second registration is
// refused and logged, never replaces the first) and never removed, so an
// entry found stays valid for the life of the table.
//
// Registration may happen on any thread (start-up code); look-ups run on the
// GUI message thread while a GUI is built. Both take the table's mutex.
template <typename Product> class ElementFactoryRegistry
{
public:
    using Node = rapidxml::xml_node<char>;
    // Returns the new object, owned by the caller, or null when it cannot be
    // made (the builder then reports the element as unknown). May throw
    // CException for bad attributes.
    using Factory =
        std::function<std::unique_ptr<Product>(const Node* node, const std::string& name, SShared& shared)>;

    struct Entry
    {
        Factory factory;
        // Bits of the registering subsystem's choosing; see the derived table.
        unsigned options = 0;
    };

    explicit ElementFactoryRegistry(const char* kind) : mKind(kind) {}
    virtual ~ElementFactoryRegistry() = default;

    ElementFactoryRegistry(const ElementFactoryRegistry&) = delete;
    ElementFactoryRegistry& operator=(const ElementFactoryRegistry&) = delete;

    // False (one error line on "gui") for an empty name, an empty factory or
    // a name already registered; the table is then unchanged.
    bool Add(const std::string& elementName, Factory factory, unsigned options = 0)
    {
        const char* refusal = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            if (elementName.empty())
                refusal = "empty element name";
            else if (IsReserved(elementName))
                refusal = "element name reserved by the builder";
            else if (!factory)
                refusal = "empty factory";
            else if (!mEntries.emplace(elementName, Entry{std::move(factory), options}).second)
                refusal = "element name already registered";
        }
        if (refusal == nullptr)
            return true;
        GetLogger().Log("gui", CLog::Error, "[ElementFactoryRegistry] ", mKind, " factory for \"",
                        elementName, "\" refused: ", refusal);
        return false;
    }

    // The entry of a name, or null.
    const Entry* Find(const std::string& elementName) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mEntries.find(elementName);
        return found != mEntries.end() ? &found->second : nullptr;
    }

    bool Contains(const std::string& elementName) const { return Find(elementName) != nullptr; }

    // Every registered name, in byte-wise order.
    std::vector<std::string> GetNames() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> names;
        names.reserve(mEntries.size());
        for (const auto& entry : mEntries)
            names.push_back(entry.first);
        return names;
    }

protected:
    // Names the builder handles itself and no factory may take.
    virtual bool IsReserved(const std::string&) const { return false; }

private:
    const char* mKind;
    mutable std::mutex mMutex;
    std::map<std::string, Entry> mEntries;
};

// The process-wide table of one registry kind. The core registers nothing
// of the families above it: whoever composes the GUI (the library's
// composition root) hands its registration functions over, and the table
// runs them when it is first used, so no thread ever sees it half filled. A
// registration handed over after that first use runs on the table at once.
template <typename Registry> class ProcessWideRegistry
{
public:
    using Registration = void (*)(Registry&);

    static Registry& Get()
    {
        static Registry* const table = []
        {
            auto* made = new Registry();
            State& state = GetState();
            const std::lock_guard<std::mutex> lock(state.mutex);
            for (Registration registration : state.pending)
                registration(*made);
            state.pending.clear();
            state.table = made;
            return made;
        }();
        return *table;
    }

    static void AddRegistration(Registration registration)
    {
        if (registration == nullptr)
            return;
        State& state = GetState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (state.table != nullptr)
            registration(*state.table);
        else
            state.pending.push_back(registration);
    }

private:
    struct State
    {
        std::mutex mutex;
        Registry* table = nullptr;
        std::vector<Registration> pending;
    };

    static State& GetState()
    {
        static State state;
        return state;
    }
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
