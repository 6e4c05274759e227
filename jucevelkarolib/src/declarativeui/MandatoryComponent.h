#pragma once

#include <stdexcept>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Widgets look up the children they cannot work without once those are
// built (UpdateAfterChildrenLoading) or once the whole GUI exists
// (InitAfterAllGUILoaded). A missing one, or one of another class, is a
// std::runtime_error whose text begins "Mandatory component", which ends the
// build with that message instead of leaving a widget that would fail later.

// The first descendant of root named exactly name (depth first) that is a T.
// Throws "Mandatory component " + name + " not found".
template <typename T = SmartComponent>
T& FindMandatoryComponent(const SmartComponent& root, const std::string& name)
{
    if (auto* found = dynamic_cast<T*>(root.FindChild(name, true, 0)))
        return *found;
    throw std::runtime_error("Mandatory component " + name + " not found");
}

namespace detail
{
inline bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

template <typename T> T* FindBySuffix(const SmartComponent& parent, const std::string& suffix)
{
    const auto count = static_cast<unsigned>(parent.GetAttachedComponentCount());
    for (unsigned i = 0; i < count; ++i)
    {
        SmartComponent* child = parent.GetAttachedComponent(i);
        if (child == nullptr)
            continue;
        if (auto* typed = dynamic_cast<T*>(child);
            typed != nullptr && EndsWith(child->getName().toStdString(), suffix))
            return typed;
        if (T* deeper = FindBySuffix<T>(*child, suffix))
            return deeper;
    }
    return nullptr;
}
} // namespace detail

// The first descendant of parent (depth first) whose name ends with suffix
// and that is a T: the way a widget finds the children an element names
// "<prefix><suffix>". Throws "Mandatory component " + suffix + " not found in
// " + parent's name.
template <typename T = SmartComponent>
T& FindMandatoryChildBySuffix(const SmartComponent& parent, const std::string& suffix)
{
    if (T* found = detail::FindBySuffix<T>(parent, suffix))
        return *found;
    throw std::runtime_error("Mandatory component " + suffix + " not found in " +
                             parent.getName().toStdString());
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
