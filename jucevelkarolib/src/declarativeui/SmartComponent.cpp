/*
 * Implements the base widget of the GUI: a JUCE component that is also a drawable, owns its
 * children and reports what happens to it. Toolkit callbacks such as resized and mouseDown run
 * inside GuardGuiCallback and reach other objects by two routes, the built-in signals and the
 * registered listeners. Both run foreign code that may destroy the component, so much of the code
 * holds a SafePointer across such calls. Layout starts from the child list, whose entries keep a
 * child's bounds both as fractions of the parent and as unscaled values; UpdateChildBounds chooses
 * between them by the child's resize mode.
 */
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/IRegisterSignalSlotListener.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/graphics/TextCase.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
// Degrees to half-turns, in single precision as the layout has always used.
constexpr float kDegreesToHalfTurns = 0.0055555557f;

// A quotient the child list stores: 0 rather than an infinity or NaN when
// the parent has no size yet, which the layout could not turn back into a
// pixel position.
double Quotient(float value, float divisor)
{
    return divisor != 0.0f ? static_cast<double>(value / divisor) : 0.0;
}

// A layout product truncated to a pixel position; values no screen can hold
// are clamped instead of overflowing the conversion.
int ToPixel(double value)
{
    // NaN and infinity have to be sorted out first: clamp cannot order a NaN, and converting one
    // to int is undefined.
    if (!std::isfinite(value))
        return 0;
    // Lies well inside the range of a 32-bit int, which ends near 2.1e9.
    constexpr double kLimit = 1.0e9;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

// A signal object that does not exist is skipped, so callers need no test of their own. Connected
// slots run before this returns and may destroy the component that owns the signal; a caller that
// goes on afterwards has to check for that.
template <typename Signal, typename... Args>
void Fire(const std::unique_ptr<Signal>& signal, const Args&... args)
{
    if (signal)
        (*signal)(args...);
}

// Accepts a URL only if it starts with a listed scheme, in upper or lower case, and contains none
// of the refused characters. "MAILTO:" at the start passes the first test, "file:" does not, and a
// single blank anywhere fails the second.
bool IsSafeURL(const std::string& url)
{
    static constexpr const char* kSchemes[] = {"http://", "https://", "mailto:"};
    const bool knownScheme =
        std::any_of(std::begin(kSchemes), std::end(kSchemes),
                    [&](const char* scheme) { return juce::String(url).startsWithIgnoreCase(scheme); });
    if (!knownScheme)
        return false;
    // Characters a shell would still interpret inside double quotes, blanks
    // and control characters.
    return std::none_of(url.begin(), url.end(),
                        [](char c)
                        {
                            // Where char is signed, a UTF-8 byte such as 0xC3 would be negative
                            // and count as a control character. As unsigned it is 195 and passes.
                            const auto u = static_cast<unsigned char>(c);
                            return u <= 0x20 || u == 0x7F || c == '"' || c == '$' || c == '`' || c == '\\';
                        });
}
} // namespace

// Destroying a signal ends its connections. The order is written out so that it does not depend on
// how the members are declared; a second call finds null pointers and does nothing.
void SmartComponent::BuiltInSignals::Reset() noexcept
{
    newTooltipMessage.reset();
    textChangedVoid.reset();
    textChanged.reset();
    componentDraggedY.reset();
    widthChanged.reset();
    heightChanged.reset();
    switchToNotVisible.reset();
    switchToVisible.reset();
    visibilityChanged.reset();
    isNotVisible.reset();
    isVisible.reset();
    mouseHover.reset();
    mouseDoubleClickVoid.reset();
    mouseUpVoid.reset();
    mouseDownVoid.reset();
    mouseDown.reset();
    componentChanged.reset();
}

SmartComponent::BuiltInSignals::~BuiltInSignals()
{
    Reset();
}

// ---------------------------------------------------------------- lifetime

SmartComponent::SmartComponent(const std::string& name)
    : juce::Component(juce::String::fromUTF8(name.data(), static_cast<int>(name.size()))), VDrawable(name),
      mHoverColour(CSingleton<VColour>::GetInstance()->GetColour(ColourKeys::kScHover))
{
    // The hover colour set above does not switch on hover repainting; only SetHoverColour does,
    // when given a colour that is not fully transparent.
    setRepaintsOnMouseActivity(false);
}

// The order matters: slots are cut off, listeners are told while the children still exist, the
// listener links are undone, then signals and children go. Derived destructors have already run by
// now, so a listener gets a plain SmartComponent and virtual calls on it end in this class.
SmartComponent::~SmartComponent()
{
    // No signal may reach this component's slots while it is torn down.
    ReleaseSlotConnections();
    NotifyListeners("~SmartComponent",
                    [this](ISmartComponentListener& listener) { listener.ComponentBeingDeleted(this); });
    // Links are kept on both sides. Without this a listener would go on holding the address of a
    // destroyed component.
    for (ISmartComponentListener* listener : mListeners)
        listener->mWatched.erase(this);
    mListeners.clear();
    // Children are destroyed last entry first, before the rest of the
    // component (the member order then takes care of the signals).
    mBuiltInSignals.Reset();
    while (!mChildren.empty())
        mChildren.pop_back();
    // JUCE keeps only a raw pointer to the effect, so it must be taken off before mDropShadow
    // frees it. An effect installed by other code is left in place.
    if (mDropShadow != nullptr && getComponentEffect() == mDropShadow.get())
        setComponentEffect(nullptr);
}

// SetSpecificAttributes does nothing for this class, so the result is a plain named component that
// takes nothing from the node.
std::unique_ptr<SmartComponent> SmartComponent::Create(const Node* node, const std::string& name,
                                                       SShared& shared)
{
    auto component = std::make_unique<SmartComponent>(name);
    component->SetSpecificAttributes(node, shared);
    return component;
}

void SmartComponent::SetSpecificAttributes(const Node*, SShared&) {}

void SmartComponent::UpdateAfterChildrenLoading() {}

void SmartComponent::InitAfterAllGUILoaded(juce::Component*) {}

void SmartComponent::InitAsynchronouslyAtTheEnd() {}

void SmartComponent::UpdateOnColorChanged() {}

void SmartComponent::DrawOpenGL() {}

// ---------------------------------------------------------------- listeners

// Walks a copy of the set, so a listener may add or remove listeners (itself
// included) or be destroyed during the call: a listener removed meanwhile is
// skipped, and the walk ends if the component itself is destroyed. An
// exception from one listener is logged and the others are still called.
// Returns whether the component still exists.
template <typename Call> bool SmartComponent::NotifyListeners(const char* operation, Call&& call)
{
    if (mListeners.empty())
        return true;
    const std::vector<ISmartComponentListener*> listeners(mListeners.begin(), mListeners.end());
    const juce::Component::SafePointer<SmartComponent> self(this);
    for (ISmartComponentListener* listener : listeners)
    {
        if (self == nullptr)
            return false;
        // The copied pointer may name a listener that has since been destroyed, so it is only
        // compared with the set until it has been found there.
        if (mListeners.find(listener) == mListeners.end())
            continue;
        GuardGuiCallback(operation, this, [&] { call(*listener); });
    }
    return self != nullptr;
}

// Records the link on both sides, in mListeners and in the listener's mWatched. Adding the same
// listener twice leaves one link, and null is ignored.
void SmartComponent::AddListener(ISmartComponentListener* listener)
{
    if (listener == nullptr)
        return;
    GetLogger().Log("gui", CLog::Debug, "Add Listeners for widget ", getName().toStdString(), " : ",
                    listener->GetListenerName());
    mListeners.insert(listener);
    listener->mWatched.insert(this);
}

void SmartComponent::RemoveListener(ISmartComponentListener* listener)
{
    // The pointer is looked up before it is used, so null or a listener that was not added simply
    // returns.
    const auto found = mListeners.find(listener);
    if (found == mListeners.end())
        return;
    GetLogger().Log("gui", CLog::Debug, "Remove Listeners for widget ", getName().toStdString(), " : ",
                    listener->GetListenerName());
    mListeners.erase(found);
    listener->mWatched.erase(this);
}

// ---------------------------------------------------------------- child list

std::vector<juce::Component::SafePointer<SmartComponent>> SmartComponent::ChildSnapshot() const
{
    // Lets callers walk the children while setBounds, signals or listeners change the list. A
    // child destroyed meanwhile reads as null, and one added meanwhile is not visited in that
    // walk.
    std::vector<juce::Component::SafePointer<SmartComponent>> children;
    children.reserve(mChildren.size());
    for (const auto& entry : mChildren)
        children.emplace_back(entry.component.get());
    return children;
}

// Takes ownership and records the child in mChildren only; JUCE's own list of children is not
// changed here. The name is copied into the entry, so later searches go by the name the child had
// when it was attached.
void SmartComponent::AttachComponent(std::unique_ptr<SmartComponent> child)
{
    if (child == nullptr)
        return;
    // While the parent has no size these divisors are 0 and the fractions become 0. A relatively
    // sized child then stays at size 0 in later layouts until new bounds are stored for it.
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    AttachedComponentEntry entry;
    entry.name = child->getName().toStdString();
    // A child at x 50 in a parent 200 wide stores 0.25, which UpdateChildBounds turns into 100
    // once the parent is 400 wide.
    entry.relX = Quotient(static_cast<float>(child->getX()), W);
    entry.relY = Quotient(static_cast<float>(child->getY()), H);
    entry.relW = Quotient(static_cast<float>(child->getWidth()), W);
    entry.relH = Quotient(static_cast<float>(child->getHeight()), H);
    // Kept as they are, without dividing by the scale. UpdateChildBounds multiplies them later, so
    // a kResizeScale child attached at x 100 is placed at 50 when the scale is 0.5.
    entry.x = child->getX();
    entry.y = child->getY();
    entry.w = child->getWidth();
    entry.h = child->getHeight();
    // Moved last, because the lines above still read from child.
    entry.component = std::move(child);
    mLastAttachedName = entry.name;
    mChildren.push_back(std::move(entry));
}

std::vector<SmartComponent::AttachedComponentEntry>::iterator
SmartComponent::FindEntry(const SmartComponent* child)
{
    return std::find_if(mChildren.begin(), mChildren.end(),
                        [child](const AttachedComponentEntry& entry)
                        { return entry.component.get() == child; });
}

// Names need not be unique; the first match in the order of attachment is taken, and null is
// returned when there is none. The caller becomes the owner. Only this list changes, not the
// child's place in JUCE's hierarchy.
std::unique_ptr<SmartComponent> SmartComponent::DetachComponent(const std::string& name)
{
    const auto found =
        std::find_if(mChildren.begin(), mChildren.end(),
                     [&name](const AttachedComponentEntry& entry) { return entry.name == name; });
    if (found == mChildren.end())
        return nullptr;
    std::unique_ptr<SmartComponent> child = std::move(found->component);
    mChildren.erase(found);
    return child;
}

// Gives up ownership without destroying the child. The entry's pointer has to be emptied before
// the erase, which would otherwise delete the object.
void SmartComponent::ReleaseAttachedComponent(SmartComponent* child)
{
    const auto found = FindEntry(child);
    if (found == mChildren.end())
        return;
    (void)found->component.release(); // the caller owns it now
    mChildren.erase(found);
}

void SmartComponent::RemoveAttachedComponent(SmartComponent* child)
{
    const auto found = FindEntry(child);
    if (found == mChildren.end())
        return;
    // Out of the list before it is destroyed, so its destructor never sees
    // itself still listed.
    std::unique_ptr<SmartComponent> doomed = std::move(found->component);
    mChildren.erase(found);
}

void SmartComponent::RemoveAllAttachedComponents()
{
    // Swapping first means mChildren is already empty while the children are destroyed, so a
    // look-up made from one of their destructors finds nothing.
    std::vector<AttachedComponentEntry> doomed;
    doomed.swap(mChildren);
    // Last entry first, the same order the destructor uses.
    while (!doomed.empty())
        doomed.pop_back();
}

// The pointer returned is not owned by the caller. An index past the end gives null.
SmartComponent* SmartComponent::GetAttachedComponent(unsigned index) const
{
    return index < mChildren.size() ? mChildren[index].component.get() : nullptr;
}

// The result points into the vector, so it is valid only until the child list next changes.
const SmartComponent::AttachedComponentEntry*
SmartComponent::GetAttachedEntry(const SmartComponent* child) const
{
    for (const auto& entry : mChildren)
        if (entry.component.get() == child)
            return &entry;
    return nullptr;
}

// Direct children are all compared before any of them is searched, so a near match wins over a
// deeper one below an earlier sibling. With recursive set, the subtrees are then searched in list
// order and the first hit ends the search.
SmartComponent* SmartComponent::FindChild(const std::string& name, bool recursive, int depth) const
{
    for (const auto& entry : mChildren)
        if (entry.name == name)
            return entry.component.get();
    int counter = depth;
    if (recursive)
    {
        for (const auto& entry : mChildren)
        {
            if (SmartComponent* found = entry.component->FindChild(name, true, counter))
                return found;
            ++counter;
        }
    }
    if (counter == 0)
        GetLogger().Log("gui", CLog::Info, "Child ", name, " not found for component ",
                        getName().toStdString(), " - recursive search : ", recursive ? "1" : "0");
    return nullptr;
}

// Steps over plain JUCE components in between, so a widget inside an ordinary container still
// finds the nearest SmartComponent above it.
SmartComponent* SmartComponent::GetParentSmartComponent() const
{
    for (juce::Component* parent = getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            return smart;
    return nullptr;
}

void SmartComponent::SetEntryBounds(AttachedComponentEntry& entry, const juce::Rectangle<float>& bounds) const
{
    // The drawable's size is the one ResizeDrawables last gave it.
    const float PW = static_cast<float>(GetHostBounds().getWidth());
    // With a parent 200 wide and a scale of 0.5, bounds at x 50 are stored as the fraction 0.25
    // and the unscaled value 100. Relative and scaled layout both lead back to 50, so the child
    // stays put whichever mode it uses.
    const float PH = static_cast<float>(GetHostBounds().getHeight());
    entry.relX = Quotient(bounds.getX(), PW);
    entry.relY = Quotient(bounds.getY(), PH);
    entry.relW = Quotient(bounds.getWidth(), PW);
    entry.relH = Quotient(bounds.getHeight(), PH);
    const float scale = GetScale();
    entry.x = Quotient(bounds.getX(), scale);
    entry.y = Quotient(bounds.getY(), scale);
    entry.w = Quotient(bounds.getWidth(), scale);
    entry.h = Quotient(bounds.getHeight(), scale);
}

// A size the component gives itself has to be recorded here, or the parent's next
// UpdateChildBounds would put the old one back. Without a SmartComponent above, or when that one
// does not list this component, nothing is stored.
void SmartComponent::StoreBoundsInParent()
{
    SmartComponent* parent = GetParentSmartComponent();
    if (parent == nullptr)
        return;
    parent->SetAttachedComponentBounds(this, getBounds().toFloat());
}

// Changes the stored bounds only; the child itself moves at the next UpdateChildBounds. A
// component that is not in the list is ignored.
void SmartComponent::SetAttachedComponentBounds(SmartComponent* child, const juce::Rectangle<float>& bounds)
{
    for (auto& entry : mChildren)
        if (entry.component.get() == child)
            SetEntryBounds(entry, bounds);
}

void SmartComponent::SetAttachedComponentBounds(SmartComponent* child, int x, int y, int w, int h)
{
    SetAttachedComponentBounds(child, juce::Rectangle<int>(x, y, w, h).toFloat());
}

// x and y are whatever position the caller wants shown, such as the mouse position, not the
// component's own. The text reads like "Component Knob (x:3,y:4)(w:40,h:40) Parent Panel
// (w:200,h:100)"; the parent part is left out when there is none.
std::string SmartComponent::GetDescription(int x, int y) const
{
    std::string text = "Component " + getName().toStdString() + " (x:" + std::to_string(x) +
                       ",y:" + std::to_string(y) + ")" + "(w:" + std::to_string(getWidth()) +
                       ",h:" + std::to_string(getHeight()) + ")";
    if (const juce::Component* parent = getParentComponent())
        text += " Parent " + parent->getName().toStdString() + " (w:" + std::to_string(parent->getWidth()) +
                ",h:" + std::to_string(parent->getHeight()) + ")";
    return text;
}

// ---------------------------------------------------------------- layout

void SmartComponent::UpdateChildBounds()
{
    // Children are placed first, then the drawables are sized, then the rotation is set, and only
    // then do the size signals fire, so that a connected slot finds the layout finished.
    const double W = getWidth();
    const double H = getHeight();
    const double scale = GetScale();
    // A desktop scale of 2 gives a factor of 1; without a render context the factor is 0.5.
    const double desktopScale = (mRenderContext != nullptr ? mRenderContext->desktopScale : 1.0f) * 0.5f;
    for (const auto& child : ChildSnapshot())
    {
        if (child == nullptr)
            continue;
        // Looked up again for each child, because placing the one before it runs its resized code,
        // which may have removed or shifted entries.
        const AttachedComponentEntry* entry = GetAttachedEntry(child.getComponent());
        if (entry == nullptr)
            continue;
        switch (child->mResizeMode)
        {
        // Adding 0.5 before the truncation rounds positive values to the nearest pixel: a third of
        // 100 becomes 33.83 and then 33, two thirds become 67.17 and then 67.
        case kResizeRelative:
            child->setBounds(ToPixel(entry->relX * W + 0.5), ToPixel(entry->relY * H + 0.5),
                             ToPixel(entry->relW * W + 0.5), ToPixel(entry->relH * H + 0.5));
            break;
        case kResizeScale:
        case kResizeDesktopScale:
        {
            const double s = child->mResizeMode == kResizeScale ? scale : desktopScale;
            child->setBounds(ToPixel(entry->x * s + 0.5), ToPixel(entry->y * s + 0.5),
                             ToPixel(entry->w * s + 0.5), ToPixel(entry->h * s + 0.5));
            break;
        }
        // A child in another resize mode keeps the bounds it has.
        default:
            break;
        }
    }
    ResizeDrawables();

    if (mRotation != 0.0f)
    {
        // 90 degrees become 0.5 half-turns and so pi/2 radians. The pivot is the centre of the
        // component, so the transform has to be rebuilt whenever the size changes.
        const float radians = mRotation * kDegreesToHalfTurns * juce::MathConstants<float>::pi;
        setTransform(juce::AffineTransform::rotation(radians, static_cast<float>(getWidth()) * 0.5f,
                                                     static_cast<float>(getHeight()) * 0.5f));
    }
    else if (isTransformed())
    {
        // Clears what an earlier rotation left behind once the angle is back at 0.
        setTransform(juce::AffineTransform());
    }

    // A slot on heightChanged may destroy this component, and widthChanged belongs to it.
    const juce::Component::SafePointer<SmartComponent> self(this);
    Fire(mBuiltInSignals.heightChanged, getHeight());
    if (self != nullptr)
        Fire(mBuiltInSignals.widthChanged, getWidth());
}

void SmartComponent::ResizeDrawables()
{
    // The qualified name is needed: plain SetSize is this class's own and would change the
    // component's bounds instead of the drawable's.
    VDrawable::SetSize(getWidth(), getHeight());
    for (const auto& drawable : mDrawableImages)
        drawable->SetSize(getWidth(), getHeight());
}

// The base only passes the call down the tree, using a snapshot because a child may change the
// list while it runs.
void SmartComponent::UpdateDisplayScale()
{
    for (const auto& child : ChildSnapshot())
        if (child != nullptr)
            child->UpdateDisplayScale();
}

void SmartComponent::resized()
{
    GuardGuiCallback("resized", this,
                     [this]
                     {
                         // Layout comes before the listeners, so ComponentResized sees the
                         // children at their new bounds.
                         UpdateChildBounds();
                         NotifyListeners("resized", [this](ISmartComponentListener& listener)
                                         { listener.ComponentResized(this); });
                     });
}

void SmartComponent::moved()
{
    GuardGuiCallback("moved", this,
                     [this] {
                         NotifyListeners("moved", [this](ISmartComponentListener& listener)
                                         { listener.ComponentMoved(this); });
                     });
}

void SmartComponent::SetSize(int width, int height)
{
    setBounds(getX(), getY(), width, height);
}

void SmartComponent::SetHeight(int height)
{
    setBounds(getX(), getY(), getWidth(), height);
}

void SmartComponent::SetWidth(int width)
{
    setBounds(getX(), getY(), width, getHeight());
}

float SmartComponent::GetScale() const
{
    return mRenderContext != nullptr ? mRenderContext->scale : 1.0f;
}

// Rounds outwards so that the result covers the scaled area. With a scale of 0.75, x 10 and width
// 15, the edges are 7.5 and 18.75, which become 7 and 19 and give a width of 12. The min and max
// keep the edges in order should the scale or a size be negative.
juce::Rectangle<int> SmartComponent::GetScaledBounds() const
{
    const float s = GetScale();
    const float x = static_cast<float>(getX());
    const float y = static_cast<float>(getY());
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float x0 = std::floor(std::min(x * s, (x + w) * s));
    const float y0 = std::floor(std::min(y * s, (y + h) * s));
    const float x1 = std::ceil(std::max(x * s, (x + w) * s));
    const float y1 = std::ceil(std::max(y * s, (y + h) * s));
    return juce::Rectangle<int>(ToPixel(x0), ToPixel(y0), ToPixel(x1 - x0), ToPixel(y1 - y0));
}

int SmartComponent::GetHeightBelowOnDisplay() const
{
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition());
    if (display == nullptr)
        return 0;
    return display->userArea.getHeight() - getY();
}

void SmartComponent::SetPopupPosition(int x, int y) noexcept
{
    mPopupX = x;
    mPopupY = y;
}

void SmartComponent::SetTooltipOffsets(int xLeft, int x, int y) noexcept
{
    mTooltipOffsetXLeft = xLeft;
    mTooltipOffsetX = x;
    mTooltipOffsetY = y;
}

void SmartComponent::SetFitHeightToText(bool on)
{
    // The two fitting modes exclude each other: turning one on turns the other off, while turning
    // one off leaves the other alone.
    mFitHeightToText = on;
    if (on)
        mFitWidthToText = false;
}

void SmartComponent::SetFitWidthToText(bool on)
{
    mFitWidthToText = on;
    if (on)
        mFitHeightToText = false;
}

// Fills in only a dimension that is not set yet: 120 by 0 with an image of 64 by 32 becomes 120 by
// 32. The bounds stay as they are when no information about the image is found.
void SmartComponent::SizeFromImage(const std::string& imageName)
{
    int width = 0;
    int height = 0;
    if (!GetImageInfo(imageName, width, height))
        return;
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

// ---------------------------------------------------------------- visibility

void SmartComponent::setVisible(bool shouldBeVisible)
{
    // The wish is kept even when a listener refuses it, so that ApplyRequestedVisibility can carry
    // it out later.
    mRequestedVisibility = shouldBeVisible;
    const juce::Component::SafePointer<SmartComponent> self(this);
    bool allowed = true;
    if (!mListeners.empty())
    {
        const std::vector<ISmartComponentListener*> listeners(mListeners.begin(), mListeners.end());
        for (ISmartComponentListener* listener : listeners)
        {
            if (self == nullptr)
                return;
            if (mListeners.find(listener) == mListeners.end())
                continue;
            // A listener that fails to answer refuses: the GUI stays as it was.
            bool answer = false;
            GuardGuiCallback("setVisible", this,
                             [&] { answer = listener->AllowVisibilityChange(this, shouldBeVisible); });
            // One refusal decides the result, but the loop goes on, so the listeners after it are
            // asked as well.
            allowed = answer && allowed;
        }
    }
    if (!allowed || self == nullptr)
        return;
    juce::Component::setVisible(shouldBeVisible);
    if (self == nullptr)
        return;
    // Reports what is really on screen: a component made visible inside a hidden parent passes on
    // false here.
    NotifyVisibilityChanged(isShowing());
    // JUCE calls visibilityChanged only on the component that was switched, although its children
    // appear or disappear with it, so they are told here.
    for (const auto& child : ChildSnapshot())
        if (child != nullptr)
            GuardGuiCallback("setVisible", this, [&] { child->visibilityChanged(); });
}

void SmartComponent::NotifyVisibilityChanged(bool showing)
{
    if (!NotifyListeners("NotifyVisibilityChanged", [this, showing](ISmartComponentListener& listener)
                         { listener.VisibilityChanged(this, showing); }))
        return;
    // Children that are switched off themselves are skipped with all they contain: they are not on
    // screen whether or not this component is.
    for (const auto& child : ChildSnapshot())
        if (child != nullptr && child->isVisible())
            child->NotifyVisibilityChanged(showing);
}

// Goes straight to JUCE: listeners are neither asked for permission nor sent VisibilityChanged
// from here.
void SmartComponent::ApplyRequestedVisibility()
{
    juce::Component::setVisible(mRequestedVisibility);
}

// The text argument is ignored. The signals isVisible and visibilityChanged(1) fire at every call,
// even if the component was visible before, while switchToVisible needs it to have been hidden.
// Each step is guarded because the one before may have destroyed the component.
void SmartComponent::Show(const std::string&)
{
    const bool wasVisible = isVisible();
    const juce::Component::SafePointer<SmartComponent> self(this);
    setVisible(true);
    if (self != nullptr)
        Fire(mBuiltInSignals.isVisible);
    if (self != nullptr)
        Fire(mBuiltInSignals.visibilityChanged, 1);
    if (self != nullptr && !wasVisible)
        Fire(mBuiltInSignals.switchToVisible);
}

void SmartComponent::Hide(const std::string&)
{
    // Read before setVisible changes it, since switchToNotVisible is meant for a component that
    // was visible until now.
    const bool wasVisible = isVisible();
    const juce::Component::SafePointer<SmartComponent> self(this);
    setVisible(false);
    if (self != nullptr)
        Fire(mBuiltInSignals.isNotVisible);
    if (self != nullptr)
        Fire(mBuiltInSignals.visibilityChanged, 0);
    if (self != nullptr && wasVisible)
        Fire(mBuiltInSignals.switchToNotVisible);
}

// Zero and negative values hide. This matches visibilityChanged, which sends 1 or 0, so one
// component can follow another; CloseOrOpen does the reverse and lets two components alternate.
void SmartComponent::OpenOrClose(int value)
{
    if (value > 0)
        Show(std::string());
    else
        Hide(std::string());
}

void SmartComponent::CloseOrOpen(int value)
{
    if (value > 0)
        Hide(std::string());
    else
        Show(std::string());
}

void SmartComponent::SetAlpha(bool withChildren, float alpha)
{
    // An alpha of 0.5 gives 127.5, which rounds to 128; 1.2 gives 306 and is clamped to 255.
    const int opacity = std::clamp(static_cast<int>(std::lround(alpha * 255.0f)), 0, 255);
    // The toolkit stores 255 - opacity; hand it the exact byte so that its
    // own rounding cannot move it.
    juce::Component::setAlpha(static_cast<float>(opacity) / 255.0f);
    if (withChildren)
        for (const auto& child : ChildSnapshot())
            if (child != nullptr)
                child->SetAlpha(true, alpha);
}

// ---------------------------------------------------------------- appearance

bool SmartComponent::IsDisabledInTree() const
{
    // The toolkit's enablement already includes every ancestor.
    return !isEnabled();
}

// The colours for both states are kept in this class, and the drawable holds just the one in use.
// This copies the right one across whenever the state may have changed.
void SmartComponent::ApplyEnablementToTextColour()
{
    const juce::Colour& colour = IsDisabledInTree() ? mDisabledTextColour : mTextColourEnabled;
    // A state colour never given leaves the text colour as it is: copying the
    // unset marker would make the text invisible.
    if (!IsUnset(colour))
        VDrawable::SetTextColour(colour);
}

void SmartComponent::enablementChanged()
{
    // JUCE also makes this call when an ancestor is enabled or disabled, so the text colour
    // follows the state of the whole branch.
    GuardGuiCallback("enablementChanged", this,
                     [this]
                     {
                         ApplyEnablementToTextColour();
                         repaint();
                     });
}

// A colour given for the current state is applied as given, even the unset
// marker (a caller may hide the text that way).
void SmartComponent::SetTextColour(const juce::Colour& colour)
{
    mTextColourEnabled = colour;
    // The first colour given also serves as the disabled one. After that the disabled colour
    // counts as set: red followed by blue leaves red for the disabled state and blue for the
    // enabled one.
    if (IsUnset(mDisabledTextColour))
        mDisabledTextColour = colour;
    VDrawable::SetTextColour(IsDisabledInTree() ? mDisabledTextColour : mTextColourEnabled);
}

void SmartComponent::SetDisabledTextColour(const juce::Colour& colour)
{
    mDisabledTextColour = colour;
    if (IsDisabledInTree())
        VDrawable::SetTextColour(colour);
    else
        ApplyEnablementToTextColour();
}

// Fires the signal that carries a text and nothing else: the stored text stays as it is and
// textChangedVoid is not sent.
void SmartComponent::EmitTextChanged(const std::string& text)
{
    Fire(mBuiltInSignals.textChanged, text);
}

void SmartComponent::SetText(std::string_view text)
{
    // Setting the same text again stops here without a signal. This is what ends the loop when two
    // components pass their text to each other.
    if (GetText() == text)
        return;
    VDrawable::SetText(text);
    const juce::Component::SafePointer<SmartComponent> self(this);
    Fire(mBuiltInSignals.textChanged, GetText());
    if (self == nullptr)
        return;
    Fire(mBuiltInSignals.textChangedVoid);
    if (self == nullptr)
        return;
    // Fitting comes after the signals, so it measures the text a slot may have set in the
    // meantime. Height is fitted only for multi-line text.
    if (IsTextMultiline() && mFitHeightToText)
        FitHeightToText();
    else if (mFitWidthToText)
        FitWidthToText();
}

void SmartComponent::FitHeightToText()
{
    const juce::Font font = GetScaledFont();
    // An empty text still gets the height of one line instead of collapsing to nothing.
    const float height = GetText().empty() ? font.getHeight() : GetMultilineTextBounds(false).getBottom();
    SetHeight(static_cast<int>(std::ceil(height)));
    // The font was read before the resize and is set again here, so the text keeps the font it was
    // measured with.
    SetFont(font);
    StoreBoundsInParent();
}

void SmartComponent::FitWidthToText()
{
    const juce::Font font = GetScaledFont();
    // The blank on either side leaves a small margin around the text.
    const juce::String padded =
        " " + juce::String::fromUTF8(GetText().data(), static_cast<int>(GetText().size())) + " ";
    SetWidth(static_cast<int>(std::ceil(font.getStringWidthFloat(padded))));
    StoreBoundsInParent();
}

const juce::Colour& SmartComponent::GetHoverColour() const
{
    return mHoverColour;
}

void SmartComponent::SetHoverColour(const juce::Colour& colour)
{
    mHoverColour = colour;
    // A fully transparent hover colour changes nothing on screen, so repainting on mouse activity
    // is switched off for it.
    setRepaintsOnMouseActivity(colour.getAlpha() != 0);
}

void SmartComponent::SetURL(const std::string& url)
{
    // Stored unchecked; OpenURL examines it when the component is pressed.
    mURL = url;
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

bool SmartComponent::GetShouldSaveBounds() const
{
    return mShouldSaveBounds;
}

void SmartComponent::SetShouldSaveBounds(bool on)
{
    mShouldSaveBounds = on;
}

bool SmartComponent::IsHovered() const
{
    // The false means that the mouse being over a child does not count as being over this
    // component.
    return isMouseOver(false) || mForcedHover;
}

void SmartComponent::SetDropShadow(bool on)
{
    if (on)
    {
        auto effect = std::make_unique<juce::DropShadowEffect>();
        effect->setShadowProperties(juce::DropShadow());
        // The new effect is installed before the move below frees the old one, so JUCE does not
        // hold a pointer to a destroyed effect in between.
        setComponentEffect(effect.get());
        mDropShadow = std::move(effect);
        return;
    }
    if (mDropShadow != nullptr && getComponentEffect() == mDropShadow.get())
        setComponentEffect(nullptr);
    mDropShadow.reset();
}

void SmartComponent::SetDebugFrameVisible(bool visible)
{
    mDebugFrameVisible = visible;
    repaint();
}

void SmartComponent::SetSkin(const std::string& skin)
{
    // The skin is held by the shared image manager, so it is set for the whole process, but only
    // this component and its children are refreshed here.
    CSingleton<VelkaroImageManager>::GetInstance()->SetSkin(skin);
    UpdateSkin();
    repaint();
}

void SmartComponent::UpdateSkin()
{
    // A text colour is read again only if it came from a named style; one given directly survives
    // the change of skin. It goes through this class's SetTextColour, so the disabled state is
    // still respected.
    const std::string skin = CSingleton<VelkaroImageManager>::GetInstance()->GetSkin();
    if (!GetTextColourStyle().empty())
        SetTextColour(CSingleton<VColour>::GetInstance()->GetSkinColour(skin, GetTextColourStyle()));
    for (const auto& drawable : mDrawableImages)
        drawable->SetSkin(skin);
    for (const auto& child : ChildSnapshot())
        if (child != nullptr)
            child->UpdateSkin();
    repaint();
}

void SmartComponent::OpenURL(const std::string& url)
{
    if (!IsSafeURL(url))
    {
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(__FILE__, __LINE__, "OpenURL"),
                        "refusing to open a URL that is not a plain web or mail address: ", url);
        return;
    }
    juce::URL(juce::String::fromUTF8(url.data(), static_cast<int>(url.size()))).launchInDefaultBrowser();
}

// ---------------------------------------------------------------- OpenGL

// RenderOpenGL, the clips, the frame entry and the snapshots are in
// SmartComponentOpenGL.cpp.

void SmartComponent::OpenGLContextCreated()
{
    // Walks JUCE's children rather than mChildren. A child that is not a SmartComponent is passed
    // over together with everything inside it.
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->OpenGLContextCreated();
}

void SmartComponent::OpenGLContextClosing()
{
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->OpenGLContextClosing();
}

bool SmartComponent::IsOpenGLRendered() const
{
    return mOpenGLRendered;
}

// The context is shared by pointer, so a scale changed in it reaches all components that took it
// over. Without a SmartComponent above, the present context stays.
void SmartComponent::InheritRenderContext()
{
    if (SmartComponent* parent = GetParentSmartComponent())
    {
        mRenderContext = parent->mRenderContext;
        DeclareOpenGLUse();
    }
}

void SmartComponent::DeclareOpenGLUse()
{
    // The flag only ever goes from false to true here: one component drawn with OpenGL is enough
    // for the whole context.
    if (mRenderContext != nullptr)
        mRenderContext->usesOpenGL = mRenderContext->usesOpenGL || IsOpenGLRendered();
}

// Hidden children are skipped along with their subtrees, so the answer can change with visibility,
// unlike the flag set by DeclareOpenGLUse.
bool SmartComponent::NeedsOpenGLPass() const
{
    if (IsOpenGLRendered())
        return true;
    for (const auto& entry : mChildren)
        if (entry.component->isVisible() && entry.component->NeedsOpenGLPass())
            return true;
    return false;
}

// ---------------------------------------------------------------- mouse

void SmartComponent::LogMouseEvent(const char* word, const juce::MouseEvent& event) const
{
    CLog& log = GetLogger();
    // Tested before the description is built, because mouse moves arrive in great numbers and the
    // string work would be wasted while this log is off.
    if (!log.IsEnabled("gui_event", CLog::Info))
        return;
    const juce::Point<int> position = event.getPosition();
    log.Log("gui_event", CLog::Info, word, " ", GetDescription(position.x, position.y), " on component ",
            getName().toStdString());
}

void SmartComponent::mouseDown(const juce::MouseEvent& event)
{
    GuardGuiCallback("mouseDown", this,
                     [&]
                     {
                         // Both signals fire before the enablement test, so they are sent for a
                         // disabled component too, while the URL and the listeners are reserved
                         // for an enabled one.
                         const juce::Component::SafePointer<SmartComponent> self(this);
                         Fire(mBuiltInSignals.mouseDown, getName().toStdString());
                         if (self == nullptr)
                             return;
                         Fire(mBuiltInSignals.mouseDownVoid);
                         if (self == nullptr)
                             return;
                         LogMouseEvent("Down", event);
                         if (IsDisabledInTree())
                             return;
                         if (!mURL.empty())
                             OpenURL(mURL);
                         // mClickedOnPress decides whether ComponentClicked is sent on the press
                         // or on the release; mouseUp tests the opposite. The click comes before
                         // MousePressed, and if a listener destroyed the component during it, the
                         // handler stops.
                         if (mClickedOnPress &&
                             !NotifyListeners("mouseDown", [&](ISmartComponentListener& listener)
                                              { listener.ComponentClicked(this, event); }))
                             return;
                         NotifyListeners("mouseDown", [&](ISmartComponentListener& listener)
                                         { listener.MousePressed(this, event); });
                     });
}

void SmartComponent::mouseUp(const juce::MouseEvent& event)
{
    GuardGuiCallback("mouseUp", this,
                     [&]
                     {
                         const juce::Component::SafePointer<SmartComponent> self(this);
                         Fire(mBuiltInSignals.mouseUpVoid);
                         if (self == nullptr)
                             return;
                         LogMouseEvent("Up", event);
                         if (IsDisabledInTree())
                             return;
                         // Where the button was released is not tested here; a listener that cares
                         // can read the position from the event.
                         if (!mClickedOnPress &&
                             !NotifyListeners("mouseUp", [&](ISmartComponentListener& listener)
                                              { listener.ComponentClicked(this, event); }))
                             return;
                         NotifyListeners("mouseUp", [&](ISmartComponentListener& listener)
                                         { listener.MouseReleased(this, event); });
                     });
}

void SmartComponent::mouseMove(const juce::MouseEvent& event)
{
    GuardGuiCallback("mouseMove", this,
                     [&]
                     {
                         LogMouseEvent("Move", event);
                         if (IsDisabledInTree())
                             return;
                         NotifyListeners("mouseMove", [&](ISmartComponentListener& listener)
                                         { listener.MouseMoved(this, event); });
                     });
}

void SmartComponent::mouseDrag(const juce::MouseEvent& event)
{
    GuardGuiCallback("mouseDrag", this,
                     [&]
                     {
                         LogMouseEvent("Drag", event);
                         // The listeners come before the signal here, the reverse of the other
                         // handlers, and a disabled component skips them but still sends the
                         // signal.
                         if (!IsDisabledInTree() &&
                             !NotifyListeners("mouseDrag", [&](ISmartComponentListener& listener)
                                              { listener.MouseDragged(this, event); }))
                             return;
                         // The position is relative to this component, so it turns negative once
                         // the mouse is dragged above its top edge.
                         Fire(mBuiltInSignals.componentDraggedY, event.getPosition().y);
                     });
}

void SmartComponent::mouseEnter(const juce::MouseEvent& event)
{
    GuardGuiCallback("mouseEnter", this,
                     [&]
                     {
                         // There is no enablement test for entering or leaving, so listeners hear
                         // of both from a disabled component as well, unlike presses and moves.
                         const juce::Component::SafePointer<SmartComponent> self(this);
                         Fire(mBuiltInSignals.mouseHover, 1);
                         if (self == nullptr)
                             return;
                         LogMouseEvent("Enter", event);
                         NotifyListeners("mouseEnter", [&](ISmartComponentListener& listener)
                                         { listener.MouseEntered(this, event); });
                     });
}

void SmartComponent::mouseExit(const juce::MouseEvent& event)
{
    GuardGuiCallback("mouseExit", this,
                     [&]
                     {
                         // The slots on mouseHover run first and may destroy the component, so
                         // this is checked before the log and the listeners use it.
                         const juce::Component::SafePointer<SmartComponent> self(this);
                         Fire(mBuiltInSignals.mouseHover, 0);
                         if (self == nullptr)
                             return;
                         LogMouseEvent("Exit", event);
                         NotifyListeners("mouseExit", [&](ISmartComponentListener& listener)
                                         { listener.MouseExited(this, event); });
                     });
}

void SmartComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    GuardGuiCallback("mouseDoubleClick", this,
                     [&]
                     {
                         // As with entering and leaving, a double click reaches the listeners even
                         // when the component is disabled.
                         const juce::Component::SafePointer<SmartComponent> self(this);
                         Fire(mBuiltInSignals.mouseDoubleClickVoid);
                         if (self == nullptr)
                             return;
                         LogMouseEvent("Double Click", event);
                         NotifyListeners("mouseDoubleClick", [&](ISmartComponentListener& listener)
                                         { listener.MouseDoubleClicked(this, event); });
                     });
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
