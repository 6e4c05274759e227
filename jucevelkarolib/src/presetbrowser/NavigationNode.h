#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velkaro::JuceVelkaroLib
{

class SmartFilledController;

// One level of the controller keyboard's browse tree. A node owns its
// children; the root belongs to the browser controller. A list-driven node
// offers the enabled items of its provider column and has one child, the
// level reached by entering an item, which takes that item's name.
struct NavigationNode
{
    // What a node stands for; the browser controller acts on the kinds.
    enum Kind : int32_t
    {
        kInstruments = 0,
        kTypes = 1,
        kSubtypes = 2,
        kBanks = 3,
        // The root and every level without children, where the preset
        // encoder takes over.
        kFinal = 4,
        kLibrary = 5,
        kUserPresets = 6,
        kRecentlyPlayed = 7,
        kLikedSounds = 8,
        // Added by the playlists: one shows its index in the project list,
        // the other loads its entry as a concert.
        kProjectItem = 9,
        kConcert = 10
    };
    // Entering a list-driven node with one item (at most one for
    // kWithoutApplying) enters that item at once.
    enum AutoDescend : int32_t
    {
        kNoAutoDescend = 0,
        kApplying = 1,
        kWithoutApplying = 2
    };

    std::string mName;
    SmartFilledController* mProvider = nullptr;
    NavigationNode* mParent = nullptr;
    std::vector<std::unique_ptr<NavigationNode>> mChildren;
    int32_t mKind = kFinal;
    // The browser element standing for the node; it goes with the browser.
    juce::Component::SafePointer<juce::Component> mViewItem;
    // The child or column item navigation stands on; -1 once left.
    int32_t mCurrentIndex = 0;
    bool mListDriven = false;
    int32_t mAutoDescend = kNoAutoDescend;

    bool HasChildren() const { return !mChildren.empty(); }
    // The entries navigation walks: the provider's enabled items for a
    // list-driven node (none without a provider), else the children.
    int32_t CountEntries() const;
    // The name of the entry at index: the provider's item for a list-driven
    // node, else the child's name; empty outside the entries.
    std::string GetEntryName(int32_t index) const;
    // The child at index clamped to the children (0 below); null without
    // children.
    NavigationNode* GetChildClamped(int32_t index) const;
};

// Appends a named child: not list-driven, standing on its first entry.
NavigationNode& AddNavigationNode(NavigationNode& parent, std::string name, int32_t kind,
                                  SmartFilledController* provider, juce::Component* viewItem);
// Makes parent list-driven with autoDescend and appends its unnamed list
// level.
NavigationNode& AddNavigationListLevel(NavigationNode& parent, int32_t kind, int32_t autoDescend,
                                       SmartFilledController* provider, juce::Component* viewItem);

} // namespace Velkaro::JuceVelkaroLib
