#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/preset/IPresetManager.h"

namespace Velkaro::JuceVelkaroLib
{

// One preset behind a menu item: -1 from the "Filter" submenu, 0 a whole
// preset, n part n (from 0) of a multi preset.
struct PresetMenuEntry
{
    PresetDataId mId;
    int32_t mPartIndex = 0;
};

// The menu of presets of one instrument, by pack and type, built from the
// preset browser's database. Item id k stands for entry k - 1 of the last
// build. The menu opens asynchronously; the choice arrives through the
// chosen callback. Listens to its manager: a changed manager drops the
// entries. GUI message thread only.
class PresetPopupMenu : public IPresetManager::IListener
{
public:
    enum ListMode : int32_t
    {
        kSingle = 0,
        kMulti = 1,
        kAll = 2,
    };
    enum MenuKind : int32_t
    {
        kByPack = 0,
        kAllPacks = 1,
    };

    // One section of the last build's item ids: the "All Types" items of
    // its first pack menu. mFirst 0: no build yet.
    struct ItemRange
    {
        int32_t mFirst = 0;
        int32_t mCount = 0;
    };

    PresetPopupMenu(IPresetManager& manager, int32_t listMode, bool displayMultiChild);
    ~PresetPopupMenu() override;
    PresetPopupMenu(const PresetPopupMenu&) = delete;
    PresetPopupMenu& operator=(const PresetPopupMenu&) = delete;

    // Builds the menu of the kind; with show it opens it and returns 0 (the
    // choice is handed to the chosen callback later), without it returns
    // -1. A manager without a browser builds nothing (logged).
    int32_t ShowPopupMenu(int32_t kind, bool show);
    // Builds the menu of the kind into out; false without a browser.
    bool BuildMenu(int32_t kind, juce::PopupMenu& out);
    void BuildPackMenu(const std::string& pack, int32_t factoryKind, juce::PopupMenu& out);
    void BuildPresetItems(const std::string& pack, int32_t factoryKind, const std::string& type,
                          juce::PopupMenu& out);
    // Takes the item id the menu answered: the entry becomes the current
    // one. 0 for a dismissed menu or an id past the entries.
    int32_t ChooseItem(int32_t itemId);
    // The menu's answer: a chosen entry becomes the current one and goes to
    // the chosen callback. Nothing thrown reaches the caller (logged).
    void AnswerMenu(int32_t itemId);

    void SetChosenCallback(std::function<void(int32_t)> callback) { mOnChosen = std::move(callback); }
    void SetShowFilterMenu(bool show) { mShowFilterMenu = show; }
    PresetMenuEntry GetCurrentEntry() const { return {mCurrentId, mCurrentPartIndex}; }
    void SetCurrentId(const PresetDataId& id) { mCurrentId = id; }
    void SetCurrentPartIndex(int32_t part) { mCurrentPartIndex = part; }
    int32_t GetListMode() const { return mListMode; }
    // The instrument the last build listed presets of.
    int32_t GetQueryInstrument() const { return mQueryInstrument; }
    const std::vector<PresetMenuEntry>& GetEntries() const { return mEntries; }
    ItemRange GetItemRange() const { return mItemRange; }

    // The label of part n (from 0) of an instrument's multi presets.
    static std::string GetPartLabel(int32_t part, uint32_t instrument);

    void PresetManagerChanged() override { mEntries.clear(); }
    void CurrentPresetChanged() override {}
    void PresetManagerGone(IPresetManager&) override { mPresetManager = nullptr; }
    // Null once the manager is gone.
    IPresetManager* GetPresetManager() const { return mPresetManager; }

private:
    bool IsCurrent(const PresetDataId& id) const;

    IPresetManager* mPresetManager;
    int32_t mListMode;
    bool mDisplayMultiChild;
    int32_t mQueryInstrument = 60;
    int32_t mQueryMode = 2;
    bool mShowFilterMenu = true;
    PresetDataId mCurrentId;
    int32_t mCurrentPartIndex = 0;
    std::vector<PresetMenuEntry> mEntries;
    ItemRange mItemRange;
    bool mItemRangeTaken = false;
    std::function<void(int32_t)> mOnChosen;
    // Gone with the menu: an answer arriving later finds it expired.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Velkaro::JuceVelkaroLib
