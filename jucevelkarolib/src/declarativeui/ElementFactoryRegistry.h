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
// Whoever opens an editor fills one table (the GUI library's composition
// root, the plug-in framework and the product each add theirs) and hands it
// to the builder, which dispatches on it and on nothing else. Registration
// and look-ups take the table's mutex, so a table may be filled on another
// thread than the message thread that builds from it.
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

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
