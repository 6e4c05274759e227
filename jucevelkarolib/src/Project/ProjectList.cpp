/*
 * Keeps a copy of the controller's project names and the name of the current project, and repaints
 * when either is set. LoadConcert only passes the request on to the controller; the mark moves
 * through SetCurrentProject.
 */
#include "jucevelkarolib/src/Project/ProjectList.h"

#include "jucevelkarolib/src/Project/ProjectController.h"

namespace Velkaro::JuceVelkaroLib
{

ProjectList::ProjectList(const std::string& name, ProjectController& controller)
    : SmartComponent(name), mController(controller)
{
}

ProjectList::~ProjectList()
{
    // The controller may hold another list by now, and that one must stay registered.
    if (mController.GetListComponent() == this)
        mController.SetProjectList(nullptr);
}

void ProjectList::OnProjectsReady()
{
    UpdateList();
    SetCurrentProject(mController.GetCurrentProjectName());
}

void ProjectList::UpdateList()
{
    mItems = mController.GetProjectList();
    // With 3 items left, a highlight of 3 or more becomes -1.
    if (mHighlighted >= static_cast<int>(mItems.size()))
        mHighlighted = -1;
    repaint();
}

void ProjectList::HighlightItem(int index)
{
    if (index < 0 || index >= static_cast<int>(mItems.size()))
        return;
    mHighlighted = index;
    repaint();
}

void ProjectList::LoadConcert(int, const std::string& name)
{
    if (name.empty() || name == mController.GetCurrentProjectName())
        return;
    mController.LoadProject(name, false, false, true);
}

bool ProjectList::IsProjectOpen() const
{
    return !mCurrentProject.empty();
}

void ProjectList::SetCurrentProject(const std::string& name)
{
    mCurrentProject = name;
    repaint();
}

} // namespace Velkaro::JuceVelkaroLib
