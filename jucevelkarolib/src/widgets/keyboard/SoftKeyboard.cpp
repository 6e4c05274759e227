/*
 * Draws a keyboard and turns mouse positions into parameter writes. Two index spaces run through
 * it: a displayed index counts the keys on screen from 0 and selects entries of mSpans and
 * mPressed, while a key index adds mStartOffset and selects the parameter. LayoutKeys fills
 * mSpans, which KeyAt and Paint both read. The mouse handlers leave mPressed alone: they write
 * parameters through WriteKey, and OnParameterChanged turns the new values into pressed pictures.
 * mPresses records what the mouse holds, and ReleaseAllKeys empties it.
 */
#include "jucevelkarolib/src/widgets/keyboard/SoftKeyboard.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// The first column is the attribute Create reads, the second the image name that GetKeyImage and
// LayoutKeys ask for.
constexpr const char* kSoftKeyImages[4][2] = {{"white-pressed", "WhitePressed"},
                                              {"white-released", "WhiteReleased"},
                                              {"black-pressed", "BlackPressed"},
                                              {"black-released", "BlackReleased"}};

int SoftKeyPitchClass(int note)
{
    // The % operator keeps the sign of its left side, so negative notes need the second step: -1 %
    // 12 is -1, plus 12 is 11, and 11 % 12 stays 11.
    return ((note % 12) + 12) % 12;
}

} // namespace

SoftKeyboard::SoftKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           std::uint32_t firstParamId, const Layout& layout)
    : SmartComponent(name), IViewControlled(
                                generator,
                                [&]
                                {
                                    // This runs before any member exists, so it builds its own
                                    // list instead of using mParamIds. The base gets at least one
                                    // id even when nbKeysHandled is 0 or less; mParamIds then
                                    // stays empty and no key is playable.
                                    std::vector<std::uint32_t> ids;
                                    for (int i = 0; i < std::max(1, layout.nbKeysHandled); ++i)
                                        ids.push_back(firstParamId + static_cast<std::uint32_t>(i));
                                    return ids;
                                }(),
                                this),
      mNbKeys(std::max(1, layout.nbKeys)), mFirstNote(layout.firstNote),
      mFirstActiveNote(std::max(layout.firstActiveNote, layout.firstNote)), mStartOffset(layout.startOffset),
      mWhiteMargin(layout.whiteMargin)
{
    for (int i = 0; i < std::max(0, layout.nbKeysHandled); ++i)
        mParamIds.push_back(firstParamId + static_cast<std::uint32_t>(i));
    for (int i = 0; i < mNbKeys; ++i)
        if (!IsBlackNote(mFirstNote + i))
            ++mWhiteCount;
    // Both lists hold one entry per displayed key and keep that size, so any i below mNbKeys is a
    // valid index.
    mPressed.assign(static_cast<std::size_t>(mNbKeys), false);
    mSpans.assign(static_cast<std::size_t>(mNbKeys), {0, 0});
    RegisterSlot<void(int)>("SetStartNoteOffset", DeclarativeUI::e_void_int,
                            [this](int offset)
                            {
                                DeclarativeUI::GuardGuiCallback("SetStartNoteOffset", getName().toStdString(),
                                                                [&] { SetStartNoteOffset(offset); });
                            });
}

SoftKeyboard::~SoftKeyboard()
{
    // In the destructor body mParamIds and the controller base still exist, so the last zeros can
    // be written.
    ReleaseAllKeys();
}

std::unique_ptr<SmartComponent> SoftKeyboard::Create(const Node* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for soft-keyboard " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // Keys play through parameters: a keyboard without one has nothing to play.
    if (parameters.currentParamId == -1 && parameters.paramIds.empty())
        UIBuilderUtils::CheckRequiredAttribute(nullptr, kSource, __LINE__, "param", name);
    const std::uint32_t first = parameters.currentParamId != -1
                                    ? static_cast<std::uint32_t>(parameters.currentParamId)
                                    : parameters.paramIds.front();
    // The attribute is dereferenced right after the check, so this relies on
    // CheckRequiredAttribute not returning for a missing one. std::stoi throws on text that does
    // not start with a number and ignores what follows one.
    auto integer = [&](const char* attribute)
    {
        const auto* found = node->first_attribute(attribute);
        UIBuilderUtils::CheckRequiredAttribute(found, kSource, 349, attribute, name);
        return std::stoi(xml_tools::ValueOf(*found));
    };
    Layout layout;
    layout.nbKeys = integer("nb-keys");
    if (layout.nbKeys < 1)
        ThrowCException(name + ": nb-keys must be at least 1", {kSource});
    layout.nbKeysHandled = static_cast<int>(UIBuilderUtils::GetAttributeDouble(
        "nb-keys-handled", node, nullptr, shared.mNumericConstants, layout.nbKeys, 1e6));
    layout.firstNote = integer("first-midi-note");
    layout.firstActiveNote = layout.firstNote;
    if (const auto* active = node->first_attribute("first-active-midi-note"))
        layout.firstActiveNote = std::max(std::stoi(xml_tools::ValueOf(*active)), layout.firstNote);
    layout.startOffset = static_cast<int>(UIBuilderUtils::GetAttributeDouble(
        "start-note-offset", node, nullptr, shared.mNumericConstants, 0.0, 1e6));
    layout.whiteMargin = integer("white-margin");
    std::vector<std::string> paths;
    // All four images are looked up before the component is built, so a missing one throws with
    // nothing half made. AddImage later gets the path with its constants replaced, not the file
    // name found in resolved.
    for (const auto& image : kSoftKeyImages)
    {
        const auto* found = node->first_attribute(image[0]);
        UIBuilderUtils::CheckRequiredAttribute(found, kSource, 338, image[0], name);
        const std::string path =
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*found), shared.mTextConstants);
        std::string resolved;
        if (!CSingleton<VelkaroImageManager>::GetInstance()->FindImageFile(path, resolved, false, false))
            ThrowCException("Can't find image " + path + " for soft-keyboard " + name, {kSource, 342});
        paths.push_back(path);
    }
    auto keyboard = std::make_unique<SoftKeyboard>(name, shared.mGenerator, first, layout);
    for (std::size_t i = 0; i < paths.size(); ++i)
        keyboard->AddImage(kSoftKeyImages[i][1], paths[i], true);
    return keyboard;
}

bool SoftKeyboard::IsBlackNote(int note)
{
    switch (SoftKeyPitchClass(note))
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

// Maps the height of a press to 1..127, higher toward the bottom edge. A black key is measured
// against its own shorter length unless keepRatio is set: y = 30 on a black key 60 high gives
// 63.5, cut to 63, while on a white key 100 high it gives 38.
int SoftKeyboard::ComputeVelocity(bool isBlack, bool keepRatio, int y, int height)
{
    const int divisor = isBlack && !keepRatio ? mBlackHeight : height;
    const float ratio = divisor > 0 ? static_cast<float>(y) / static_cast<float>(divisor) : 1.0f;
    // The lower limit keeps a press on the top pixel at velocity 1; OnParameterChanged would read
    // a 0 as a release.
    return static_cast<int>(std::clamp(ratio, 1.0f / 127.0f, 1.0f) * 127.0f);
}

bool SoftKeyboard::IsPressed(int displayed) const
{
    return displayed >= 0 && displayed < mNbKeys && mPressed[static_cast<std::size_t>(displayed)];
}

const char* SoftKeyboard::GetKeyImage(int displayed) const
{
    const bool pressed = IsPressed(displayed);
    if (IsBlackNote(mFirstNote + displayed))
        return pressed ? "BlackPressed" : "BlackReleased";
    return pressed ? "WhitePressed" : "WhiteReleased";
}

// ---------------------------------------------------------------- layout

void SoftKeyboard::UpdateAfterChildrenLoading()
{
    // The width at load is the reference for the white margin: a margin of 2 at 512 pixels becomes
    // 4 at 1024.
    mMarginScale = getWidth() > 0 ? 1.0f / static_cast<float>(getWidth()) : 1.0f;
    LayoutKeys();
}

void SoftKeyboard::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    LayoutKeys();
}

void SoftKeyboard::LayoutKeys()
{
    // White keys share the width evenly. A black key has no slot of its own and is placed when the
    // white key to its right is reached.
    const int w = getWidth();
    const int h = getHeight();
    int wiW = 0;
    int wiH = 0;
    int biW = 0;
    int biH = 0;
    GetImageInfo("WhiteReleased", wiW, wiH);
    GetImageInfo("BlackReleased", biW, biH);
    // The proportions of the two bitmaps set how far down the black keys reach: 120 against 200 in
    // a component 100 high gives 60.
    mBlackHeight =
        wiH > 0 ? static_cast<int>(static_cast<float>(h) * static_cast<float>(biH) / static_cast<float>(wiH))
                : 0;
    if (mWhiteCount == 0 || w <= 0)
        return;
    const float pitch = static_cast<float>(w) / static_cast<float>(mWhiteCount);
    const int margin =
        static_cast<int>(static_cast<float>(mWhiteMargin) * mMarginScale * static_cast<float>(w));
    const int blackWidth =
        wiW > 0 ? static_cast<int>(static_cast<float>(biW) * pitch / static_cast<float>(wiW)) : 0;
    int white = 0;
    for (int i = 0; i < mNbKeys; ++i)
    {
        const int note = mFirstNote + i;
        if (IsBlackNote(note))
            continue;
        // Each edge is computed from the white count, not by adding up cut widths, so the rounding
        // does not build up: a pitch of 33.3 gives left edges 0, 33, 66 and 99.
        const int left = static_cast<int>(static_cast<float>(white) * pitch);
        ++white;
        const int right = std::min(static_cast<int>(static_cast<float>(white) * pitch) - margin, w);
        mSpans[static_cast<std::size_t>(i)] = {left, right};
        const int pc = SoftKeyPitchClass(note);
        // These are the white notes with a black one just below them: D, E, G, A and B. At i = 0
        // that black key lies outside the keyboard.
        if (i > 0 && (pc == 2 || pc == 4 || pc == 7 || pc == 9 || pc == 11))
        {
            // The fraction is the share of the black key that lies left of the white key's edge.
            // With a black width of 24 and D starting at 40, 0.6 gives 14, so C sharp spans 26 to
            // 50.
            const float f = (pc == 2 || pc == 7) ? 0.6f : (pc == 4 || pc == 11) ? 0.4f : 0.5f;
            const int blackLeft = left - static_cast<int>(f * static_cast<float>(blackWidth));
            mSpans[static_cast<std::size_t>(i - 1)] = {blackLeft, blackLeft + blackWidth};
        }
    }
}

// ---------------------------------------------------------------- keys

int SoftKeyboard::KeyAt(int x, int y) const
{
    if (x < 0 || y < 0 || x > getWidth() || y > getHeight())
        return -1;
    // Black keys are tested first because they lie over the white ones; below mBlackHeight the
    // same x falls through to the white key. Both ends of a span count as inside, so on a pixel
    // shared by two white keys the lower one wins.
    for (int i = 0; i < mNbKeys; ++i)
        if (IsBlackNote(mFirstNote + i) && y <= mBlackHeight &&
            mSpans[static_cast<std::size_t>(i)].first <= x && x <= mSpans[static_cast<std::size_t>(i)].second)
            return mStartOffset + i;
    for (int i = 0; i < mNbKeys; ++i)
        if (!IsBlackNote(mFirstNote + i) && mSpans[static_cast<std::size_t>(i)].first <= x &&
            x <= mSpans[static_cast<std::size_t>(i)].second)
            return mStartOffset + i;
    return -1;
}

bool SoftKeyboard::IsPlayable(int k) const
{
    if (k < 0 || k >= static_cast<int>(mParamIds.size()))
        return false;
    // If the first displayed note is active, so are those to its right. Otherwise the key's own
    // note decides: with first note 36, offset 0 and first active note 48, key 11 is silent and
    // key 12 plays.
    return mFirstActiveNote <= mFirstNote + mStartOffset || mFirstNote + k >= mFirstActiveNote;
}

void SoftKeyboard::WriteKey(int keyIndex, float value)
{
    if (keyIndex < 0 || keyIndex >= static_cast<int>(mParamIds.size()))
        return;
    const std::uint32_t id = mParamIds[static_cast<std::size_t>(keyIndex)];
    // Each note is one gesture, so the host sees it as an edit.
    DeclarativeUI::IParameterController* controller = GetParameterController(id);
    controller->BeginEdit();
    // A failed write must still close the gesture opened above, so EndEdit runs before the
    // exception goes on to the caller.
    try
    {
        SetParamValue(id, true, value);
    }
    catch (...)
    {
        controller->EndEdit();
        throw;
    }
    controller->EndEdit();
}

void SoftKeyboard::ReleaseAllKeys()
{
    // The presses are taken out before anything is written, so a call that comes back in through a
    // write finds an empty map. The clear is needed because the standard does not promise that a
    // moved-from map is empty.
    const std::map<int, int> presses = std::move(mPresses);
    mPresses.clear();
    // A press at -1 has already had its 0 written by mouseDrag.
    for (const auto& press : presses)
        if (press.second != -1)
        {
            DeclarativeUI::GuardGuiCallback("ReleaseAllKeys", getName().toStdString(),
                                            [&] { WriteKey(press.second, 0.0f); });
        }
}

void SoftKeyboard::SetStartNoteOffset(int offset)
{
    // The keys held were found under the old offset: release them first.
    ReleaseAllKeys();
    mStartOffset = offset;
    repaint();
}

void SoftKeyboard::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (!isVisible())
        ReleaseAllKeys();
}

void SoftKeyboard::OnParameterChanged(std::uint32_t paramId)
{
    // The ids run on from the first, so a subtraction gives the key index. The lower bound is
    // tested before it because the ids are unsigned and a smaller one would wrap to a huge number.
    if (mParamIds.empty() || paramId < mParamIds.front() || paramId - mParamIds.front() >= mParamIds.size())
        return;
    // With first id 100 and offset 12, id 115 is key 15 and changes displayed key 3.
    const int d = static_cast<int>(paramId - mParamIds.front()) - mStartOffset;
    if (d < 0 || d >= mNbKeys)
        return;
    DeclarativeUI::GuardGuiCallback(
        "OnParamValueChanged", getName().toStdString(),
        [&]
        {
            const float v = GetParameterController(paramId)->GetValue();
            // std::clamp would let NaN through, so a value that is not finite becomes 0 first and
            // counts as released.
            const bool pressed = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) > 0.0f;
            if (mPressed[static_cast<std::size_t>(d)] == pressed)
                return;
            mPressed[static_cast<std::size_t>(d)] = pressed;
            const auto& span = mSpans[static_cast<std::size_t>(d)];
            repaint(span.first, 0, std::max(1, span.second - span.first + 1), getHeight());
        });
}

void SoftKeyboard::mouseDown(const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback("mouseDown", getName().toStdString(),
                                    [&]
                                    {
                                        const juce::Point<int> at = event.getMouseDownPosition();
                                        const int k = KeyAt(at.x, at.y);
                                        if (k < 0 || !IsPlayable(k))
                                            return;
                                        const int velocity = ComputeVelocity(IsBlackNote(mFirstNote + k),
                                                                             false, at.y, getHeight());
                                        // The press is recorded before the write, so
                                        // ReleaseAllKeys still sends the 0 if the write fails
                                        // partway.
                                        mPresses[k] = k;
                                        WriteKey(k, static_cast<float>(velocity) / 127.0f);
                                    });
}

void SoftKeyboard::mouseUp(const juce::MouseEvent&)
{
    // One pointer holds at most the keys of its own press: all of them go.
    ReleaseAllKeys();
}

void SoftKeyboard::mouseDrag(const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback(
        "mouseDrag", getName().toStdString(),
        [&]
        {
            // The key being left gets its 0 before the next one sounds. A drag from key 3 to key 4
            // writes 0 to 3, sets the entry to -1, then stores 4 and writes its velocity.
            const juce::Point<int> now = event.getPosition();
            const int c = KeyAt(now.x, now.y);
            const juce::Point<int> down = event.getMouseDownPosition();
            const int d = KeyAt(down.x, down.y);
            auto press = mPresses.find(d);
            if (press == mPresses.end())
            {
                // The offset may have moved under the press: follow the one press.
                if (mPresses.size() != 1)
                    return;
                press = mPresses.begin();
            }
            const int s = press->second;
            if (s != c && s != -1)
            {
                WriteKey(s, 0.0f);
                press->second = -1;
            }
            // If c is still the sounding key, the pointer has only moved within it, and the key is
            // not struck again. Off the keys the entry stays at -1, so the drag can sound a key
            // when it returns.
            if (c < 0 || c == press->second || !IsPlayable(c))
                return;
            const float ratio = std::clamp(
                getHeight() > 0 ? static_cast<float>(now.y) / static_cast<float>(getHeight()) : 1.0f,
                1.0f / 127.0f, 1.0f);
            press->second = c;
            WriteKey(c, static_cast<float>(static_cast<int>(ratio * 127.0f)) / 127.0f);
        });
}

// ---------------------------------------------------------------- paint

void SoftKeyboard::Paint(juce::Graphics& g)
{
    VDrawable::Paint(g);
    const int h = getHeight();
    const bool veiled = mFirstActiveNote > mFirstNote + mStartOffset;
    // Key i's picture over its span, from the top down to height.
    const auto drawKey = [&](int i, int height)
    {
        const auto& span = mSpans[static_cast<std::size_t>(i)];
        const auto image = GetImage(GetKeyImage(i));
        if (image != nullptr && image->isValid())
            g.drawImage(*image, juce::Rectangle<float>(static_cast<float>(span.first), 0.0f,
                                                       static_cast<float>(span.second - span.first),
                                                       static_cast<float>(height)));
    };
    // White keys are drawn first, then the veil, then the black keys, which overlap their white
    // neighbours. veilRight ends at the last white key to cover: first note 36, offset 0 and first
    // active note 41 put it at the right edge of note 40.
    int veilRight = -1;
    for (int i = 0; i < mNbKeys; ++i)
    {
        if (IsBlackNote(mFirstNote + i))
            continue;
        drawKey(i, h);
        if (veiled &&
            (mFirstNote + mStartOffset + i < mFirstActiveNote || i >= static_cast<int>(mParamIds.size())))
            veilRight = mSpans[static_cast<std::size_t>(i)].second;
    }
    // front() needs at least one span, which the constructor ensures by raising mNbKeys to 1.
    const int left = mSpans.front().first;
    if (veiled && veilRight > left)
    {
        juce::Graphics::ScopedSaveState saved(g);
        g.setColour(juce::Colour(0x7F000000u));
        g.fillRect(left, 0, veilRight - left, h);
    }
    for (int i = 0; i < mNbKeys; ++i)
    {
        if (!IsBlackNote(mFirstNote + i))
            continue;
        drawKey(i, mBlackHeight);
    }
}

} // namespace Velkaro::JuceVelkaroLib
