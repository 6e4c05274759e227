#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// A component the builder's search shortcut (FocusSearchBar) hands the
// keyboard to: it starts editing with the focus and its whole text selected,
// so that typing replaces the last search.
class ISearchField
{
public:
    virtual ~ISearchField() = default;
    virtual void StartTypingSearch() = 0;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
