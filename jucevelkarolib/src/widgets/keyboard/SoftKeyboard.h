#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/keyboard/IKeyboard.h"

namespace Velkaro::JuceVelkaroLib
{

// A piano keyboard drawn from four bitmaps, one parameter per key: a press
// writes velocity / 127, the release 0, a drag plays from key to key. Keys
// below the first active note are veiled and silent. Every sounding key is
// released when the mouse goes up, when the keyboard is hidden or destroyed
// and when its first displayed note moves, so no note can stay on.
class SoftKeyboard : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlled,
                     public IKeyboard
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/SoftKeyboard";

    struct Layout
    {
        int nbKeys = 0;
        int nbKeysHandled = 0;
        int firstNote = 0;
        int firstActiveNote = 0;
        int startOffset = 0;
        int whiteMargin = 0;
    };

    SoftKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 std::uint32_t firstParamId, const Layout& layout);
    ~SoftKeyboard() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    static bool IsBlackNote(int note);
    int ComputeVelocity(bool isBlack, bool keepRatio, int y, int height) override;
    // Key index under (x, y), -1 for none.
    int KeyAt(int x, int y) const;
    bool IsPlayable(int keyIndex) const;
    void SetStartNoteOffset(int offset);
    // Writes 0 to every key the mouse holds.
    void ReleaseAllKeys();

    void OnParameterChanged(std::uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void visibilityChanged() override;

    const std::vector<std::pair<int, int>>& GetSpans() const noexcept { return mSpans; }
    int GetWhiteCount() const noexcept { return mWhiteCount; }
    int GetBlackHeight() const noexcept { return mBlackHeight; }
    bool IsPressed(int displayed) const;
    // The name of the image displayed key i shows: pressed or released,
    // white or black.
    const char* GetKeyImage(int displayed) const;

private:
    void WriteKey(int keyIndex, float value);
    void LayoutKeys();

    float mMarginScale = 1.0f;
    std::vector<std::uint32_t> mParamIds;
    int mNbKeys;
    int mFirstNote;
    int mFirstActiveNote;
    int mStartOffset;
    int mWhiteMargin;
    int mWhiteCount = 0;
    std::vector<bool> mPressed;
    std::vector<std::pair<int, int>> mSpans;
    int mBlackHeight = 0;
    // Key where a press began -> key it sounds now (-1: none).
    std::map<int, int> mPresses;
};

} // namespace Velkaro::JuceVelkaroLib
