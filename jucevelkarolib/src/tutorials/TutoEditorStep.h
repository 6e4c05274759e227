#pragma once

#include <map>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

namespace Velkaro::JuceVelkaroLib
{

class TutoZoneSelection;

// One text or image item of a step being edited; style is a body style
// number (8: the text is an image path).
struct TutoBodyItem
{
    std::string text;
    int style = 2;

    friend bool operator==(const TutoBodyItem&, const TutoBodyItem&) = default;
};

// A step of the tutorial being edited: the editor's record of one "screen"
// element of the document it keeps in memory. Zones are in the zone
// overlay's (scaled) coordinates.
struct TutoEditorStep
{
    static constexpr int kSwitchOn = 1;
    static constexpr int kSwitchOff = 2;

    int id = 0;
    std::vector<std::string> components;
    std::vector<std::string> listeners;
    // Component name to slot number.
    std::map<std::string, int> signals;
    rapidxml::xml_node<char>* element = nullptr;
    std::vector<TutoBodyItem> body;
    TutoZoneSelection* zoneOverlay = nullptr;
    std::vector<juce::Rectangle<int>> zones;
    std::string title;
    std::string preset;

    // Stores the title, and writes it into the element's "title" when it
    // has one (none is created).
    void SetTitle(const std::string& text, rapidxml::xml_document<char>& document);
    void RemoveSignal(const std::string& name) { signals.erase(name); }
    // Out-of-range indexes change nothing.
    void RemoveBodyItem(int index);

    // A file zone in the overlay's space at scale s, covering every pixel the
    // zone touches.
    static juce::Rectangle<int> ToOverlay(const juce::Rectangle<int>& zone, float s);
    // Back to file coordinates, each value rounded to the nearest integer so
    // that a zone read and saved again comes back unchanged.
    static juce::Rectangle<int> FromOverlay(const juce::Rectangle<int>& zone, float s);
};

} // namespace Velkaro::JuceVelkaroLib
