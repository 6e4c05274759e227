/*
 * Draws a piano keyboard with a selected note zone and lets the mouse edit the zone's ends, a root
 * note and two fades, or play keys. The geometry functions turn the component's size into
 * rectangles indexed by note, which hit testing and painting both read, so they have to run first.
 * Mouse edits write parameters; OnParamValueChanged then refreshes the cached notes, keeps zone
 * and fades consistent, repaints and tells the listeners. The edit mode chosen at a press stays in
 * mMode for the whole drag, while signals report the dragged zone or root.
 */
#include "jucevelkarolib/src/widgets/keyboard/KeyboardSelector.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/sliders/ISliderAttribute.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;

namespace
{

// The list goes to the base class together with kRoleCount, so its order has to follow the Role
// values. The static local is built once and stays alive, which makes returning a reference valid.
const std::vector<std::string>& KeyboardSelectorRoleNames()
{
    static const std::vector<std::string> names = {"FirstNote", "LastNote",   "RootNote",
                                                   "LowFading", "HighFading", "NotePressed"};
    return names;
}

// Offset, in white keys from the keyboard's left edge, of the first black
// key's centre for each white first key (C, D, E, F, G, A, B).
float KeyboardSelectorFirstBlackOffset(int pitchClass)
{
    // The values continue one pattern, counted in white keys from C, with black centres at 0.95,
    // 2.05, 3.9, 5.0 and 6.1. A keyboard starting at E, two white keys further on, has its first
    // black key at 3.9 - 2 = 1.9. A change here has to go together with the steps in
    // ComputeKeyBounds.
    switch (pitchClass)
    {
    case 0:
        return 0.95f;
    case 2:
        return 1.05f;
    case 4:
        return 1.9f;
    case 5:
        return 0.9f;
    case 7:
        return 1.0f;
    case 9:
        return 1.1f;
    // Among white keys only B is left: the next octave's first black key lies at 7.95 - 6 = 1.95.
    default:
        return 1.95f;
    }
}

} // namespace

// ---------------------------------------------------------------- attributes

KeyboardSelectorAttributes GetKeyboardSelectorAttributes(const rapidxml::xml_node<char>* node,
                                                         const std::string& name,
                                                         DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for keyboard selector " + name, {KeyboardSelector::kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    KeyboardSelectorAttributes a;
    a.keyCount = static_cast<std::uint8_t>(element.RequiredInt("nb-keys", 128, name) & 0xFF);
    a.firstKey = static_cast<std::uint8_t>(element.Int("first-key", 0, 127) & 0xFF);
    a.blackKeyInset = element.Int("black-h-reduc", 1, 255) & 0xFF;
    // The offset table has cases for white first keys only, and a black key at either end would
    // hang over the component's edge, because the width is shared out among the white keys.
    if (!KeyboardSelector::IsWhite(a.firstKey))
        ThrowCException(name + ": first key must be white", {KeyboardSelector::kSource});
    // First key 21 with 88 keys ends on 108, a C, and passes; with 86 keys it would end on 106, a
    // black key, and be rejected.
    const auto last = static_cast<std::uint8_t>(a.firstKey + a.keyCount - 1);
    if (!KeyboardSelector::IsWhite(last))
        ThrowCException(name + ": last key must be white", {KeyboardSelector::kSource});
    // Notes index the bounds arrays and have to stay within 0 to 127: 21 + 88 = 109 is accepted,
    // 45 + 88 = 133 is not.
    if (a.firstKey + a.keyCount > 128)
        ThrowCException(name + ": keys must be in [0,127]", {KeyboardSelector::kSource});

    a.whiteInactive = element.RequiredColour("white-inactive", name);
    a.whiteActive = element.RequiredColour("white-active", name);
    a.blackInactive = element.RequiredColour("black-inactive", name);
    a.blackActive = element.RequiredColour("black-active", name);
    a.cBorder = element.Colour("c-border-color", juce::Colour(0u));
    // The fallbacks are mixed from colours read above, so the order of the reads counts. A pressed
    // key inside the zone goes 70 percent of the way from inactive to active and one outside 30
    // percent, which keeps the two apart.
    a.whitePressedActive =
        element.Colour("white-pressed-active", a.whiteInactive.interpolatedWith(a.whiteActive, 0.7f));
    a.whitePressedInactive =
        element.Colour("white-pressed-inactive", a.whiteInactive.interpolatedWith(a.whiteActive, 0.3f));
    a.blackPressedActive =
        element.Colour("black-pressed-active", a.blackInactive.interpolatedWith(a.blackActive, 0.7f));
    a.blackPressedInactive =
        element.Colour("black-pressed-inactive", a.blackInactive.interpolatedWith(a.blackActive, 0.3f));
    a.fading = element.Colour("fading-color", juce::Colour(0x00FFFFFFu));
    a.fadingBar = element.Colour("fading-bar-color", a.fading);
    // Crossed on purpose: the marker stands out against the keys it sits on.
    a.rootInactive = element.Colour("root-inactive", a.whiteActive);
    a.rootActive = element.Colour("root-active", a.whiteInactive);

    a.blackKeyHeight = element.Float("black-height", 0.5f, 1.0f);
    a.blackKeyWidth = element.Float("black-width", 0.7f, 1.0f);

    a.fillBlackNotes = element.Bool("fill-black-notes", true);
    a.blackActiveContour = element.Bool("black-active-contour", true);
    a.realKeyboard = element.Bool("is-real-kbd", false);
    a.hideWhenWholeRange = element.Bool("dontDisplayIfAllRangeAvailable", a.realKeyboard);
    a.mouseInteraction = element.Bool("selector-mouse-interaction", true);
    a.constantSpacedNotes = element.Bool("constant-spaced-notes", false);
    return a;
}

// ---------------------------------------------------------------- construction

KeyboardSelector::KeyboardSelector(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<std::uint32_t>& paramIds,
                                   const std::vector<std::string>& boundNames,
                                   const KeyboardSelectorAttributes& attributes)
    : SmartComponent(name), IViewControlledWithParamList(generator, this, kRoleCount,
                                                         KeyboardSelectorRoleNames(), paramIds, boundNames),
      KeyboardSelectorAttributes(attributes)
{
    // Counted once here because WhiteKeyWidth divides the component's width by this number; keys
    // 21 to 108 give 52.
    for (int note = firstKey; note <= LastDisplayedKey(); ++note)
        if (IsWhite(note))
            ++mWhiteKeyCount;
    // PlayKeyAt writes one pressed parameter per key and would have nothing to write without this
    // role.
    if (realKeyboard && !IsBound(kNotePressed))
        ThrowCException(name + ": Can't be real kbd if no note linked", {kSource});
    // Later code relies on this pairing: PaintFading tests the low fade alone before drawing both.
    if (IsBound(kLowFading) != IsBound(kHighFading))
        ThrowCException(name + ": You need to provide both 2 fading parameters or none", {kSource});
    // The fade bar takes the top fifth and the keys the rest, so a height of 100 is split into 20
    // and 80.
    if (IsBound(kLowFading))
        mFadingBarFraction = 0.2f;
}

KeyboardSelector::~KeyboardSelector()
{
    // The slots made in RegisterSlotImpl capture this, so their connections are released while the
    // members they write still exist.
    ReleaseSlotConnections();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
KeyboardSelector::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // The check that FirstNote and LastNote come together is made at the end of this function and
    // not in the constructor, so code that constructs a selector directly has to keep that rule
    // itself. If the check throws, the unique_ptr frees the selector.
    if (node == nullptr)
        ThrowCException("No element for keyboardselector " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const KeyboardSelectorAttributes attributes = GetKeyboardSelectorAttributes(node, name, shared);
    std::vector<std::uint32_t> ids = parameters.paramIds;
    std::vector<std::string> names = parameters.paramNames;
    // Keeps names and ids parallel: missing names become empty strings and surplus ones are
    // dropped, so the last name belongs to ids.back().
    names.resize(ids.size());
    const auto pressed = std::find(names.begin(), names.end(), "NotePressed");
    if (pressed != names.end())
    {
        // The base id is taken from ids.back(), which is the NotePressed id only when that name
        // comes last.
        if (pressed + 1 != names.end())
            ThrowCException(name + ": NotePressed must be the last parameter.", {kSource});
        // One pressed-state parameter per key, the ids following the first.
        const std::uint32_t base = ids.back();
        // Starts at 1 because the first key's id is already in the list: with base 200 and 88
        // keys, 201 to 287 are added. The names are not extended to match.
        for (std::uint32_t key = 1; key < attributes.keyCount; ++key)
            ids.push_back(base + key);
    }
    auto selector = std::make_unique<KeyboardSelector>(name, shared.mGenerator, ids, names, attributes);
    if (selector->IsBound(kFirstNote) != selector->IsBound(kLastNote))
        ThrowCException(
            name + ": KeyboardSelector require both FirstNote and LastNote parameters, or none of them.",
            {kSource});
    return selector;
}

void KeyboardSelector::AddListener(KeybordSelectorListener* listener)
{
    GetLogger().Log("gui", CLog::Debug, DeclarativeUI::GuiLogLocation(__FILE__, __LINE__, "AddListener"),
                    "Add Listeners for widget ", getName().toStdString());
    // Stores the bare pointer without taking ownership or looking for duplicates: a listener added
    // twice is called twice, and it has to stay alive as long as the selector may call it.
    mListeners.push_back(listener);
}

int KeyboardSelector::ValueToNote(float value)
{
    // Truncates to one of 128 steps, then clamps: 0.5 becomes 64, 1.0 would give 128 and is held
    // at 127, and negative values end at 0.
    return std::min(127, std::max(0, static_cast<int>(value * 128.0f)));
}

// ---------------------------------------------------------------- geometry

float KeyboardSelector::KeyAreaHeight() const
{
    // Stays a float, unlike FadingBarHeight, so that callers choose the rounding: with fades, a
    // height of 101 gives the keys 80.8 and the bar 20.
    return (1.0f - mFadingBarFraction) * static_cast<float>(getHeight());
}

int KeyboardSelector::FadingBarHeight() const
{
    return static_cast<int>(mFadingBarFraction * static_cast<float>(getHeight()));
}

// Width of one key slot. With constant spacing all keys share the width, black ones included;
// otherwise only the white ones do, so 520 pixels and 52 white keys give 10. A count of zero
// returns 0 instead of dividing.
float KeyboardSelector::WhiteKeyWidth() const
{
    if (constantSpacedNotes)
        return keyCount > 0 ? static_cast<float>(getWidth()) / static_cast<float>(keyCount) : 0.0f;
    return mWhiteKeyCount > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mWhiteKeyCount) : 0.0f;
}

void KeyboardSelector::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    // Has to come before the marker, which is placed from mKeyBounds.
    ComputeKeyBounds();
    ComputeRootMarkerBounds();
    repaint();
}

// Lays out the white keys side by side, places the black keys over them, and then derives
// mExposedBounds, the part of each white key that its black neighbours leave free. Notes that are
// not displayed keep the empty rectangle from the initial fill. The coordinates start at the top
// of the key area, so code working in component coordinates has to add FadingBarHeight.
void KeyboardSelector::ComputeKeyBounds()
{
    mKeyBounds.fill({});
    mExposedBounds.fill({});
    if (keyCount == 0)
        return;
    const float width = static_cast<float>(getWidth());
    const float area = KeyAreaHeight();
    const int hk = static_cast<int>(std::ceil(area));
    if (constantSpacedNotes)
    {
        for (int i = 0; i < keyCount; ++i)
        {
            // Rounding left edges down and right edges up makes neighbours overlap instead of
            // leaving a gap: 3 keys on a width of 100 get 0 to 34, 33 to 67 and 66 to 100.
            const int x = static_cast<int>(std::floor(static_cast<float>(i) * width / keyCount));
            const int right = static_cast<int>(std::ceil(static_cast<float>(i + 1) * width / keyCount));
            mKeyBounds[static_cast<std::size_t>(firstKey + i)] = {x, 0, right - x, hk};
        }
        mExposedBounds = mKeyBounds;
        return;
    }
    const float w = WhiteKeyWidth();
    float position = 0.0f;
    int previousRight = -1;
    for (int note = firstKey; note <= LastDisplayedKey(); ++note)
    {
        if (!IsWhite(note))
            continue;
        int x = static_cast<int>(std::floor(position));
        const int right = static_cast<int>(std::ceil(position + w - 1.0f));
        // Closes the gap that rounding can leave. With w = 10.5 the second key ends at 20 and the
        // third would start at 21, so the third is pulled back to 20.
        if (previousRight >= 0 && x > previousRight)
            x = previousRight;
        mKeyBounds[static_cast<std::size_t>(note)] = {x, 0, right - x, hk};
        previousRight = right;
        position += w;
    }
    const int bw = static_cast<int>(blackKeyWidth * w);
    const int bh = static_cast<int>(std::ceil(area * blackKeyHeight));
    float centre = KeyboardSelectorFirstBlackOffset(firstKey % 12) * w;
    for (int note = firstKey; note <= LastDisplayedKey(); ++note)
    {
        if (IsWhite(note))
            continue;
        const float left = centre - static_cast<float>(bw) / 2.0f;
        const int x = static_cast<int>(std::floor(left));
        const int right = static_cast<int>(std::ceil(left + static_cast<float>(bw)));
        mKeyBounds[static_cast<std::size_t>(note)] = {x, 0, right - x, bh};
        const int pitch = note % 12;
        // The step is longer after D sharp and A sharp, where two white keys lie next to each
        // other. One octave adds up to 3 * 1.1 + 2 * 1.85 = 7 white keys, so the black keys do not
        // drift: starting from C, the first centre is at 0.95 and the one an octave higher at
        // 7.95.
        centre += (pitch == 3 || pitch == 10) ? 1.85f * w : 1.1f * w;
    }
    mExposedBounds = mKeyBounds;
    for (int note = firstKey; note <= LastDisplayedKey(); ++note)
    {
        if (!IsWhite(note))
            continue;
        juce::Rectangle<int>& exposed = mExposedBounds[static_cast<std::size_t>(note)];
        // A black neighbour takes its overlap and one more pixel off the white key. The range
        // tests keep out notes that are not displayed, whose empty rectangles would pull the edge
        // to 0.
        if (note + 1 <= LastDisplayedKey() && !IsWhite(note + 1))
            exposed.setRight(mKeyBounds[static_cast<std::size_t>(note + 1)].getX() - 1);
        if (note - 1 >= firstKey && !IsWhite(note - 1))
            exposed.setLeft(mKeyBounds[static_cast<std::size_t>(note - 1)].getRight() + 1);
    }
}

void KeyboardSelector::ComputeRootMarkerBounds()
{
    // An empty marker means that no root is bound or that it lies off the keyboard; hit testing
    // and painting both check for it.
    mRootMarker = {};
    if (!IsBound(kRootNote) || !IsDisplayed(mRootNote))
        return;
    const juce::Rectangle<int>& key = mKeyBounds[mRootNote];
    float c = static_cast<float>(key.getX()) + static_cast<float>(key.getWidth()) / 2.0f;
    const float h = KeyAreaHeight();
    float y = 0.0f;
    // With short black keys the marker sits halfway between their lower end and the bottom of the
    // keys: a blackKeyHeight of 0.5 puts it from 0.675 to 0.825 of the key area, centred on 0.75.
    if (blackKeyHeight <= 0.5f)
        y = h * (blackKeyHeight * 0.5f + 0.425f);
    else
    {
        // Longer black keys leave less room below them, so the marker moves up to their middle: a
        // height of 0.6 without a fade bar gives 0.225 to 0.375, centred on 0.3.
        y = h * 0.5f * (mFadingBarFraction - 0.15f + blackKeyHeight);
        if (IsWhite(mRootNote))
        {
            // At this height black neighbours cover part of a white key, so the marker is centred
            // in the gap between the adjacent keys. At the ends of the keyboard the component's
            // edge replaces the absent neighbour.
            const float before =
                mRootNote > firstKey ? static_cast<float>(mKeyBounds[mRootNote - 1u].getRight()) : 0.0f;
            const float after = mRootNote < LastDisplayedKey()
                                    ? static_cast<float>(mKeyBounds[mRootNote + 1u].getX())
                                    : static_cast<float>(getWidth());
            c = (before + after) / 2.0f;
        }
    }
    const float w = WhiteKeyWidth();
    const int x = static_cast<int>(std::floor(c - 0.35f * w));
    const int top = static_cast<int>(std::floor(y));
    const int right = static_cast<int>(std::ceil(c + 0.35f * w));
    const int bottom = static_cast<int>(std::ceil(y + 0.15f * h));
    mRootMarker = {x, top, right - x, bottom - top};
}

// Finds a key from x alone, so a point below a black key still yields the black key. With white
// keys 10 wide from C, C spans 0 to 9 and C sharp 6 to 13: x = 5 gives C, x = 8 gives C sharp, and
// x = 12 has passed C and gives C sharp as well. Points beyond either edge yield the first or last
// key, so a drag may leave the component.
int KeyboardSelector::GetKeyAt(int x) const
{
    for (int note = firstKey; note <= LastDisplayedKey(); ++note)
    {
        const juce::Rectangle<int>& key = mKeyBounds[static_cast<std::size_t>(note)];
        if (key.getRight() < x)
            continue;
        if (IsWhite(note) && note < LastDisplayedKey() &&
            mKeyBounds[static_cast<std::size_t>(note + 1)].getX() < x)
            return note + 1;
        return note;
    }
    return LastDisplayedKey();
}

// ---------------------------------------------------------------- parameters

int KeyboardSelector::RoleNote(Role role, int fallback)
{
    // The zone functions pass the cached note as fallback and the fades pass 0, so the arithmetic
    // also works for roles that are not bound.
    return IsBound(role) ? ValueToNote(GetParamValue(RoleId(role))) : fallback;
}

void KeyboardSelector::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

// Finds the note where the low fade ends and shortens that fade if it would run into the high one.
// With first 40, last 60, low fade 15 and high fade 10, the end 55 lies past 50, so it becomes 50
// and the parameter is written back as 10.
void KeyboardSelector::EvaluateLowFading()
{
    const int f = RoleNote(kFirstNote, mFirstNote);
    const int l = RoleNote(kLastNote, mLastNote);
    const int lf = RoleNote(kLowFading, 0);
    const int hf = RoleNote(kHighFading, 0);
    int end = f + lf;
    if (end > l - hf)
    {
        end = l - hf;
        SetParamValue(RoleId(kLowFading), false, NoteToValue(std::max(0, (l - hf) - f)));
    }
    // A high fade longer than the last note's number makes end negative, so it is clamped before
    // being narrowed to eight bits.
    mLowFadeEnd = static_cast<std::uint8_t>(std::clamp(end, 0, 127));
}

// Mirrors EvaluateLowFading, but here the high fade gives way: with the same four numbers the
// start 50 lies below 55, so it becomes 55 and the high fade is written back as 5.
void KeyboardSelector::EvaluateHighFading()
{
    const int f = RoleNote(kFirstNote, mFirstNote);
    const int l = RoleNote(kLastNote, mLastNote);
    const int lf = RoleNote(kLowFading, 0);
    const int hf = RoleNote(kHighFading, 0);
    int start = l - hf;
    if (start < f + lf)
    {
        start = f + lf;
        SetParamValue(RoleId(kHighFading), false, NoteToValue(std::max(0, l - (f + lf))));
    }
    mHighFadeStart = static_cast<std::uint8_t>(std::clamp(start, 0, 127));
}

void KeyboardSelector::OnParamValueChanged(std::uint32_t paramId)
{
    // Stops a parameter written during its own processing from starting the work again. A nested
    // call for a different id still runs, which is how a change of one zone end updates the other.
    if (static_cast<std::int64_t>(paramId) == mProcessingId)
        return;
    const std::int64_t previous = mProcessingId;
    mProcessingId = paramId;
    GuardGuiCallback("OnParamValueChanged", this,
                     [this, paramId]
                     {
                         if (paramId == kNoParamId)
                             return;
                         if (paramId == RoleId(kFirstNote))
                         {
                             const int f = RoleNote(kFirstNote, mFirstNote);
                             mFirstNote = static_cast<std::uint8_t>(f);
                             // Moving the first note past the last takes the last along, so the
                             // zone shrinks to one note instead of turning over: 40 to 60 with the
                             // first moved to 70 becomes 70 to 70.
                             if (RoleNote(kLastNote, mLastNote) < f)
                                 SetParamValue(RoleId(kLastNote), true, GetParamValue(RoleId(kFirstNote)));
                             // The low fade is evaluated first and so gives way first. With first
                             // 50, last 60 and both fades at 8, the low one drops to 2 and the
                             // high one then fits unchanged.
                             if (IsBound(kLowFading))
                                 EvaluateLowFading();
                             if (IsBound(kHighFading))
                                 EvaluateHighFading();
                         }
                         else if (paramId == RoleId(kLastNote))
                         {
                             const int l = RoleNote(kLastNote, mLastNote);
                             mLastNote = static_cast<std::uint8_t>(l);
                             if (l < RoleNote(kFirstNote, mFirstNote))
                                 SetParamValue(RoleId(kFirstNote), true, GetParamValue(RoleId(kLastNote)));
                             // Reversed order for the last note: the high fade gives way first, on
                             // the side that moved.
                             if (IsBound(kHighFading))
                                 EvaluateHighFading();
                             if (IsBound(kLowFading))
                                 EvaluateLowFading();
                         }
                         else if (paramId == RoleId(kRootNote))
                         {
                             mRootNote = static_cast<std::uint8_t>(RoleNote(kRootNote, 0));
                             ComputeRootMarkerBounds();
                         }
                         else if (paramId == RoleId(kLowFading))
                             EvaluateLowFading();
                         else if (paramId == RoleId(kHighFading))
                             EvaluateHighFading();
                         else if (IsBound(kNotePressed) && paramId >= RoleId(kNotePressed) &&
                                  paramId - RoleId(kNotePressed) < keyCount)
                         {
                             // With base 200 and first key 21, id 239 is note 21 + 39 = 60. The
                             // condition compares with the base before subtracting, because the
                             // unsigned difference would wrap for smaller ids.
                             const int note = firstKey + static_cast<int>(paramId - RoleId(kNotePressed));
                             mPressed.set(static_cast<std::size_t>(note), GetParamValue(paramId) > 0.0f);
                         }
                     });
    // Gives an outer call its own id back, so its guard still holds after a nested call has ended.
    mProcessingId = previous;
    repaint();
    NotifyChanged();
}

void KeyboardSelector::NotifyChanged()
{
    // Walks a copy, so a listener added during a callback cannot invalidate the loop; it is first
    // called at the next change.
    const std::vector<KeybordSelectorListener*> listeners = mListeners;
    for (KeybordSelectorListener* listener : listeners)
        listener->OnKeyboardSelectorChanged(this);
}

void KeyboardSelector::SetActiveZone(int a, int b)
{
    // Only the low eight bits count. A first note above 127 is held at 127 while a last note above
    // 127 becomes 0, so 255 for both gives 127 to 0, which the painters treat as an empty zone
    // because last lies below first.
    a &= 0xFF;
    b &= 0xFF;
    mFirstNote = static_cast<std::uint8_t>(std::min(a, 127));
    mLastNote = static_cast<std::uint8_t>(b >= 128 ? 0 : b);
    // Copied before the writes, because setting the first note can come back through
    // OnParamValueChanged and move mLastNote.
    const int first = mFirstNote;
    const int last = mLastNote;
    if (IsBound(kFirstNote))
        SetParamValue(RoleId(kFirstNote), true, NoteToValue(first));
    if (IsBound(kLastNote))
        SetParamValue(RoleId(kLastNote), true, NoteToValue(last));
    repaint();
}

// ---------------------------------------------------------------- mouse

void KeyboardSelector::EmitZone(int first, int last)
{
    // Outside a drag the pair 127, 0 is sent, which SetActiveZone takes as an empty zone.
    mActiveZoneDragged(first, last);
}

void KeyboardSelector::EmitRoot(int root)
{
    // A root of 255 ends the drag; a connected SetActiveNote slot turns it into an empty zone.
    mRootNoteDragged(root);
}

// Decides what the pointer would edit, trying the root marker, then the fade bar, then the zone.
// Outside the zone the nearer end is taken; inside, seven keys at each end grab that end and the
// middle moves the whole zone. With all 128 keys shown and a zone from 48 to 72, note 50 picks the
// first end, 60 the move and 68 the last end.
int KeyboardSelector::ChooseMode(juce::Point<int> position, int n, bool dragging) const
{
    // Five extra pixels on each side make the small marker easier to hit.
    if (!dragging && IsBound(kRootNote) && !mRootMarker.isEmpty() &&
        mRootMarker.expanded(5).contains(position))
        return kModeRoot;
    if (IsBound(kLowFading) && IsBound(kHighFading) && position.y < FadingBarHeight())
    {
        const int lowEdge = mKeyBounds[mLowFadeEnd].getX();
        const int highEdge = mKeyBounds[mHighFadeStart].getRight();
        // The handle nearer to the pointer wins, and equal distances go to the high fade.
        return std::abs(position.x - lowEdge) < std::abs(position.x - highEdge) ? kModeLowFading
                                                                                : kModeHighFading;
    }
    const int first = mFirstNote;
    const int last = mLastNote;
    if (n < first)
        return kModeFirst;
    if (n > last)
        return kModeLast;
    const int lo = std::max(first, static_cast<int>(firstKey));
    const int hi = std::min(last, static_cast<int>(firstKey) + static_cast<int>(keyCount));
    if (n - lo < 7)
    {
        if (hi - n > 6)
            return kModeFirst;
        // The zone is too short for two grab areas, so it is split into thirds. For 60 to 66 a
        // third is 2: notes 60 to 62 pick the first end, 63 the move, and 64 to 66 the last end.
        if (n - first <= (last - first) / 3)
            return kModeFirst;
        if ((last - first) / 3 < last - n)
            return kModeMove;
        return kModeLast;
    }
    return hi - n > 6 ? kModeMove : kModeLast;
}

// Writes only when the parameter differs from the note's value, so a drag within one key causes no
// repeated writes. The changed flag tells the caller whether to signal and stays false for an
// unbound role.
void KeyboardSelector::WriteNote(Role role, int note, bool& changed)
{
    changed = false;
    if (!IsBound(role))
        return;
    const float value = NoteToValue(note);
    if (GetParamValue(RoleId(role)) != value)
    {
        SetParamValue(RoleId(role), true, value);
        changed = true;
    }
}

// Serves hover, press and drag. While hovering, the mode follows the pointer so that the cursor
// shows what a press would do; a press chooses it anew, and a drag keeps it even when the pointer
// crosses into another area. Listeners are called in all three cases, and buttonDown tells them
// hovering from editing.
void KeyboardSelector::EditRange(const juce::MouseEvent& event, bool press)
{
    if (!mouseInteraction)
        return;
    const juce::Point<int> position = event.getPosition();
    const int n = GetKeyAt(position.x);
    const int previous = mMode;
    const bool known = mMode == kModeFirst || mMode == kModeLast || mMode == kModeRoot ||
                       mMode == kModeLowFading || mMode == kModeHighFading || mMode == kModeMove;
    const bool buttonDown = press || event.mods.isAnyMouseButtonDown();
    if (!buttonDown || press || !known)
        mMode = ChooseMode(position, n, buttonDown && !press);
    switch (mMode)
    {
    case kModeFirst:
    case kModeLowFading:
        setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
        break;
    case kModeLast:
    case kModeHighFading:
        setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor);
        break;
    case kModeRoot:
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        break;
    default:
        setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
        break;
    }
    if (buttonDown)
    {
        bool changed = false;
        switch (mMode)
        {
        case kModeFirst:
        case kModeLast:
            WriteNote(mMode == kModeFirst ? kFirstNote : kLastNote, n, changed);
            // A press signals even when nothing changed, so receivers learn of the zone as soon as
            // the button goes down.
            if (changed || press)
                EmitZone(mFirstNote, mLastNote);
            break;
        case kModeRoot:
            WriteNote(kRootNote, n, changed);
            if (changed || press)
                EmitRoot(mRootNote);
            break;
        case kModeLowFading:
            // Fades are stored as lengths, not as notes: dragging to 50 in a zone that starts at
            // 45 writes 5, and a pointer below the zone writes 0.
            WriteNote(kLowFading, std::max(0, n - mFirstNote), changed);
            break;
        case kModeHighFading:
            WriteNote(kHighFading, std::max(0, mLastNote - n), changed);
            break;
        case kModeMove:
            if (press)
            {
                // The press only remembers its key; the drags that follow measure their distance
                // from it.
                mAnchorNote = n;
                mAnchorValid = true;
            }
            else if (mAnchorValid)
            {
                // Keeps both ends within 0 to 127 without changing the zone's width: 100 to 120
                // dragged up by 10 moves by 7, to 107 to 127.
                const int d = std::clamp(n - mAnchorNote, -static_cast<int>(mFirstNote), 127 - mLastNote);
                if (d != 0)
                {
                    // Both targets are computed before the first write, since a first note moved
                    // past the old last one makes OnParamValueChanged change mLastNote too.
                    const int first = mFirstNote + d;
                    const int last = mLastNote + d;
                    if (IsBound(kFirstNote))
                        SetParamValue(RoleId(kFirstNote), true, NoteToValue(first));
                    EmitZone(mFirstNote, mLastNote);
                    if (IsBound(kLastNote))
                        SetParamValue(RoleId(kLastNote), true, NoteToValue(last));
                    EmitZone(mFirstNote, mLastNote);
                }
                // The anchor follows the pointer even when the step was cut short, so the zone
                // moves back as soon as the drag reverses.
                mAnchorNote = n;
            }
            break;
        default:
            break;
        }
    }
    const std::vector<KeybordSelectorListener*> listeners = mListeners;
    for (KeybordSelectorListener* listener : listeners)
        listener->OnKeyboardSelectorMouse(buttonDown, this);
    const auto fadingMode = [](int mode) { return mode == kModeLowFading || mode == kModeHighFading; };
    // PaintFading lightens the bar in the fade modes, so entering or leaving them needs a repaint.
    if (fadingMode(previous) != fadingMode(mMode))
        repaint();
}

// Holds one key at a time: on a new key it writes 0 to the old parameter before 1 to the new one,
// and on the same key it does nothing, so a drag plays a run of notes. Parameters are addressed by
// distance from the first key.
void KeyboardSelector::PlayKeyAt(int x)
{
    if (!realKeyboard || !IsBound(kNotePressed))
        return;
    const int note = GetKeyAt(x);
    if (note == mPlayedNote)
        return;
    const std::uint32_t base = RoleId(kNotePressed);
    if (mPlayedNote != kNoNote)
        SetParamValue(base + static_cast<std::uint32_t>(mPlayedNote - firstKey), true, 0.0f);
    mPlayedNote = static_cast<std::uint8_t>(note);
    SetParamValue(base + static_cast<std::uint32_t>(note - firstKey), true, 1.0f);
}

void KeyboardSelector::mouseMove(const juce::MouseEvent& event)
{
    GuardGuiCallback("mouseMove", this, [&] { EditRange(event, false); });
    SmartComponent::mouseMove(event);
}

void KeyboardSelector::mouseExit(const juce::MouseEvent& event)
{
    // Leaves the fade modes when the pointer goes away, as the bar would otherwise stay
    // highlighted.
    mMode = kModeMove;
    repaint();
    SmartComponent::mouseExit(event);
}

void KeyboardSelector::mouseDown(const juce::MouseEvent& event)
{
    GuardGuiCallback("mouseDown", this,
                     [&]
                     {
                         // Playing and range editing have separate switches, so one press can do
                         // both; each function returns at once when its own switch is off.
                         PlayKeyAt(event.getPosition().x);
                         EditRange(event, true);
                     });
    SmartComponent::mouseDown(event);
}

void KeyboardSelector::mouseDrag(const juce::MouseEvent& event)
{
    GuardGuiCallback("mouseDrag", this,
                     [&]
                     {
                         PlayKeyAt(event.getPosition().x);
                         EditRange(event, false);
                     });
    SmartComponent::mouseDrag(event);
}

void KeyboardSelector::mouseUp(const juce::MouseEvent&)
{
    GuardGuiCallback("mouseUp", this,
                     [&]
                     {
                         // Releases the held key while mPlayedNote still tells which parameter to
                         // reset. It comes before the mouseInteraction test, so notes also end
                         // when range editing is switched off.
                         if (realKeyboard && mPlayedNote != kNoNote && IsBound(kNotePressed))
                             SetParamValue(RoleId(kNotePressed) +
                                               static_cast<std::uint32_t>(mPlayedNote - firstKey),
                                           true, 0.0f);
                         mPlayedNote = kNoNote;
                         if (!mouseInteraction)
                             return;
                         // Ends the zone signal for the modes that sent it; fade drags emit none.
                         if (mMode == kModeFirst || mMode == kModeLast || mMode == kModeMove)
                             EmitZone(127, 0);
                         if (mMode == kModeMove)
                             mAnchorValid = false;
                         if (mMode == kModeRoot)
                             EmitRoot(255);
                     });
}

void KeyboardSelector::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    // Gives connected receivers an empty zone to start from, once the base class has done its
    // part.
    EmitZone(127, 0);
}

// ---------------------------------------------------------------- painting

void KeyboardSelector::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    if (hideWhenWholeRange && mFirstNote <= firstKey && mLastNote >= firstKey + keyCount)
        return;
    {
        juce::Graphics::ScopedSaveState state(g);
        // Key bounds start at y = 0, so the origin moves below the fade bar. The two rows above
        // are clipped out because the contour of a black key reaches one pixel higher than the
        // key.
        g.setOrigin(0, FadingBarHeight());
        g.excludeClipRegion({0, -2, getWidth(), 2});
        // Black keys go first and take themselves out of the clip region, so the white keys can
        // then be filled as whole rectangles without covering them.
        PaintBlackKeys(g);
        PaintWhiteKeys(g);
    }
    PaintFading(g);
    PaintRootMarker(g);
}

void KeyboardSelector::PaintBlackKeys(juce::Graphics& g)
{
    const bool emptyZone = mLastNote < mFirstNote;
    auto active = [&](int note) { return !emptyZone && note >= mFirstNote && note <= mLastNote; };
    for (int note = firstKey; note <= LastDisplayedKey(); ++note)
    {
        if (IsWhite(note))
            continue;
        const juce::Rectangle<int>& key = mKeyBounds[static_cast<std::size_t>(note)];
        const bool on = active(note);
        const bool pressed = IsPressed(note);
        const juce::Colour black = on ? blackActive : blackInactive;
        const juce::Colour colour = pressed ? (on ? blackPressedActive : blackPressedInactive) : black;
        if (fillBlackNotes)
        {
            g.setColour(colour);
            g.fillRect(key);
        }
        else
        {
            // In this style the outline keeps the plain state colour and a press shows only in the
            // inner area, which is otherwise filled like a white key.
            g.setColour(black);
            g.drawRect(key.toFloat(), 1.0f);
            g.setColour(pressed ? colour : (on ? whiteActive : whiteInactive));
            g.fillRect(key.reduced(1, blackKeyInset));
        }
        g.excludeClipRegion(key.expanded(0, 1));
        if (!blackActiveContour)
            continue;
        // The contour marks the zone's border, so only the notes on either side of each end
        // qualify.
        const bool edge =
            note == mFirstNote - 1 || note == mFirstNote || note == mLastNote || note == mLastNote + 1;
        if (!edge || emptyZone)
            continue;
        const bool outside = note == mFirstNote - 1 || note == mLastNote + 1;
        g.setColour(outside ? whiteInactive : whiteActive);
        const juce::Rectangle<int> frame = key.expanded(1);
        // Only the side facing the border gets a vertical line: in a zone from 61 to 70, key 61
        // gets its left side and key 70 its right.
        const bool skipLeft = note == mFirstNote - 1 || note == mLastNote;
        const bool skipRight = note == mFirstNote || note == mLastNote + 1;
        g.fillRect(frame.getX(), frame.getY(), frame.getWidth(), 1);
        g.fillRect(frame.getX(), frame.getBottom() - 1, frame.getWidth(), 1);
        if (!skipLeft)
            g.fillRect(frame.getX(), frame.getY(), 1, frame.getHeight());
        if (!skipRight)
            g.fillRect(frame.getRight(), frame.getY(), 1, frame.getHeight());
        // One pixel wider than the frame, because the right line is drawn at getRight(), just
        // outside it.
        g.excludeClipRegion(frame.withWidth(frame.getWidth() + 1));
    }
}

void KeyboardSelector::PaintWhiteKeys(juce::Graphics& g)
{
    const bool emptyZone = mLastNote < mFirstNote;
    auto inZone = [&](int note) { return !emptyZone && note >= mFirstNote && note <= mLastNote; };
    const float area = KeyAreaHeight();
    // The zone's white keys, as positions counted from the first key.
    int i0 = -1;
    int i1 = -1;
    int index = 0;
    for (int note = firstKey; note <= LastDisplayedKey(); ++note)
    {
        if (!IsWhite(note))
        {
            // The index counts slots of the width WhiteKeyWidth returns, so black keys count only
            // with constant spacing.
            if (constantSpacedNotes)
                ++index;
            continue;
        }
        if (inZone(note))
        {
            if (i0 < 0)
                i0 = index;
            i1 = index;
        }
        ++index;
    }
    if (i0 >= 0)
    {
        const float s = WhiteKeyWidth();
        // With first key 60, a zone from 62 to 65 covers slots 1 to 3, so a slot width of 10 gives
        // lines from 10 to 40.
        const int x0 = static_cast<int>(std::floor(static_cast<float>(i0) * s));
        const int x1 = static_cast<int>(std::ceil(static_cast<float>(i1 + 1) * s));
        const int bottom = static_cast<int>(std::floor(area - 1.0f));
        g.setColour(blackActive);
        g.fillRect(x0, 0, x1 - x0, 1);
        g.fillRect(x0, bottom, x1 - x0, 1);
        // Protects the active lines from the key fills and from the full-width inactive lines
        // drawn at the end.
        g.excludeClipRegion({x0, 0, x1 - x0, 1});
        g.excludeClipRegion({x0, bottom, x1 - x0, 1});
    }
    int lastWhite = -1;
    for (int note = firstKey; note <= LastDisplayedKey(); ++note)
    {
        if (!IsWhite(note))
            continue;
        const juce::Rectangle<int>& key = mKeyBounds[static_cast<std::size_t>(note)];
        const bool on = inZone(note);
        g.setColour(IsPressed(note) ? (on ? whitePressedActive : whitePressedInactive)
                                    : (on ? whiteActive : whiteInactive));
        g.fillRect(key.getX() + 1, key.getY(), key.getWidth() - 1, key.getHeight());
        // Each key draws the line on its left, so the key after the zone also takes the active
        // colour and closes the zone's right edge.
        juce::Colour line = (on || (lastWhite >= 0 && inZone(lastWhite))) ? blackActive : blackInactive;
        if (cBorder.getARGB() != 0 && note % 12 == 0)
            line = cBorder;
        g.setColour(line);
        g.fillRect(key.getX(), key.getY(), 1, key.getHeight());
        lastWhite = note;
    }
    if (lastWhite >= 0)
    {
        // No white key follows to draw the closing line, so the last one gets it on its right.
        const juce::Rectangle<int>& key = mKeyBounds[static_cast<std::size_t>(lastWhite)];
        g.setColour(inZone(lastWhite) ? blackActive : blackInactive);
        g.fillRect(key.getRight() - 1, key.getY(), 1, key.getHeight());
    }
    g.setColour(blackInactive);
    g.fillRect(0, 0, getWidth(), 1);
    g.fillRect(0, static_cast<int>(std::floor(area - 1.0f)), getWidth(), 1);
}

void KeyboardSelector::PaintFading(juce::Graphics& g)
{
    // Notes beyond the shown keys take the edge of the nearest shown key, so
    // a zone reaching past the keyboard still shows its ramps and bar.
    if (!IsBound(kLowFading))
        return;
    // Works in component coordinates. The bar runs along the top between the inner ends of the
    // fades; below it, each ramp is a triangle with its full height at the zone's outer end and
    // none at the inner end.
    const float b = static_cast<float>(FadingBarHeight());
    const float bottom = static_cast<float>(getHeight());
    auto leftEdge = [&](int note)
    {
        const int clamped = std::clamp(note, static_cast<int>(firstKey), LastDisplayedKey());
        const juce::Rectangle<int>& key = mKeyBounds[static_cast<std::size_t>(clamped)];
        if (!IsWhite(clamped))
            return static_cast<float>(key.getX() - 1);
        if (clamped > firstKey && !IsWhite(clamped - 1))
            return static_cast<float>(mKeyBounds[static_cast<std::size_t>(clamped - 1)].getRight());
        return static_cast<float>(key.getX());
    };
    auto rightEdge = [&](int note)
    {
        const int clamped = std::clamp(note, static_cast<int>(firstKey), LastDisplayedKey());
        const juce::Rectangle<int>& key = mKeyBounds[static_cast<std::size_t>(clamped)];
        if (IsWhite(clamped) && clamped < LastDisplayedKey() && !IsWhite(clamped + 1))
            return static_cast<float>(mKeyBounds[static_cast<std::size_t>(clamped + 1)].getX());
        return static_cast<float>(key.getRight());
    };
    const float x0 = leftEdge(mFirstNote);
    const float x1 = leftEdge(mLowFadeEnd);
    const float x2 = rightEdge(mHighFadeStart);
    const float x3 = rightEdge(mLastNote);
    g.setColour(fading);
    // Equal notes mean a fade of length 0, which gets no ramp.
    if (mLowFadeEnd != mFirstNote)
    {
        juce::Path ramp;
        ramp.addTriangle(x0, b, x1, b, x0, bottom);
        g.fillPath(ramp);
    }
    if (mHighFadeStart != mLastNote)
    {
        juce::Path ramp;
        ramp.addTriangle(x2, b, x3, b, x3, bottom);
        g.fillPath(ramp);
    }
    juce::Colour bar = fadingBar;
    if (mMode == kModeLowFading || mMode == kModeHighFading)
        bar = bar.interpolatedWith(juce::Colours::white, 0.2f);
    g.setColour(bar);
    g.fillRect(juce::Rectangle<float>(x1, 0.0f, x2 - x1, b - 1.0f));
}

void KeyboardSelector::PaintRootMarker(juce::Graphics& g)
{
    if (!IsBound(kRootNote) || !IsDisplayed(mRootNote) || mRootMarker.isEmpty())
        return;
    const bool emptyZone = mLastNote < mFirstNote;
    auto inZone = [&](int note) { return !emptyZone && note >= mFirstNote && note <= mLastNote; };
    // The marker over each of the root key and its neighbours takes the
    // colour of that key's state; black keys of the other state are left out.
    for (const bool zone : {true, false})
    {
        // Each pass needs a clip region of its own, because black keys cut out of one pass are
        // filled in the other.
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(mRootMarker);
        for (int note = mRootNote - 1; note <= mRootNote + 1; ++note)
        {
            if (!IsDisplayed(note))
                continue;
            const juce::Rectangle<int> key =
                mKeyBounds[static_cast<std::size_t>(note)].translated(0, FadingBarHeight());
            // White rectangles continue beneath their black neighbours, so a black key in the
            // other state has to be cut out or the white fill would cover it. With root and zone
            // both at 60, the first pass leaves out 61 and the second fills it as inactive.
            if (inZone(note) != zone && !IsWhite(note))
                g.excludeClipRegion(key);
        }
        g.setColour(zone ? rootActive : rootInactive);
        for (int note = mRootNote - 1; note <= mRootNote + 1; ++note)
            if (IsDisplayed(note) && inZone(note) == zone)
                g.fillRect(mKeyBounds[static_cast<std::size_t>(note)]
                               .translated(0, FadingBarHeight())
                               .getIntersection(mRootMarker));
    }
    g.excludeClipRegion(mRootMarker);
}

// ---------------------------------------------------------------- signals and slots

bool KeyboardSelector::RegisterSignalImpl(const std::string& name)
{
    // The two signals carry the same arguments as the SetActiveZone and SetActiveNote slots, so
    // one selector's drag can drive another's zone.
    if (name == "ActiveZoneDragged")
        return RegisterSignal(name, DeclarativeUI::e_void_int_int, &mActiveZoneDragged);
    if (name == "RootNoteDragged")
        return RegisterSignal(name, DeclarativeUI::e_void_int, &mRootNoteDragged);
    return SmartComponent::RegisterSignalImpl(name);
}

bool KeyboardSelector::RegisterSlotImpl(const std::string& name)
{
    const std::string self = getName().toStdString();
    auto colourSlot = [&](std::function<void(juce::Colour)> apply)
    {
        // The slot is called after this function has returned, so it holds its own copy of apply.
        return RegisterSlot<void(const std::string&)>(name, DeclarativeUI::e_void_string,
                                                      [this, apply](const std::string& text)
                                                      {
                                                          apply(juce::Colour(ParseHexColourOrUnset(text)));
                                                          repaint();
                                                      });
    };
    if (name == "SetActiveZone")
        return RegisterSlot<void(int, int)>(
            name, DeclarativeUI::e_void_int_int,
            [this](int a, int b) { GuardGuiCallback("SetActiveZone", this, [&] { SetActiveZone(a, b); }); });
    // A single note is a zone with equal ends, so 60 shows 60 to 60.
    if (name == "SetActiveNote")
        return RegisterSlot<void(int)>(
            name, DeclarativeUI::e_void_int,
            [this](int a) { GuardGuiCallback("SetActiveNote", this, [&] { SetActiveZone(a, a); }); });
    if (name == "SetBlackActiveColor")
        return colourSlot([this](juce::Colour c) { blackActive = c; });
    if (name == "SetWhiteActiveColor")
        return colourSlot([this](juce::Colour c) { whiteActive = c; });
    // Sets all four pressed colours at once, after which a pressed key looks the same inside and
    // outside the zone.
    if (name == "SetAllPressedColor")
        return colourSlot(
            [this](juce::Colour c)
            { whitePressedActive = whitePressedInactive = blackPressedActive = blackPressedInactive = c; });
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
