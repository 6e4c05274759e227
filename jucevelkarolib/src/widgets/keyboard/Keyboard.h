#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/keyboard/IKeyboard.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
}

class KeyboardKey;

// A piano keyboard drawn from a folder of key bitmaps, one up and one down
// picture per note, whose file names carry the note and the x position
// ("key_up_60_bounds_0_10.png"). Every note is a key bound to a parameter of
// its own (the first parameter for the lowest note, then one more per
// note): a press writes velocity / 127, the release 0, each in one edit
// gesture; a drag plays from key to key. Each press remembers the key it
// started on, and hiding or destroying the keyboard releases every key still
// sounding, so no note stays on.
class Keyboard : public DeclarativeUI::SmartComponent,
                 public DeclarativeUI::ISmartComponentListener,
                 public IKeyboard
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/Keyboard";
    static constexpr std::uint32_t kNoNote = 0xFFFFFFFFu;

    struct KeyInfo
    {
        std::string downPath;
        int downX = -1;
        std::string upPath;
        int upX = -1;
        KeyboardKey* key = nullptr;
        int pressedX = 0;
        int releasedX = 0;
        int pressedWidth = 0;
        int pressedHeight = 0;
        int releasedWidth = 0;
        int releasedHeight = 0;
    };

    struct Settings
    {
        std::int32_t firstParamId = -1;
        std::uint32_t midiFirst = 0;
        bool transparency = false;
        bool adjustSpacing = false;
        int minimalSpacing = 0;
        float scaleKeysPosX = 1.0f;
    };

    Keyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             const Settings& settings);
    ~Keyboard() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    static bool IsBlackNote(std::uint32_t note);
    // Reads the key bitmaps of folder for notes midiFirst .. midiFirst +
    // nbKeys - 1; throws on a malformed name or a count that does not match.
    void ScanKeyFolder(const std::string& folder, int nbKeys);

    virtual void OnKeyClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event);
    virtual void OnKeyReleased(DeclarativeUI::SmartComponent* component);
    virtual void OnKeyDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event);
    virtual void OnKeyStateChanged(DeclarativeUI::SmartComponent* component);
    int ComputeVelocity(bool isBlack, bool keepRatio, int y, int height) override;

    void NoteOnMouse(std::uint32_t note, int velocity, std::uint32_t parentKey);
    void NoteOffMouse(std::uint32_t parentKey);
    // Writes 0 to every key a press still holds.
    void ReleaseAllKeys();

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentActivated(DeclarativeUI::SmartComponent* component) override;

    void InitAsynchronouslyAtTheEnd() override;
    void UpdateChildBounds() override;
    void visibilityChanged() override;

    const std::map<std::uint32_t, KeyInfo>& GetKeys() const noexcept { return mKeys; }
    const std::map<std::uint32_t, std::uint32_t>& GetSoundingNotes() const noexcept { return mSoundingNotes; }
    KeyboardKey* GetKey(std::uint32_t note) const;
    int GetOriginX() const noexcept { return mOriginX; }

private:
    void WriteKey(KeyInfo& info, float value);
    void ApplyKeyGeometry(std::uint32_t note, bool pressed);
    void AdjustSpacing();

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    std::map<std::uint32_t, KeyInfo> mKeys;
    std::map<std::uint32_t, std::uint32_t> mSoundingNotes;
    std::int32_t mFirstParamId;
    std::uint32_t mMidiFirst;
    int mOriginX = 0;
    bool mTransparency;
    bool mAdjustSpacing;
    int mMinimalSpacing;
    float mScaleKeysPosX;
    bool mInLayout = false;
};

} // namespace Velkaro::JuceVelkaroLib
