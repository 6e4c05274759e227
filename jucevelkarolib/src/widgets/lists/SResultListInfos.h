#pragma once

#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

namespace Velkaro::JuceVelkaroLib
{

class Button;

namespace DeclarativeUI
{
class SmartComponent;
struct SShared;
} // namespace DeclarativeUI

// The settings of a result list or of its header, read from one GUI
// element. Sizes are in GUI-description units; the padding is a fraction of
// the list's width.
struct SResultListInfos
{
    juce::Colour titleColour;
    juce::Colour headerColour;
    juce::Colour barColour;
    std::string titleFont;
    std::string font;
    float titleFontSize = 0.0f;
    float fontSize = 0.0f;
    float scrollbarWidth = 0.0f;
    float rowHeight = 0.0f;
    float padding = 0.0f;
    juce::Colour bgHoverColour;
    juce::Colour bgActiveColour;
    juce::Colour textHoverColour;
    juce::Colour textActiveColour;
    juce::Colour textGreyColour;
    std::string nonClickableIcon;
    bool displayTitle = true;
};

// One column of a result list or of its header: the header's children and
// choices (unused by a list), its share of the usable width, the text inset
// (a share of the usable width too) and the text justification; the pixel
// fields are the layout's.
struct SResultListColumn
{
    Button* sortButton = nullptr;
    Button* selectionButton = nullptr;
    DeclarativeUI::SmartComponent* headerComponent = nullptr;
    bool sortDirection = false;
    unsigned selectedItem = 0;
    std::string title;
    std::vector<std::string> items;
    float widthFraction = 1.0f;
    float marginFraction = 0.0f;
    int justification = juce::Justification::centredLeft;
    int pixelWidth = 0;
    int pixelX = 0;
    int textX = 0;
    int textWidth = 0;
};

// The column geometry shared by lists and headers: x starts at the padding,
// each column takes its share of the width left between the two paddings
// and its margin insets the text on the left only.
void LayOutResultListColumns(std::vector<SResultListColumn>& columns, int width, int padding);

// Reads the element's settings, each attribute on the element first and on
// its predefined style second ("display-title" on the element only). A
// missing required attribute throws, naming the element.
SResultListInfos GetResultListInfos(const rapidxml::xml_node<char>* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

} // namespace Velkaro::JuceVelkaroLib
