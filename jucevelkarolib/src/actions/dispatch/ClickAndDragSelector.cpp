/*
 * Carries one mouse gesture across several buttons and sliders by listening to the components
 * added with AddChild. A click records a value and the first component, each drag finds what lies
 * under the pointer and sets or presses it, and the release closes what was touched. The three
 * mouse callbacks pass through a guard to Press, Drag and Release. A gesture counts as open while
 * mDragValue is not negative, and Reset returns the shared state to idle. Sliders that a drag
 * reaches are held by safe pointers, since handling a forwarded event may delete them.
 */
#include "jucevelkarolib/src/actions/dispatch/ClickAndDragSelector.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "jucevelkarolib/src/widgets/sliders/Slider.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;

namespace
{

constexpr int kDragFollowX = 0; // the probe follows the pointer sideways
constexpr int kDragFollowY = 1; // the probe follows the pointer up and down
constexpr int kDragNoProbe = 2; // knobs and draggable texts: the parent's origin

// Rounds to the nearest integer, ties to even.
int DragRoundEven(float value)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

// Gives the direction in which the pointer crosses from one slider to the next, which is at right
// angles to the slider's own travel. Vertical faders therefore follow X and horizontal ones follow
// Y.
int DragAxisOf(Slider::SliderStyle style)
{
    switch (style)
    {
    case Slider::kVerticalFader:
    case Slider::kVerticalBar:
    case Slider::kVerticalFaderAndBar:
    case Slider::kDraggableIcon:
        return kDragFollowX;
    case Slider::kHorizontalFader:
    case Slider::kHorizontalBar:
    case Slider::kHorizontalFaderAndBar:
        return kDragFollowY;
    default:
        return kDragNoProbe;
    }
}

// Keeps each component in the list once, so that the release sends it a single mouse-up. Entries
// whose component has died read as null and match no live item.
template <typename T> void DragAddOnce(std::vector<juce::Component::SafePointer<T>>& list, T* item)
{
    for (const auto& held : list)
        if (held.getComponent() == item)
            return;
    list.emplace_back(item);
}

void DragLogClick(int line, const char* what, const SmartComponent& component, float value)
{
    CLog& log = GetLogger();
    // The level is tested first, so the name is not converted to a string when debug output is
    // off.
    if (log.IsEnabled("gui", CLog::Debug))
        log.Log("gui", CLog::Debug, ClickAndDragSelector::kSource, ":", line, " [ ",
                "onSmartComponentClicked", " ] ", what, component.getName().toStdString(),
                " on the ClickAndDragSelector : ", value);
}

} // namespace

ClickAndDragSelector::ClickAndDragSelector(const std::string& name, SmartComponent* parent)
    : ISmartComponentListener(name), mParent(parent)
{
}

ClickAndDragSelector::~ClickAndDragSelector()
{
    // The raw pointers are still usable here because ComponentBeingDeleted empties the list as
    // soon as a watched component goes.
    for (SmartComponent* child : mChildren)
        child->RemoveListener(this);
}

SmartComponent* ClickAndDragSelector::GetParent() const
{
    return mParent.getComponent();
}

// The parent has to exist already, and the children are looked up beneath it, not in the whole
// interface. A missing element, parent or child throws, so a selector is returned only when every
// listed component was found. Error texts quote the parent name as written, before constants are
// resolved.
std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ClickAndDragSelector::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for click_and_drag_selector " + name, {kSource});
    const auto* parentAttribute = node->first_attribute("parent-name");
    UIBuilderUtils::CheckRequiredAttribute(parentAttribute, kSource, __LINE__, "parent-name", "");
    const std::string written = xml_tools::ValueOf(*parentAttribute);
    SmartComponent* parent = UIBuilderUtils::FindComponent(
        shared, UIBuilderUtils::ResolveConstants(written, shared.mTextConstants));
    if (parent == nullptr)
        ThrowCException("Parentcomponent " + written + " not found for ClickAndDragSelector " + name,
                        {"Create"});
    auto selector = std::make_unique<ClickAndDragSelector>(name, parent);
    UIBuilderUtils::PreprocessXmlNode(
        *node, shared, "children",
        [&](const Node& child)
        {
            const auto* component = child.first_attribute("component");
            UIBuilderUtils::CheckRequiredAttribute(component, kSource, __LINE__, "component", "");
            const std::string childName =
                UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*component), shared.mTextConstants);
            SmartComponent* found = parent->FindChild(childName, true, 0);
            if (found == nullptr)
                ThrowCException("Child component " + childName + " not found for ClickAndDragSelector " +
                                    name,
                                {"operator()"});
            selector->AddChild(found);
        },
        0);
    return selector;
}

void ClickAndDragSelector::AddChild(SmartComponent* component)
{
    if (component == nullptr)
        return;
    // Drag needs the value that the click records, and a click reported at release would come
    // after the drag was over. The check stands before any change, so a refused component is
    // neither altered nor watched.
    if (!component->GetClickedOnPress())
        ThrowCException("Button " + component->getName().toStdString() +
                            " should be trigonmousedown to be used on ClickAndDragSelector",
                        {"AddChild"});
    // The pointer stays visible and free to travel over the other
    // components while a slider is dragged.
    if (auto* slider = dynamic_cast<Slider*>(component))
        slider->SetUnboundedDrag(false);
    else if (auto* view = dynamic_cast<ISlider*>(component))
        view->SetUnboundedDrag(false);
    mChildren.push_back(component);
    component->AddListener(this);
}

// ---------------------------------------------------------------- press

void ClickAndDragSelector::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    DeclarativeUI::GuardGuiCallback("ComponentClicked", GetListenerName(), [&] { Press(component); });
}

void ClickAndDragSelector::Press(SmartComponent* component)
{
    if (component == nullptr)
        return;
    if (auto* button = dynamic_cast<Button*>(component))
    {
        mDragValue = button->GetToggleState() ? 1.0f : 0.0f;
        DragLogClick(__LINE__, "Click on button ", *component, mDragValue);
    }
    else if (auto* slider = dynamic_cast<Slider*>(component))
    {
        // DragPlainSlider locks the first slider once the pointer moves to another, and Release
        // does not unlock it, so the next press has to.
        slider->SetDragLocked(false);
        slider->SetNoJumpOnPress(true);
        auto* controller = slider->GetParameterController(IViewControlled::kNoParamId);
        float v = controller->GetValue();
        const int steps = slider->GetDiscreteCount();
        // Puts a stepped value on an even 0 to 1 scale. With 4 items and 4 steps, 0.5 gives index
        // 2 and then 2 / 3, about 0.67. A value of 1 gives index 4, which the clamp brings back to
        // 3, and so 1. A single step is handled apart to avoid dividing by zero.
        if (steps > 0)
        {
            const int n = controller->GetItemCount();
            const int i = n < 1 ? 0 : std::clamp(static_cast<int>(v * static_cast<float>(n)), 0, n - 1);
            v = steps == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(steps - 1);
        }
        if (slider->IsReversed())
            v = 1.0f - v;
        mDragValue = v;
        DragLogClick(__LINE__, "Click on slider ", *component, mDragValue);
    }
    else if (auto* view = dynamic_cast<ISlider*>(component))
    {
        view->SetDragLocked(false);
        float v = view->GetParameterController(IViewControlled::kNoParamId)->GetValue();
        // Mirrored as for a plain slider, so 0.25 becomes 0.75, but no step scaling is applied to
        // this kind.
        if (view->mReverse)
            v = 1.0f - v;
        mDragValue = v;
        DragLogClick(__LINE__, "Click on slider ", *component, mDragValue);
    }
    else
        return;
    // A press handed on by a drag comes from a slider this gesture drives,
    // not from a new gesture. (A button released off itself reports no
    // release, so a new press may come while a gesture seems open.)
    if (!mHandingOver)
        mGestureOrigin = component;
}

// ---------------------------------------------------------------- drag

void ClickAndDragSelector::MouseDragged(SmartComponent* component, const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback("MouseDragged", GetListenerName(), [&] { Drag(component, event); });
}

// Finds a slider even when the pointer has strayed off the row. For a press at (10.4, 50.2) and a
// pointer at (60, 90), following X gives 50 + 10 = 60 across and keeps 50 down, so the component
// at (60, 50) is returned. Drag has checked that the parent exists before this is called.
juce::Component* ClickAndDragSelector::Probe(const juce::MouseEvent& event, int axis) const
{
    SmartComponent* parent = mParent.getComponent();
    if (axis == kDragNoProbe)
        return parent->getComponentAt(juce::Point<int>(0, 0));
    const juce::MouseEvent relative = event.getEventRelativeTo(parent);
    const juce::Point<float> p = relative.position;
    const juce::Point<float> d = relative.mouseDownPosition;
    const juce::Point<int> probe =
        axis == kDragFollowX
            ? juce::Point<int>(DragRoundEven(p.x - d.x) + DragRoundEven(d.x), DragRoundEven(d.y))
            : juce::Point<int>(DragRoundEven(d.x), DragRoundEven(p.y - d.y) + DragRoundEven(d.y));
    return parent->getComponentAt(probe);
}

void ClickAndDragSelector::Drag(SmartComponent* origin, const juce::MouseEvent& event)
{
    SmartComponent* parent = mParent.getComponent();
    // No gesture began on a listed button or slider: there is no value to
    // spread.
    if (parent == nullptr || origin == nullptr || mDragValue < 0.0f)
        return;
    // The event position is relative to the first component, so that component's corner is needed
    // in the parent's coordinates. If it sits at (20, 5) in a row placed at (100, 40), the corner
    // is (120, 45), and a pointer at (30, 8) tests (150, 53).
    const juce::Point<int> corner =
        parent->getLocalPoint(origin->getParentComponent(), origin->getPosition());
    juce::Component* under = parent->getComponentAt(corner + event.getPosition());

    if (auto* button = dynamic_cast<Button*>(under))
    {
        // Any value above zero counts as on, so a drag that began on a slider at 0.3 switches
        // buttons on.
        const bool on = mDragValue > 0.0f;
        // Drag events keep arriving while the pointer stays over one button, so the state is set
        // only when it differs.
        if (button->GetToggleState() != on)
        {
            GetLogger().Log("gui", CLog::Info, "Drag on button ", origin->getName().toStdString(), "->",
                            button->getName().toStdString(), " on the ClickAndDragSelector : ", mDragValue);
            button->SetToggleState(on);
        }
    }
    // The kind of the first component decides which sliders can be reached: a plain Slider hands
    // over to Slider objects only, an ISlider to ISlider objects only.
    if (auto* slider = dynamic_cast<Slider*>(origin))
        DragPlainSlider(*slider, under, event);
    if (auto* view = dynamic_cast<ISlider*>(origin))
        DragSliderView(*view, under, event);
}

void ClickAndDragSelector::DragPlainSlider(Slider& origin, juce::Component* under,
                                           const juce::MouseEvent& event)
{
    Slider* target = nullptr;
    // Shift holds on to the slider reached last, wherever the pointer goes. Without it the choice
    // falls in order on the slider under the pointer, the one at the probe point, and the last one
    // reached.
    if (event.mods.isShiftDown())
        target = mCurrentSlider != nullptr ? mCurrentSlider.getComponent() : dynamic_cast<Slider*>(under);
    else
    {
        target = dynamic_cast<Slider*>(under);
        if (target == nullptr)
        {
            target = dynamic_cast<Slider*>(Probe(event, DragAxisOf(origin.GetStyle())));
            if (target == nullptr)
                target = mCurrentSlider.getComponent();
        }
    }
    if (target == nullptr)
        return;
    // The calls below run slider code that may delete the target, so it is tested again through
    // this pointer before each later use.
    juce::Component::SafePointer<Slider> held(target);
    if (target != &origin)
    {
        mSwitched = true;
        origin.SetDragLocked(true);
        origin.SetOwnsMouseGesture(false);
        origin.mouseExit(event);
    }
    // mSwitched stays set until Reset, so after the first change of slider every drag event
    // presses the target again, including the first slider when the pointer comes back to it.
    // Before that change the first slider simply handles its own drag.
    if (mSwitched && held != nullptr)
    {
        target->SetDragLocked(true);
        target->SetNoJumpOnPress(false);
        // As if pressed where the pointer is, in the target's own
        // coordinates, whatever its place against the first slider.
        const juce::ScopedValueSetter<bool> handingOver(mHandingOver, true);
        target->mouseDown(event.getEventRelativeTo(target));
    }
    if (held == nullptr)
        return;
    // The first slider is kept out of the list because it receives its own mouse-up. Going from A
    // over B, C and back to B leaves B and C listed once each.
    if (target != &origin && target != mCurrentSlider.getComponent())
        DragAddOnce(mTouchedSliders, target);
    mCurrentSlider = target;
}

void ClickAndDragSelector::DragSliderView(ISlider& origin, juce::Component* under,
                                          const juce::MouseEvent& event)
{
    ISlider* target = nullptr;
    if (event.mods.isShiftDown())
        target = mCurrentISlider != nullptr ? mCurrentISlider.getComponent() : dynamic_cast<ISlider*>(under);
    else
    {
        target = dynamic_cast<ISlider*>(under);
        if (target == nullptr)
        {
            // A horizontal view is crossed up and down, so its probe follows Y, and any other
            // direction follows X.
            const int axis = origin.mDragDirection == ISlider::Horizontal ? kDragFollowY : kDragFollowX;
            target = dynamic_cast<ISlider*>(Probe(event, axis));
            if (target == nullptr)
                target = mCurrentISlider.getComponent();
        }
    }
    if (target == nullptr)
        return;
    juce::Component::SafePointer<ISlider> held(target);
    if (target != &origin)
    {
        mSwitched = true;
        origin.SetDragLocked(true);
        origin.SetOwnsMouseGesture(false);
        origin.mouseExit(event);
        target->SetOwnsMouseGesture(false);
    }
    if (mSwitched && held != nullptr)
    {
        // Locks the first view again when the pointer returns to it, a case the block above skips.
        origin.SetDragLocked(true);
        {
            const juce::ScopedValueSetter<bool> handingOver(mHandingOver, true);
            target->mouseDown(event.getEventRelativeTo(target));
        }
        // Marked again after the press, so the mark holds whatever the press did to it.
        if (held != nullptr)
            target->SetOwnsMouseGesture(false);
    }
    if (held == nullptr)
        return;
    if (target != &origin && target != mCurrentISlider.getComponent())
        DragAddOnce(mTouchedISliders, target);
    mCurrentISlider = target;
}

// ---------------------------------------------------------------- release

void ClickAndDragSelector::MouseReleased(SmartComponent* component, const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback("MouseReleased", GetListenerName(), [&] { Release(component, event); });
}

void ClickAndDragSelector::Release(SmartComponent* component, const juce::MouseEvent& event)
{
    // The mouse-ups sent below come back here.
    if (mBusy)
        return;
    mBusy = true;
    // The list is moved to a local before any mouse-up is sent, so that code run by those calls
    // cannot change it during the loop. The explicit clear is needed because a moved-from vector
    // has no guaranteed content.
    const auto touchedSliders = std::move(mTouchedSliders);
    mTouchedSliders.clear();
    for (const auto& slider : touchedSliders)
    {
        if (slider == nullptr)
            continue;
        slider->mouseUp(event.getEventRelativeTo(slider.getComponent()));
        // The mouse-up itself may have deleted the slider, so the pointer is tested a second time.
        if (slider == nullptr)
            continue;
        // A slider outside the list never hears the press that would give
        // its flags back.
        slider->SetDragLocked(false);
        slider->SetNoJumpOnPress(true);
        slider->SetOwnsMouseGesture(true);
    }
    const auto touchedViews = std::move(mTouchedISliders);
    mTouchedISliders.clear();
    for (const auto& view : touchedViews)
    {
        if (view == nullptr)
            continue;
        view->mouseUp(event.getEventRelativeTo(view.getComponent()));
        if (view != nullptr)
            view->SetOwnsMouseGesture(true);
    }
    Reset();
    // The first component is in neither list, yet a hand-over took its ownership away, so it is
    // given back here.
    if (auto* controlled = dynamic_cast<IViewControlled*>(component))
        controlled->SetOwnsMouseGesture(true);
}

// The value -1 is what makes Drag ignore events until the next press. The touched lists are not
// emptied here, so both callers do that first.
void ClickAndDragSelector::Reset()
{
    mBusy = false;
    mSwitched = false;
    mDragValue = -1.0f;
    mCurrentSlider = nullptr;
    mCurrentISlider = nullptr;
    mGestureOrigin = nullptr;
}

void ClickAndDragSelector::AbandonGesture()
{
    // No release will come: each slider the gesture drove ends its edit
    // gestures as the hand-over ends.
    for (const auto& slider : mTouchedSliders)
        if (slider != nullptr)
        {
            slider->SetDragLocked(false);
            slider->SetNoJumpOnPress(true);
            slider->SetOwnsMouseGesture(true);
        }
    // Views get back ownership alone, since DragSliderView locks only the view the gesture began
    // on.
    for (const auto& view : mTouchedISliders)
        if (view != nullptr)
            view->SetOwnsMouseGesture(true);
    mTouchedSliders.clear();
    mTouchedISliders.clear();
    Reset();
}

void ClickAndDragSelector::ComponentBeingDeleted(SmartComponent* component)
{
    if (component != nullptr && component == mGestureOrigin.getComponent())
        DeclarativeUI::GuardGuiCallback("ComponentBeingDeleted", GetListenerName(),
                                        [this] { AbandonGesture(); });
    // Losing any watched component, not only the first one, retires the selector: with no parent,
    // Drag returns at once. Emptying the list also keeps the destructor from calling a component
    // that is gone.
    mParent = nullptr;
    mChildren.clear();
}

void RegisterClickAndDragSelectorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("click_and_drag_selector", &ClickAndDragSelector::Create);
}

} // namespace Velkaro::JuceVelkaroLib
