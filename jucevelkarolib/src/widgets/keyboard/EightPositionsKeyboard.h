#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/keyboard/EightPositionsKeyboardKey.h"
#include "jucevelkarolib/src/widgets/keyboard/SoftKeyboard.h"

namespace Velkaro::JuceVelkaroLib
{

// "eight-positions-keyboard": a keyboard drawn from perspective pictures of
// single keys, loaded from a folder with one "key_<note>" sub-folder per key
// ("pos_<p>_x_<x>.png" upper pictures, "lower_pos_<p>_x_<x>.png" fronts of
// white keys). A press plays the note with a velocity from the height of the
// press, a drag glides to the next key, the release ends the note; key i
// writes the parameter first id + i. Drawn at width / content width.
class EightPositionsKeyboard : public DeclarativeUI::SmartComponent,
                               public DeclarativeUI::ISmartComponentListener,
                               public IKeyboard
{
public:
    struct KeyInfos
    {
        int note = 0;
        std::array<std::string, EightPositionsKeyboardKey::kPositions> lowerPaths;
        std::array<std::string, EightPositionsKeyboardKey::kPositions> upperPaths;
        std::array<int, EightPositionsKeyboardKey::kPositions> x{};
        std::array<int, EightPositionsKeyboardKey::kPositions> width{};
        std::array<int, EightPositionsKeyboardKey::kPositions> lowerHeight{};
        std::array<int, EightPositionsKeyboardKey::kPositions> upperHeight{};
        // Owned by the scaled container's child list, where the GUI finds
        // them by name like any other component.
        EightPositionsKeyboardKey* lowerKey = nullptr;
        EightPositionsKeyboardKey* upperKey = nullptr;
    };

    // Loads the picture folder; throws Velkaro::CException for a badly named
    // picture, a position outside 1..8, or a key count or first note that
    // the folder does not match.
    EightPositionsKeyboard(const std::string& name, const std::string& folder, std::uint32_t firstParamId,
                           int midiFirst, int keyCount, float scaleKeysPosX,
                           DeclarativeUI::IParameterControllerGenerator* generator, bool fit,
                           bool transparency);
    ~EightPositionsKeyboard() override;

    // Reads "img-path" (required, constants resolved), "midi-first" and
    // "nb-keys" (required), "fit", "scale-keys-pos-x", "transparency" and
    // "black-key-height" from the element itself.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    static bool IsWhiteNote(int note) { return ((0xAB5 >> (((note % 12) + 12) % 12)) & 1) != 0; }

    void SetBlackKeyHeight(int height) noexcept
    {
        mBlackKeyHeight = height;
        mHasBlackKeyHeight = true;
    }
    void UpdateAfterChildrenLoading() override;
    // Creates the keys, once the whole GUI is built.
    void InitAsynchronouslyAtTheEnd() override;
    void UpdateChildBounds() override;
    void UpdateDisplayScale() override;

    void UpdateKeyPositions(int note);
    void UpdateLayout();
    void NoteOnMouse(int note, int velocity, int parentNote);
    void NoteOffMouse(int parentNote);
    int ComputeVelocity(bool isBlack, bool ignoreRatio, int y, int height) override;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // A key's on/off state changed.
    void ComponentActivated(DeclarativeUI::SmartComponent* component) override;

    const std::map<int, KeyInfos>& GetKeys() const noexcept { return mMapKeysInfos; }
    EightPositionsKeyboardKey* GetUpperKey(int note) const;
    EightPositionsKeyboardKey* GetLowerKey(int note) const;
    const std::map<int, int>& GetMouseNotes() const noexcept { return mMouseNotes; }
    int GetContentWidth() const noexcept { return mContentWidth; }
    float GetKeyScale() const noexcept { return mScale; }
    float GetBlackKeyRatio() const noexcept { return mBlackKeyRatio; }
    DeclarativeUI::SmartComponent& GetTransformed() noexcept { return mTransformed; }

private:
    void FillMapKeysInfos(const std::string& folder, int keyCount);
    void CreateKeys();
    void PlaceKeys();
    void ShowWantedPosition(EightPositionsKeyboardKey* key);
    void MeasureBlackKeyRatio(const EightPositionsKeyboardKey& key);
    EightPositionsKeyboardKey* AsKey(DeclarativeUI::SmartComponent* component) const;
    void WriteVelocity(EightPositionsKeyboardKey& key, int velocity);

    DeclarativeUI::IParameterControllerGenerator* mParamControllerGenerator;
    std::map<int, KeyInfos> mMapKeysInfos;
    std::map<int, int> mMouseNotes;
    bool mFit;
    std::uint32_t mFirstParamId;
    int mMidiFirst;
    bool mTransparency;
    float mScale = 1.0f;
    float mScaleKeysPosX;
    int mContentWidth = -1;
    DeclarativeUI::SmartComponent mTransformed;
    juce::Point<int> mLastDragPosition;
    float mBlackKeyRatio = 1.0f;
    bool mBlackKeyRatioKnown = false;
    int mBlackKeyHeight = 0;
    bool mHasBlackKeyHeight = false;
};

} // namespace Velkaro::JuceVelkaroLib
