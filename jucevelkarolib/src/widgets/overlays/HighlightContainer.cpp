/*
 * Frames a control that can carry a highlighted region and offers a small button to add or remove
 * that region. Four bound parameters drive it: on, edit, hover and the region itself, stored as
 * two floats where -1 and -1 mean none. OnParamValueChanged turns parameter changes into
 * background, button, border and label updates, while mouse events only steer mHovered, which
 * helps decide whether the button shows. Create must find the highlight overlay already built; the
 * control is looked up after the children have loaded, the label once the whole GUI has.
 */
#include "jucevelkarolib/src/widgets/overlays/HighlightContainer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightOverlay.h"
#include "jucevelkarolib/src/widgets/sliders/Highlightable.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;

namespace
{

// The number of names has to agree with the count of 4 that the constructor hands to the base
// class along with this list.
const std::vector<std::string>& HighlightContainerNames()
{
    static const std::vector<std::string> names = {"highlight-on", "highlight-edit", "highlight-hover",
                                                   "highlighted-region"};
    return names;
}

juce::Colour HighlightHalfAlpha(juce::Colour colour)
{
    // An alpha of 255 gives 127.5, which rounds to 128.
    return colour.withAlpha(static_cast<juce::uint8>(std::min(255L, std::lround(colour.getAlpha() * 0.5))));
}

// The search text must not be empty: erasing nothing would leave the loop at the same place for
// good.
std::string HighlightReplaceAll(std::string text, const std::string& what)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

} // namespace

HighlightContainer::HighlightContainer(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<std::uint32_t>& paramIds,
                                       const std::vector<std::string>& boundNames, std::string controlName,
                                       std::string labelName)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, 4, HighlightContainerNames(), paramIds, boundNames),
      ISmartComponentListener(name + "_Listener"), mControlName(std::move(controlName)),
      mLabelName(std::move(labelName)), mOwnedEditButton(std::make_unique<Button>(name + " Edit", true))
{
    // The raw pointer serves the whole class from here on. The owning pointer is given away when
    // the button is attached, and the raw one stays valid until ComponentBeingDeleted clears it.
    mEditButton = mOwnedEditButton.get();
}

HighlightContainer::~HighlightContainer()
{
    // The desktop holds a plain pointer to this listener, so it has to be taken off before the
    // object goes.
    if (mGlobalListener)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    // Child components can outlive this body, since the base class destructors run later; they
    // must not call back into a listener that is gone.
    ListenToDescendants(*this, false);
    mHasHighlightSignal.reset();
    ReleaseSlotConnections();
}

// Packs the region as start then end, four bytes each in native order, the layout Region reads
// back.
std::vector<std::uint8_t> HighlightContainer::RegionBytes(float start, float end)
{
    std::vector<std::uint8_t> bytes(8);
    std::memcpy(bytes.data(), &start, 4);
    std::memcpy(bytes.data() + 4, &end, 4);
    return bytes;
}

std::unique_ptr<DeclarativeUI::SmartComponent>
HighlightContainer::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for highlightcontainer " + name, {kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    (void)GetToggleAttribute(node, shared);
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // For the name "Cutoff bg" the control defaults to "Cutoff" and the label to "Cutoff Text";
    // the attributes "comp" and "label" override them.
    const std::string control = HighlightReplaceAll(name, " bg");
    const std::string controlName = element.String("comp", control);
    const std::string labelName = element.String("label", control + " Text");
    std::vector<std::string> names = parameters.paramNames;
    // Makes the names pair up with the ids by index; ids without a name get an empty one.
    names.resize(parameters.paramIds.size());
    auto container = std::make_unique<HighlightContainer>(name, shared.mGenerator, parameters.paramIds, names,
                                                          controlName, labelName);
    // Each of the four bindings is required, the region included, even though a knob's own region
    // parameter replaces it later.
    for (std::size_t i = 0; i < 4; ++i)
        container->CheckRequiredParam(name, i);
    Button& edit = *container->mEditButton;
    edit.SetFont(VLookAndFeel::GetInstance()->GetIconFont());
    edit.SetText(kEditGlyph);
    ButtonToggleAttributes toggle;
    // OnEditButtonClicked reads the toggle state to tell adding a region from removing it.
    toggle.mIsToggle = true;
    toggle.mClickOnPress = false;
    toggle.mTextColourActive = container->mHighlightColour;
    toggle.mTextColourHover = juce::Colours::white;
    edit.SetToggleAttributes(toggle);
    container->SetEditButtonColours();
    container->SetSpecificAttributes(element, name, shared);
    return container;
}

void HighlightContainer::SetEditButtonColours()
{
    // The button shows the highlight colour at half alpha while off and at full strength while on.
    mEditButton->SetTextColours(HighlightHalfAlpha(mHighlightColour), mHighlightColour, juce::Colours::white);
}

void HighlightContainer::SetSpecificAttributes(const UIBuilderUtils::ElementReader& element,
                                               const std::string& name, DeclarativeUI::SShared& shared)
{
    if (const auto* colour = element.Find("highlight-color"))
    {
        mHighlightColour = VColour::GetColourFromAttribute(colour, shared);
        SetEditButtonColours();
    }
    // An absent method means knob, which requires the control to be a Highlightable; that is
    // checked after loading.
    const std::string method = element.String("highlight-method", "");
    if (method == "border")
        mMethod = kBorder;
    else if (method == "knob" || method.empty())
        mMethod = kKnob;
    else if (method == "none")
        mMethod = kNone;
    else
        ThrowCException(name + ": highlight-method unknown: " + method, {kSource});
    const std::string label = element.String("label-highlight-method", "");
    if (label == "text-colour" || label.empty())
        mLabelMethod = kTextColour;
    else if (label == "toggle")
        mLabelMethod = kToggle;
    else if (label == "open-close")
        mLabelMethod = kOpenClose;
    else
        ThrowCException(name + ": highlight-method unknown: " + label, {kSource});
    if (const auto* hover = element.Find("hover-only"))
        mHoverOnly = xml_tools::GetBoolWithConstants(hover, name, shared.mNumericConstants);
    // -1 stands for a bound that was not given; LayoutEditButton puts its own default there.
    const char* bounds[] = {"enable-x", "enable-y", "enable-w", "enable-h"};
    for (std::size_t i = 0; i < 4; ++i)
        mEditBounds[i] = element.Int(bounds[i], -1);
    LayoutEditButton(mEditBounds[0], mEditBounds[1], mEditBounds[2], mEditBounds[3]);

    // The overlay has to be created before any highlight container, since it is looked up here and
    // not later. A second name is tried before giving up.
    auto found = shared.mComponents.find(HighlightOverlay::kName);
    if (found == shared.mComponents.end())
        found = shared.mComponents.find("SD Tips Overlay");
    if (found == shared.mComponents.end())
        ThrowCException(std::string("highlightcontainer") + ": can't find component \"" +
                            HighlightOverlay::kName + "\"",
                        {kSource});
    auto* overlay = dynamic_cast<HighlightOverlay*>(found->second);
    if (overlay == nullptr)
        ThrowCException(std::string("highlightcontainer") + ": component \"" + HighlightOverlay::kName +
                            "\" doesn't have the right type.",
                        {kSource});
    overlay->AddContainer(this);
}

void HighlightContainer::LayoutEditButton(int x, int y, int w, int h)
{
    x = x == -1 ? 6 : x;
    y = y == -1 ? 6 : y;
    w = w == -1 ? 24 : w;
    h = h == -1 ? 34 : h;
    mEditButton->setBounds(x, y, w, h);
    // The default height of 34 gives a font height of 40.8.
    mEditButton->SetFont(mEditButton->GetFont().withHeight(1.2f * static_cast<float>(h)));
    // The glyph is taller than the button: its text area reaches half a
    // button beyond each side, so that it is drawn whole, not shortened.
    mEditButton->SetTextX(-w / 2);
    mEditButton->SetTextY(-h / 2);
    // With the default 24 by 34 button the text area is 48 by 68, placed at -12, -17.
    mEditButton->SetTextWidth(2 * w);
    mEditButton->SetTextHeight(2 * h);
    // During Create the button is not attached yet and has no entry; the call made after attaching
    // records the bounds.
    if (GetAttachedEntry(mEditButton) != nullptr)
        SetAttachedComponentBounds(mEditButton, x, y, w, h);
}

// ---------------------------------------------------------------- build

void HighlightContainer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The control is one of the loaded children, so the search has to follow the base class call.
    mControl = FindChild(mControlName, true, 0);
    if (mControl == nullptr)
        ThrowCException("HighlightContainer: can't find component '" + mControlName + "'", {kSource});
    if (mMethod == kKnob)
    {
        // The same object seen through its highlight interface; it is used to read the region
        // parameter and to ask for a default region.
        mHighlightable = dynamic_cast<Highlightable*>(mControl);
        if (mHighlightable == nullptr)
            ThrowCException("HighlightContainer: comp '" + mControlName + "' is not highlightable.",
                            {kSource});
        // The knob's own region parameter replaces the element's binding.
        const std::uint32_t id = mHighlightable->GetRegionParamId();
        // Rebinding tells the id-changed hook and then shows the new region.
        SetParamIdForIndex(static_cast<long long>(GetBoundIndexAt(kRegion)), id, true);
    }
    else if (mMethod == kBorder)
    {
        // The border's own colour is kept, to be put back whenever the highlight is not shown.
        if (mControl->HasBorder())
            mSavedBorderColour = mControl->GetBorderColour();
        else
        {
            // A control without a border gets a fully transparent one, so that it looks unchanged
            // until the highlight colours it.
            mControl->SetBorder(true);
            mSavedBorderColour = juce::Colour(0x00FFFFFFu);
            mControl->SetBorderColour(mSavedBorderColour);
            // A border of zero thickness would leave the highlight invisible.
            if (mControl->GetEffectiveBorderThickness() == 0.0f)
                mControl->SetBorderThickness(2.0f);
        }
    }
    mEditButton->UpdateAfterChildrenLoading();
    SetEditButtonColours();
    addChildComponent(mEditButton);
    // Ownership moves into the component tree here, and mEditButton goes on pointing to the same
    // button.
    AttachComponent(std::move(mOwnedEditButton));
    // Repeated now that the button has an entry, so that its bounds are recorded there too.
    LayoutEditButton(mEditBounds[0], mEditBounds[1], mEditBounds[2], mEditBounds[3]);
    mEditButton->setVisible(false);
    // Comes after attaching, so that the edit button is listened to as well; its clicks arrive
    // through ComponentClicked.
    ListenToDescendants(*this, true);
}

void HighlightContainer::ListenToDescendants(juce::Component& component, bool add)
{
    for (juce::Component* child : component.getChildren())
    {
        if (auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(child))
        {
            if (add)
                smart->AddListener(this);
            else
                smart->RemoveListener(this);
        }
        // Goes down through plain JUCE components too, since smart components may sit below them.
        ListenToDescendants(*child, add);
    }
}

void HighlightContainer::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    if (mLabelName.empty())
        return;
    auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
    // The label is searched from the root because it may lie outside this container, which is why
    // this waits until the whole GUI is loaded. Without a label the container works on and leaves
    // out the label updates.
    mLabel = root != nullptr ? root->FindChild(mLabelName, true, 0) : nullptr;
    if (mLabel == nullptr)
        return;
    auto* button = dynamic_cast<Button*>(mLabel.getComponent());
    // Has to be read before the label is recoloured below, because Blend mixes with it and hiding
    // the highlight returns to it.
    mSavedLabelColour = button != nullptr ? button->GetTextColourInactive() : mLabel->GetTextColour();
    // The parameters may already call for a highlight at this point, so the label starts in the
    // matching colour.
    const juce::Colour colour = IsShown() ? Blend() : mSavedLabelColour;
    if (button != nullptr)
        button->SetTextColours(colour, button->GetTextColourActive(), juce::Colour(kButtonUnsetColour));
    else
        mLabel->SetTextColour(colour);
}

void HighlightContainer::ComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    // Both pointers refer to the same control and are cleared together; the border update and the
    // knob request test for null.
    if (component == mControl)
    {
        mControl = nullptr;
        mHighlightable = nullptr;
    }
    if (component == mEditButton)
        mEditButton = nullptr;
}

// ---------------------------------------------------------------- state

float HighlightContainer::Value(Param param)
{
    // An unbound parameter reads as 0, which counts as off in the tests that use it.
    const std::uint32_t id = GetParamIdAt(param);
    return id == kNoParamId ? 0.0f : GetParamValue(id);
}

std::array<float, 2> HighlightContainer::Region()
{
    // Stays at -1, -1, meaning no region, when the parameter is unbound, has no controller or
    // holds too little data.
    std::array<float, 2> region{-1.0f, -1.0f};
    const std::uint32_t id = GetParamIdAt(kRegion);
    DeclarativeUI::IParameterController* controller = id == kNoParamId ? nullptr : GetParameterController(id);
    if (controller == nullptr)
        return region;
    const std::vector<std::uint8_t> data = controller->GetData();
    // A shorter block than two floats is no region.
    if (data.size() >= 8)
    {
        std::memcpy(&region[0], data.data(), 4);
        std::memcpy(&region[1], data.data() + 4, 4);
    }
    return region;
}

bool HighlightContainer::HasRegion()
{
    const std::array<float, 2> region = Region();
    // One bound other than -1 is enough: 0 and -1 still count as a region. The exact comparison
    // works because -1 is stored in a float without rounding.
    return region[0] != -1.0f || region[1] != -1.0f;
}

bool HighlightContainer::IsShown()
{
    if (!HasRegion())
        return false;
    const float on = Value(kOn);
    const float edit = Value(kEdit);
    const float hover = Value(kHover);
    // In hover-only mode with editing off, a switched-on highlight stays hidden until hover rises
    // above 0.5. With editing on, the on parameter counts again.
    if (mHoverOnly && edit <= 0.5f)
        return hover > 0.5f;
    return hover > 0.5f || on > 0.5f;
}

juce::Colour HighlightContainer::Blend() const
{
    // Four fifths highlight colour and one fifth of the label's saved colour.
    return mHighlightColour.interpolatedWith(mSavedLabelColour, 0.2f);
}

void HighlightContainer::WriteRegion(float start, float end)
{
    // Setting and removing both come through here; removing writes -1 for both ends.
    SetParamData(GetParamIdAt(kRegion), RegionBytes(start, end), true);
    repaint();
}

void HighlightContainer::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

void HighlightContainer::OnParamValueChanged(std::uint32_t paramId)
{
    GuardGuiCallback("OnParamValueChanged", this,
                     [this, paramId]
                     {
                         if (paramId == kNoParamId)
                             return;
                         if (paramId == GetParamIdAt(kOn) || paramId == GetParamIdAt(kHover))
                         {
                             // Forgets the mouse position, so that without a region the edit
                             // button stays hidden until the next mouse event sets mHovered again.
                             // The desktop listener is left registered.
                             mHovered = false;
                             UpdateBackground();
                             UpdateEditButton();
                             UpdateHighlightDisplay();
                         }
                         else if (paramId == GetParamIdAt(kEdit))
                         {
                             mHovered = false;
                             UpdateBackground();
                             UpdateEditButton();
                             // The edit value affects IsShown only in hover-only mode, so
                             // otherwise border and label need no update.
                             if (mHoverOnly)
                                 UpdateHighlightDisplay();
                         }
                         else if (paramId == GetParamIdAt(kRegion))
                         {
                             UpdateBackground();
                             UpdateEditButton();
                             // Keeps the button in step with regions set or removed elsewhere, so
                             // that its next click asks for the opposite.
                             if (mEditButton != nullptr)
                                 mEditButton->SetToggleState(HasRegion());
                             UpdateHighlightDisplay();
                         }
                         else
                             return;
                         // This is a different test from IsShown: with a region, on at 1, and
                         // hover and edit at 0, the highlight shows outside hover-only mode but no
                         // highlight is signalled.
                         const bool has = HasRegion() && (Value(kHover) != 0.0f ||
                                                          (Value(kEdit) > 0.5f && Value(kOn) > 0.5f));
                         // The signal goes out on a change only. The state is tracked even when
                         // nobody has registered the signal.
                         if (has != mHasHighlight)
                         {
                             mHasHighlight = has;
                             if (mHasHighlightSignal != nullptr)
                                 (*mHasHighlightSignal)(has ? 1 : 0);
                         }
                     });
}

void HighlightContainer::UpdateHighlightDisplay()
{
    const bool shown = IsShown();
    if (mMethod == kBorder && mControl != nullptr)
    {
        mControl->SetBorderColour(shown ? mHighlightColour : mSavedBorderColour);
        mControl->repaint();
    }
    if (mLabel == nullptr)
        return;
    // A button can be toggled; a label of another type has no toggle here and is merely repainted
    // when that method is chosen.
    if (auto* button = dynamic_cast<Button*>(mLabel.getComponent()))
    {
        if (mLabelMethod == kOpenClose)
            button->OpenOrClose(shown ? 1 : 0);
        else if (mLabelMethod == kToggle)
            button->SetToggleState(shown);
        else
            button->SetTextColours(shown ? Blend() : mSavedLabelColour, button->GetTextColourActive(),
                                   juce::Colour(kButtonUnsetColour));
    }
    else if (mLabelMethod == kOpenClose)
        mLabel->OpenOrClose(shown ? 1 : 0);
    else if (mLabelMethod == kTextColour)
        mLabel->SetTextColour(shown ? Blend() : mSavedLabelColour);
    mLabel->repaint();
}

void HighlightContainer::UpdateBackground()
{
    // Any hover value above 0 darkens the background, while the edit button waits for more than
    // 0.5: at 0.3 only the background reacts.
    if (Value(kHover) > 0.0f && HasRegion())
    {
        SetBackgroundColour(juce::Colour(0x90000000u));
        SetRoundedCorners(0);
    }
    else
    {
        SetBackgroundColour(juce::Colour(0x00000000u));
        // The mask 15 sets all four edge bits, so each corner is rounded; the darkened state uses
        // square corners.
        SetRoundedCorners(15);
    }
    repaint();
}

void HighlightContainer::UpdateEditButton()
{
    if (mEditButton != nullptr)
    {
        // Needs editing on and the highlight hovered or on. A region then keeps the button in
        // sight without the mouse; without one it shows only while the mouse is inside.
        const bool visible =
            Value(kEdit) > 0.5f && (Value(kHover) > 0.5f || Value(kOn) > 0.5f) && (HasRegion() || mHovered);
        mEditButton->setVisible(visible);
    }
    repaint();
}

void HighlightContainer::SetHovered(bool hovered)
{
    // Enter and exit reports come from the container, its children and the desktop listener, so
    // repeats are common and end here.
    if (hovered == mHovered)
        return;
    mHovered = hovered;
    // The listener has a flag of its own because a parameter change clears mHovered without
    // removing it; testing mHovered alone would register it twice.
    if (hovered && !mGlobalListener)
    {
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        mGlobalListener = true;
    }
    else if (!hovered && mGlobalListener)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        mGlobalListener = false;
    }
    UpdateEditButton();
}

// ---------------------------------------------------------------- listened children

void HighlightContainer::ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    // Clicks of all listened descendants arrive here; those not from the edit button are dropped
    // by the callee.
    GuardGuiCallback("ComponentClicked", this, [&] { OnEditButtonClicked(component); });
}

void HighlightContainer::MouseEntered(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    OnMouseEnterListened(component);
}

void HighlightContainer::MouseExited(DeclarativeUI::SmartComponent*, const juce::MouseEvent& event)
{
    OnMouseExitListened(event);
}

void HighlightContainer::OnMouseEnterListened(DeclarativeUI::SmartComponent*)
{
    SetHovered(true);
}

void HighlightContainer::OnMouseExitListened(const juce::MouseEvent& event)
{
    const juce::Component* under = event.source.getComponentUnderMouse();
    // If the mouse went into another highlight container, that one takes the hover, even when it
    // lies inside this one's bounds. This container itself is skipped on the way up.
    for (; under != nullptr; under = under->getParentComponent())
        if (under != this && dynamic_cast<const HighlightContainer*>(under) != nullptr)
        {
            SetHovered(false);
            return;
        }
    // The event belongs to a child, so its position is converted first. A one-pixel rim counts as
    // outside: at width 100, x from 1 to 98 is inside.
    const juce::Point<int> p = event.getEventRelativeTo(this).getPosition();
    SetHovered(p.x >= 1 && p.x <= std::max(getWidth() - 2, 0) && p.y >= 1 &&
               p.y <= std::max(getHeight() - 2, 0));
}

void HighlightContainer::OnEditButtonClicked(DeclarativeUI::SmartComponent* component)
{
    if (component == nullptr || component != mEditButton)
        return;
    if (mEditButton->GetToggleState())
    {
        // A knob chooses its default region itself, so nothing is written here.
        if (mMethod == kKnob && mHighlightable != nullptr)
        {
            mHighlightable->ShowDefaultRegion();
            return;
        }
        // Other controls get the full range from 0 to 1.
        WriteRegion(0.0f, 1.0f);
    }
    else
        WriteRegion(-1.0f, -1.0f);
}

// ---------------------------------------------------------------- mouse

void HighlightContainer::mouseEnter(const juce::MouseEvent& event)
{
    // While hovered, the desktop listener also reports enters of components elsewhere, so the
    // position decides whether the mouse is still inside.
    if (mHovered)
    {
        const juce::Point<int> p = event.getEventRelativeTo(this).getPosition();
        SetHovered(p.x >= 0 && p.x < getWidth() && p.y >= 0 && p.y < getHeight());
    }
    else
        SetHovered(true);
    // The base class gets the container's own events only; those heard through the desktop
    // listener belong to other components. The handlers below keep the same rule.
    if (event.eventComponent == this)
        SmartComponent::mouseEnter(event);
}

void HighlightContainer::mouseExit(const juce::MouseEvent& event)
{
    // While hovered, the whole area counts as inside: at width 100, x from 0 to 99. Otherwise the
    // one-pixel rim is left out, giving 1 to 98 as in OnMouseExitListened.
    const int m = mHovered ? 0 : 1;
    const int limitX = mHovered ? getWidth() : std::max(getWidth() - 2, 0) + 1;
    const int limitY = mHovered ? getHeight() : std::max(getHeight() - 2, 0) + 1;
    const juce::Point<int> p = event.getEventRelativeTo(this).getPosition();
    SetHovered(m <= p.x && p.x < limitX && m <= p.y && p.y < limitY);
    if (event.eventComponent == this)
        SmartComponent::mouseExit(event);
}

void HighlightContainer::mouseMove(const juce::MouseEvent& event)
{
    // Moves do not touch the hover state; enter and exit events alone do.
    if (event.eventComponent == this)
        SmartComponent::mouseMove(event);
}

void HighlightContainer::mouseDown(const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        SmartComponent::mouseDown(event);
}

void HighlightContainer::mouseDrag(const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        SmartComponent::mouseDrag(event);
}

void HighlightContainer::mouseUp(const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        SmartComponent::mouseUp(event);
}

void HighlightContainer::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        SmartComponent::mouseDoubleClick(event);
}

void HighlightContainer::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The container never keeps a wheel movement: its parent scrolls.
    if (event.eventComponent == this && getParentComponent() != nullptr)
        getParentComponent()->mouseWheelMove(event.getEventRelativeTo(getParentComponent()), wheel);
}

// ---------------------------------------------------------------- signals and slots

bool HighlightContainer::RegisterSignalImpl(const std::string& name)
{
    if (name == "HasHighlight")
    {
        // Created only when something asks for it, which is why OnParamValueChanged tests the
        // pointer before sending.
        mHasHighlightSignal = std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>>();
        return RegisterSignal(name, DeclarativeUI::e_void_int, mHasHighlightSignal.get());
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool HighlightContainer::RegisterSlotImpl(const std::string& name)
{
    // Removes the region from outside, by the same write as switching the edit button off.
    if (name == "RemoveHighlight")
        return RegisterSlot<void()>(
            name, DeclarativeUI::e_void_void,
            [this] { GuardGuiCallback("RemoveHighlight", this, [this] { WriteRegion(-1.0f, -1.0f); }); });
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
