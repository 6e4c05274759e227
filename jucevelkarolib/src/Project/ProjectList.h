#pragma once

#include <string>
#include <vector>

#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class ProjectController;

// The list of the user's projects, one row per project; the row of the
// current project is marked. GUI message thread only.
class ProjectList : public DeclarativeUI::SmartComponent
{
public:
    ProjectList(const std::string& name, ProjectController& controller);
    ~ProjectList() override;

    // The store is ready: the rows are built from its project names.
    void OnProjectsReady();
    void UpdateList();
    const std::vector<std::string>& GetItems() const { return mItems; }

    // Shows the project row at index highlighted; an index outside the rows
    // changes nothing.
    void HighlightItem(int index);
    int GetHighlightedItem() const { return mHighlighted; }
    // Loads the named project unless it is already the current one.
    void LoadConcert(int index, const std::string& name);

    // Whether one of the projects is open.
    bool IsProjectOpen() const;
    void SetCurrentProject(const std::string& name);

private:
    ProjectController& mController;
    std::vector<std::string> mItems;
    std::string mCurrentProject;
    int mHighlighted = -1;
};

} // namespace Velkaro::JuceVelkaroLib
