/*
 * Fills the popup's labels with build constants and closes the popup when its content is clicked.
 * Once the children are loaded, the panel looks up its two content components and registers itself
 * as their listener; their clicks then arrive in ComponentClicked. The destructor undoes that
 * registration.
 */
#include "jucevelkarolib/src/widgets/info/AboutPanel.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"

#include "basictools/ProductVersion.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
constexpr const char* kVersion = TAVORIN_VERSION;
constexpr const char* kProductName = "Tavorin";
constexpr const char* kBuildArch = "64";
constexpr const char* kBuildTime = "_DEVBUILD";
} // namespace

AboutPanel::AboutPanel(const std::string& name) : VTopLevelComponent(name, kFlags) {}

AboutPanel::~AboutPanel()
{
    // The safe pointers turn null when a component is deleted first, so only components still
    // alive are asked to drop this listener.
    if (SmartComponent* content = mContent.getComponent())
        content->RemoveListener(this);
    if (SmartComponent* scrollable = mScrollableContent.getComponent())
        scrollable->RemoveListener(this);
}

std::unique_ptr<SmartComponent> AboutPanel::Create(const Node*, const std::string& name, SShared&)
{
    return std::make_unique<AboutPanel>(name);
}

void AboutPanel::UpdateAfterChildrenLoading()
{
    // The labels and content are children, so they can be looked up only once loading is done.
    VTopLevelComponent::UpdateAfterChildrenLoading();
    FillLabel("_Version", kVersion);
    FillLabel("_Name", kProductName);
    FillLabel("_BuildArch", kBuildArch);
    FillLabel("_BuildTime", kBuildTime);

    mContent = FindChild(kContentName, false, 0);
    mScrollableContent = FindChild(kScrollableContentName, true, 0);
    if (SmartComponent* content = mContent.getComponent())
        content->AddListener(this);
    if (SmartComponent* scrollable = mScrollableContent.getComponent())
        scrollable->AddListener(this);
}

void AboutPanel::OnTransparentPanelClicked(SmartComponent*)
{
    Hide("");
}

void AboutPanel::ComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    // The null test matters: a content component that was not found leaves a null pointer, which a
    // null argument would otherwise match and so hide the panel.
    if (component != nullptr &&
        (component == mContent.getComponent() || component == mScrollableContent.getComponent()))
    {
        Hide("");
        return;
    }
    VTopLevelComponent::ComponentClicked(component, event);
}

// Label names start with the panel's own name: a panel called "Info" fills "Info_Version". A
// missing label is skipped.
void AboutPanel::FillLabel(const std::string& suffix, const std::string& text) const
{
    // A label the GUI description already gave a text keeps it.
    SmartComponent* label = FindChild(getName().toStdString() + suffix, true, 0);
    if (label != nullptr && label->GetText().empty())
        label->SetText(text);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
