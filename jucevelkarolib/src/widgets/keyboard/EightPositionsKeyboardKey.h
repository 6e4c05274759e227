#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"

namespace Velkaro::JuceVelkaroLib
{

// One key of the picture keyboard, bound to the parameter that carries its
// note's velocity (velocity / 127, 0 off). It is on while that value is
// above 0, whoever wrote it. It shows one of up to eight pictures: its own
// state (1), the black key on its left down (2), the white key on its left
// down (4). Presses and releases only reach the keyboard, which plays the
// note; a click never toggles the key by itself.
class EightPositionsKeyboardKey : public ButtonControlled
{
public:
    static constexpr int kPositions = 8;

    // Throws Velkaro::CException for a discrete parameter (its upper half
    // would never sound).
    EightPositionsKeyboardKey(const std::string& name, int note,
                              DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId);

    int GetNote() const noexcept { return mNote; }
    int GetPositionIndex() const noexcept { return mPositionIndex; }
    // The picture the current state asks for: own state, left black, left white.
    int WantedPositionIndex() const noexcept
    {
        return (GetToggleState() ? 1 : 0) + (mLeftBlackDown ? 2 : 0) + (mLeftWhiteDown ? 4 : 0);
    }
    bool IsLeftWhiteDown() const noexcept { return mLeftWhiteDown; }
    bool IsLeftBlackDown() const noexcept { return mLeftBlackDown; }
    void SetLeftWhiteDown(bool down) noexcept { mLeftWhiteDown = down; }
    void SetLeftBlackDown(bool down) noexcept { mLeftBlackDown = down; }
    void AddPositionPath(const std::string& path) { mPositionPaths.push_back(path); }
    std::size_t GetPositionCount() const noexcept { return mPositionPaths.size(); }

    // The picture path of a position with "__SIZE__" resolved; empty (and
    // a log line) for a position the key has no picture for.
    std::string GetKeyPositionImagePath(int position) const;
    juce::Image GetKeyPositionImage(int position) const;
    // Shows a position's picture.
    void ShowPosition(int position);
    const juce::Image& GetShownImage() const noexcept { return mImage; }

    void OnParameterChanged(std::uint32_t paramId) override;
    bool hitTest(int x, int y) override;
    void Paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    int mNote;
    int mPositionIndex = 0;
    bool mLeftWhiteDown = false;
    bool mLeftBlackDown = false;
    std::vector<std::string> mPositionPaths;
    juce::Image mImage;
};

} // namespace Velkaro::JuceVelkaroLib
