/*
 * Lays out three preset lists in columns and refreshes them when the controller reports a change
 * while this page is current. The source list is built by hand from a list box and a model that
 * refer to each other, so their order of creation and destruction matters.
 */
#include "jucevelkarolib/src/sounddesign/TabOrganize.h"

#include <algorithm>

namespace Velkaro::JuceVelkaroLib
{

TabOrganize::TabOrganize(SoundDesignerModeController& controller)
    : mController(controller), featuredList(controller, "Featured"), candidateList(controller, "Candidate")
{
    sourceList = std::make_unique<DraggableListBox>(controller, featuredList.GetInfo());
    sourceModel = std::make_unique<DraggableListBoxModel>(*sourceList, controller.GetPresets());
    sourceList->getViewport()->setScrollBarThickness(10);
    sourceList->setModel(sourceModel.get());
    sourceList->setRowHeight(35);
    sourceList->updateContent();
    sourceList->setComponentID("Source");
    addAndMakeVisible(*sourceList);
    addAndMakeVisible(featuredList);
    addAndMakeVisible(candidateList);
    controller.AddObserver(this);
}

TabOrganize::~TabOrganize()
{
    // The list goes before the model it points to; the members' own reverse order would destroy
    // the model first.
    sourceList->setModel(nullptr);
    sourceList.reset();
    sourceModel.reset();
}

void TabOrganize::paint(juce::Graphics& g)
{
    shadow.drawForRectangle(g, sourceList->getBounds());
    shadow.drawForRectangle(g, featuredList.getBounds());
    shadow.drawForRectangle(g, candidateList.getBounds());
}

void TabOrganize::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // For W = 1000, c is 333 and m is 15: the outer lists are 303 wide, the middle one 304.
    const int c = W / 3;
    const int m = W / 64;
    const auto column = [&](int x, int width)
    { return juce::Rectangle<int>(x + m, m, std::max(width - 2 * m, 0), std::max(H - 2 * m, 0)); };
    sourceList->setBounds(column(0, std::min(c, W)));
    featuredList.setBounds(column(W - c, c));
    // The middle column is what the two others leave.
    candidateList.setBounds(column(c, std::max(W - 2 * c, 0)));
}

void TabOrganize::OnStateChanged(int32_t& currentTab)
{
    // Hidden lists are not refreshed.
    if (currentTab != SoundDesignerModeController::kTabFeatured)
        return;
    sourceList->updateContent();
    sourceList->repaint();
    featuredList.resized();
    candidateList.resized();
}

} // namespace Velkaro::JuceVelkaroLib
