#include "zam/src/controller/gui/ZamKeyboardZonesBackground.h"

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/keyboard/KeyboardSelector.h"

namespace Velkaro::Zam
{

ZamKeyboardZonesBackground::ZamKeyboardZonesBackground(const std::string& name, int firstKey, int keyCount,
                                                       bool noteNames)
    : SmartComponent(name), mFirstKey(firstKey), mKeyCount(keyCount), mNoteNames(noteNames)
{
    setInterceptsMouseClicks(false, false);
}

ZamKeyboardZonesBackground::~ZamKeyboardZonesBackground() = default;

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamKeyboardZonesBackground::Create(const Node* node, const std::string& name,
                                   JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for keyboard zones background " + name, {kSource});
    const UIBuilderUtils::ElementReader reader(node, shared);
    const int first = reader.Int("first-key", 0, 127);
    const int count = reader.Int("nb-keys", 128, 128);
    if (first < 0 || count < 1 || first + count > 128)
        ThrowCException(name + ": keys must be in [0,127]", {kSource});
    const bool names = reader.Bool("note-names", false);
    return std::make_unique<ZamKeyboardZonesBackground>(name, first, count, names);
}

std::vector<float> ZamKeyboardZonesBackground::GetOctaveLines() const
{
    using JuceVelkaroLib::KeyboardSelector;
    int whiteKeys = 0;
    for (int key = mFirstKey; key < mFirstKey + mKeyCount; ++key)
        whiteKeys += KeyboardSelector::IsWhite(key) ? 1 : 0;
    std::vector<float> lines;
    if (whiteKeys == 0)
        return lines;
    const float whiteWidth = static_cast<float>(getWidth()) / static_cast<float>(whiteKeys);
    int white = 0;
    for (int key = mFirstKey; key < mFirstKey + mKeyCount; ++key)
    {
        if (key % 12 == 0)
            lines.push_back(static_cast<float>(white) * whiteWidth);
        white += KeyboardSelector::IsWhite(key) ? 1 : 0;
    }
    return lines;
}

std::vector<std::string> ZamKeyboardZonesBackground::GetOctaveNames() const
{
    std::vector<std::string> names;
    if (!mNoteNames)
        return names;
    for (int key = mFirstKey; key < mFirstKey + mKeyCount; ++key)
        if (key % 12 == 0)
            names.push_back(GetNoteName(key));
    return names;
}

void ZamKeyboardZonesBackground::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    const juce::Colour colour = GetForegroundColour().getARGB() == kUnsetColourArgb
                                    ? juce::Colour(0x40ffffffu)
                                    : GetForegroundColour();
    g.setColour(colour);
    const std::vector<float> lines = GetOctaveLines();
    if (mNoteNames)
    {
        const std::vector<std::string> names = GetOctaveNames();
        const juce::Colour ink = GetEnabledTextColour().getARGB() == kUnsetColourArgb
                                     ? juce::Colours::grey
                                     : GetEnabledTextColour();
        g.setFont(juce::Font(static_cast<float>(getHeight()) * 0.8f));
        for (std::size_t i = 0; i < lines.size() && i < names.size(); ++i)
        {
            const int x = static_cast<int>(lines[i]);
            g.setColour(colour);
            g.drawVerticalLine(x, 0.0f, static_cast<float>(getHeight()));
            g.setColour(ink);
            g.drawText(names[i], x + 3, 0, getWidth() - x - 3, getHeight(), juce::Justification::centredLeft,
                       false);
        }
        return;
    }
    for (const float x : lines)
        g.drawVerticalLine(static_cast<int>(x), 0.0f, static_cast<float>(getHeight()));
}

} // namespace Velkaro::Zam
