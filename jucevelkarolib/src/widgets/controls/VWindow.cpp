/*
 * Builds a popup window from an XML element and draws its title bar. Create starts from
 * DefaultAttributes, overrides it with what the element gives and passes the set to the
 * constructor, which makes the close button and listens to it. UpdateAfterChildrenLoading then
 * places the button, gives it to the child list and sets mTitleRatio, from which Paint takes the
 * bar's height. A click on the button returns through ComponentClicked and hides the window.
 */
#include "jucevelkarolib/src/widgets/controls/VWindow.h"

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

VWindow::VWindowAttributes VWindow::DefaultAttributes()
{
    VWindowAttributes a;
    auto* colours = CSingleton<VColour>::GetInstance();
    a.mTitleBgColour = colours->GetColour("window-title-bg");
    a.mTitleTextColour = colours->GetColour("window-title-text");
    a.mTitleSeparatorColour = colours->GetColour("window-title-text-inactive");
    return a;
}

VWindow::VWindow(const std::string& name, const VWindowAttributes& a)
    : VTopLevelComponent(name, CenterOnOpening), mTitle(a.mTitle), mTitleHeight(a.mTitleHeight),
      mShowCloseButton(a.mShowCloseButton), mTitleTextX(a.mTitleTextX), mTitleBgColour(a.mTitleBgColour),
      mTitleTextColour(a.mTitleTextColour), mTitleSeparatorColour(a.mTitleSeparatorColour)
{
    mOwnedCloseButton = std::make_unique<Button>(name + "_Close", false);
    mCloseButton = mOwnedCloseButton.get();
    // A size of 0 means "derive it": the title height less 10, but at least 40. A title of 60
    // gives a button of 50, and a title of 45 gives 40.
    const int size =
        a.mCloseButtonSize != 0 ? a.mCloseButtonSize : (mTitleHeight - 10 > 39 ? mTitleHeight - 10 : 40);
    mCloseButton->setSize(size, size);
    mCloseButton->SetTextColour(mTitleTextColour);
    // A fully transparent title text also drops the hover colour, so the button does not appear
    // under the mouse when its normal colour is invisible.
    mCloseButton->SetTextColours(mTitleTextColour, mTitleTextColour,
                                 mTitleTextColour.getAlpha() != 0 ? a.mCloseButtonHoverColour
                                                                  : juce::Colour(kButtonUnsetColour));
    // The text set next is a glyph of the icon font, so font and text belong together.
    mCloseButton->SetFont(CSingleton<VLookAndFeel>::GetInstance()->GetIconFont());
    mCloseButton->SetText("\xEE\xA4\x85");
    mCloseButton->SetBackgroundColour(mTitleBgColour);
    mCloseButton->setVisible(mShowCloseButton);
    // addChildComponent leaves visibility as set above, where addAndMakeVisible would show a
    // button that the attributes hide.
    addChildComponent(mCloseButton);
    mCloseButton->AddListener(this);
    SetBackgroundColour(CSingleton<VColour>::GetInstance()->GetColour("window-bg"));
    // The slot shows the button for 0 and hides it for any other value. It leaves mShowCloseButton
    // alone, so UpdateAfterChildrenLoading restores the attribute's choice.
    RegisterSlot<void(int)>("CloseOrOpenCloseButton", DeclarativeUI::e_void_int,
                            [this](int value) { mCloseButton->setVisible(value == 0); });
}

VWindow::~VWindow()
{
    // Runs before members and base classes are destroyed, so the button still exists whether
    // mOwnedCloseButton or the child list owns it.
    if (mCloseButton != nullptr)
        mCloseButton->RemoveListener(this);
}

std::unique_ptr<SmartComponent> VWindow::Create(const Node* node, const std::string& name,
                                                DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for window " + name, {"jucevelkarolib/src/widgets/VTopLevelComponent"});
    const std::string element = xml_tools::NameOf(*node);
    VWindowAttributes a = DefaultAttributes();
    a.mTitle = UIBuilderUtils::GetRequiredAttributeString("window-title", node, nullptr,
                                                          shared.mTextConstants, element);
    a.mTitleHeight =
        UIBuilderUtils::GetAttributeInt("title-height", node, nullptr, 26, shared.mNumericConstants);
    if (const auto* show = node->first_attribute("show-close-button"))
        a.mShowCloseButton = xml_tools::GetBoolWithConstants(show, element, shared.mNumericConstants);
    // Pairs each optional colour attribute with the field it overrides; an absent attribute leaves
    // the value from DefaultAttributes or the struct.
    const std::pair<const char*, juce::Colour*> colours[] = {
        {"title-bg-color", &a.mTitleBgColour},
        {"title-text-color", &a.mTitleTextColour},
        {"title-separator-color", &a.mTitleSeparatorColour},
        {"close-button-hover-color", &a.mCloseButtonHoverColour}};
    for (const auto& [attribute, target] : colours)
        if (const auto* found = node->first_attribute(attribute))
            *target = VColour::GetColourFromAttribute(found, shared);
    // The default of -1 is the mark for centred text that Paint tests for.
    a.mTitleTextX =
        UIBuilderUtils::GetAttributeFloat("title-text-x", node, nullptr, -1.0f, shared.mNumericConstants);
    a.mCloseButtonSize =
        UIBuilderUtils::GetAttributeInt("close-button-size", node, nullptr, 0, shared.mNumericConstants);
    auto window = std::make_unique<VWindow>(name, a);
    window->SetSpecificAttributes(node, shared);
    return window;
}

void VWindow::UpdateAfterChildrenLoading()
{
    VTopLevelComponent::UpdateAfterChildrenLoading();
    mCloseButton->setVisible(mShowCloseButton);
    // Only the height changes here, so the icon font set in the constructor stays.
    mCloseButton->SetFont(mCloseButton->GetFont().withHeight(GetScaledFont().getHeight()));
    mCloseButton->SetAlphaHitTest(true);
    const int bw = mCloseButton->getWidth();
    const int bh = mCloseButton->getHeight();
    // Centres the button vertically in the bar and leaves the same margin at the right. With a
    // title of 60 and a button of 50 the margin is 5, so it sits at (width - 55, 5).
    mCloseButton->setTopLeftPosition(getWidth() - bw - (mTitleHeight - bh) / 2, (mTitleHeight - bh) / 2);
    // After the hand-over mCloseButton stays as a plain pointer to the same button, and a later
    // call finds nothing left to move.
    if (mOwnedCloseButton != nullptr)
        AttachComponent(std::move(mOwnedCloseButton));
    // Taken from the height at load time: a title of 30 in a window of 300 gives 0.1, so Paint
    // draws a bar of 60 once the window is 600 high. A zero height gives 0 instead of a division
    // by zero.
    mTitleRatio = getHeight() > 0 ? static_cast<float>(mTitleHeight) / static_cast<float>(getHeight()) : 0.0f;
}

void VWindow::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    const int w = getWidth();
    const int h = getHeight();
    const int bar = static_cast<int>(static_cast<float>(h) * mTitleRatio);
    g.setColour(mTitleBgColour);
    g.fillRect(0, 0, w, bar);
    if (mTitleSeparatorColour.getAlpha() != 0)
    {
        g.setColour(mTitleSeparatorColour);
        g.fillRect(juce::Rectangle<float>(16.0f, static_cast<float>(h) * mTitleRatio,
                                          static_cast<float>(w - 32), 1.0f));
    }
    g.setColour(mTitleTextColour);
    g.setFont(GetScaledFont());
    // The title is UTF-8, which the plain const char* constructor of juce::String does not expect.
    const juce::String title = juce::String::fromUTF8(mTitle.c_str());
    if (mTitleTextX < 0.0f)
    {
        g.drawText(title, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(bar)),
                   juce::Justification::centred, false);
        return;
    }
    // The offset is given at scale 1, so 20 becomes 30 at a scale of 1.5, and the text area
    // shrinks by as much to end at the right edge.
    const int x = static_cast<int>(GetScale() * mTitleTextX);
    g.drawText(title, x, 0, w - x, bar, juce::Justification::centredLeft, false);
}

void VWindow::ComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == mCloseButton)
    {
        // The click is used up here and does not reach the base class.
        Hide({});
        return;
    }
    VTopLevelComponent::ComponentClicked(component, event);
}

} // namespace Velkaro::JuceVelkaroLib
