#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class KeyboardSelector;

class KeybordSelectorListener
{
public:
    virtual void OnKeyboardSelectorMouse(bool buttonDown, KeyboardSelector* selector) = 0;
    virtual void OnKeyboardSelectorChanged(KeyboardSelector* selector) = 0;

protected:
    ~KeybordSelectorListener() = default;
};

// The look and the range of a keyboard selector, read from its element.
struct KeyboardSelectorAttributes
{
    std::uint8_t keyCount = 0;
    std::uint8_t firstKey = 0;
    float blackKeyHeight = 0.5f;
    float blackKeyWidth = 0.7f;
    int blackKeyInset = 1;
    bool fillBlackNotes = true;
    bool blackActiveContour = true;
    juce::Colour whiteInactive;
    juce::Colour whiteActive;
    juce::Colour blackInactive;
    juce::Colour blackActive;
    juce::Colour whitePressedActive;
    juce::Colour whitePressedInactive;
    juce::Colour blackPressedActive;
    juce::Colour blackPressedInactive;
    juce::Colour rootInactive;
    juce::Colour rootActive;
    juce::Colour cBorder{0u};
    juce::Colour fading{0x00FFFFFFu};
    juce::Colour fadingBar{0x00FFFFFFu};
    bool realKeyboard = false;
    bool hideWhenWholeRange = false;
    bool mouseInteraction = true;
    bool constantSpacedNotes = false;
};

// Reads the attributes on the element, then on its predefined style; throws
// Velkaro::CException naming the element for a missing or out-of-range one
// and for a keyboard that does not start and end on white keys.
KeyboardSelectorAttributes GetKeyboardSelectorAttributes(const rapidxml::xml_node<char>* node,
                                                         const std::string& name,
                                                         DeclarativeUI::SShared& shared);

// "keyboardselector": a piano keyboard of up to 128 keys showing a note
// range bound to parameters: first and last note (the active zone), an
// optional root marker, optional fade-in and fade-out ramps under a bar at
// the top and, for a real keyboard, one pressed-state parameter per key.
// Dragging an edge, the root, a ramp or the middle of the zone writes the
// parameters; a parameter change redraws. GUI message thread only.
class KeyboardSelector : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::IViewControlledWithParamList,
                         public KeyboardSelectorAttributes
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/KeyboardSelector";

    enum Role : std::size_t
    {
        kFirstNote,
        kLastNote,
        kRootNote,
        kLowFading,
        kHighFading,
        kNotePressed,
        kRoleCount
    };

    enum Mode : int
    {
        kModeFirst = 0,
        kModeLast = 1,
        kModeRoot = 2,
        kModeLowFading = 3,
        kModeHighFading = 4,
        kModeMove = 7
    };

    static constexpr std::uint8_t kNoNote = 255;

    KeyboardSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& boundNames,
                     const KeyboardSelectorAttributes& attributes);
    ~KeyboardSelector() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    static bool IsWhite(int note) { return ((0xAB5 >> (((note % 12) + 12) % 12)) & 1) != 0; }
    // A normalised value as a note, and back.
    static int ValueToNote(float value);
    static float NoteToValue(int note) { return static_cast<float>(note) * (1.0f / 127.0f); }

    void OnParameterChanged(std::uint32_t paramId) override;
    virtual void OnParamValueChanged(std::uint32_t paramId);
    virtual void ComputeKeyBounds();
    virtual void ComputeRootMarkerBounds();
    virtual void PaintWhiteKeys(juce::Graphics& g);
    virtual void PaintBlackKeys(juce::Graphics& g);
    virtual void PaintRootMarker(juce::Graphics& g);
    virtual void PaintFading(juce::Graphics& g);

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void Paint(juce::Graphics& g) override;
    void UpdateChildBounds() override;

    void AddListener(KeybordSelectorListener* listener);
    int GetFirstNote() const noexcept { return mFirstNote; }
    int GetLastNote() const noexcept { return mLastNote; }
    int GetRootNote() const noexcept { return mRootNote; }
    int GetLowFadeEnd() const noexcept { return mLowFadeEnd; }
    int GetHighFadeStart() const noexcept { return mHighFadeStart; }
    int GetMode() const noexcept { return mMode; }
    int GetPlayedNote() const noexcept { return mPlayedNote; }
    bool IsPressed(int note) const
    {
        return note >= 0 && note < 128 && mPressed.test(static_cast<std::size_t>(note));
    }
    float GetFadingBarFraction() const noexcept { return mFadingBarFraction; }
    const std::array<juce::Rectangle<int>, 128>& GetKeyBounds() const noexcept { return mKeyBounds; }
    const std::array<juce::Rectangle<int>, 128>& GetExposedKeyBounds() const noexcept
    {
        return mExposedBounds;
    }
    const juce::Rectangle<int>& GetRootMarkerBounds() const noexcept { return mRootMarker; }
    // The displayed key under x (y plays no part).
    int GetKeyAt(int x) const;

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    int LastDisplayedKey() const { return static_cast<int>(firstKey) + static_cast<int>(keyCount) - 1; }
    bool IsDisplayed(int note) const { return note >= firstKey && note <= LastDisplayedKey(); }
    float KeyAreaHeight() const;
    int FadingBarHeight() const;
    float WhiteKeyWidth() const;

private:
    std::uint32_t RoleId(Role role) const { return GetParamIdAt(role); }
    bool IsBound(Role role) const { return RoleId(role) != kNoParamId; }
    int RoleNote(Role role, int fallback);
    void EvaluateLowFading();
    void EvaluateHighFading();
    void SetActiveZone(int a, int b);
    void WriteNote(Role role, int note, bool& changed);
    int ChooseMode(juce::Point<int> position, int note, bool dragging) const;
    void EditRange(const juce::MouseEvent& event, bool press);
    void PlayKeyAt(int x);
    void NotifyChanged();
    void EmitZone(int first, int last);
    void EmitRoot(int root);

    std::uint8_t mFirstNote = 0;
    std::uint8_t mLastNote = 127;
    std::uint8_t mLowFadeEnd = 0;
    std::uint8_t mHighFadeStart = 127;
    std::uint8_t mRootNote = kNoNote;
    std::uint8_t mWhiteKeyCount = 0;
    float mFadingBarFraction = 0.0f;
    std::bitset<128> mPressed;
    std::uint8_t mPlayedNote = kNoNote;
    int mMode = kModeMove;
    bool mAnchorValid = false;
    int mAnchorNote = 0;
    std::array<juce::Rectangle<int>, 128> mKeyBounds;
    std::array<juce::Rectangle<int>, 128> mExposedBounds;
    juce::Rectangle<int> mRootMarker;
    std::int64_t mProcessingId = -1;
    std::vector<KeybordSelectorListener*> mListeners;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mActiveZoneDragged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mRootNoteDragged;
};

} // namespace Velkaro::JuceVelkaroLib
