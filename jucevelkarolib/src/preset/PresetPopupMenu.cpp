/*
 * Builds a preset menu from the preset browser's queries and turns the picked item back into a
 * preset. BuildMenu fixes the query instrument and mode, then BuildPackMenu and BuildPresetItems
 * fill nested submenus and append to the shared table mEntries as they go. An item's id is its
 * entry's position counted from 1, so an entry has to be pushed before its item is added. The menu
 * opens asynchronously: its answer passes through AnswerMenu to ChooseItem, which updates the
 * current preset and part before mOnChosen is called.
 */
#include "jucevelkarolib/src/preset/PresetPopupMenu.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Timing.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Stands in for the instrument in the queries when the edited preset's instrument id is 0.
constexpr int32_t kAnyInstrument = 67;

void PresetMenuLog(int level, const std::string& message)
{
    GetLogger().Log("gui", level, "PresetPopupMenu [ ShowPopupMenu ] ", message);
}

} // namespace

PresetPopupMenu::PresetPopupMenu(IPresetManager& manager, int32_t listMode, bool displayMultiChild)
    : mPresetManager(&manager), mListMode(listMode), mDisplayMultiChild(displayMultiChild)
{
    mPresetManager->AddListener(this);
}

PresetPopupMenu::~PresetPopupMenu()
{
    // Undoes the constructor's AddListener. A null pointer means there is no manager to unregister
    // from.
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
}

// Part is 0-based and negative values count as 0. For a multi host, part 0 asks for slot name 1;
// for other instruments it asks for slot name 0.
std::string PresetPopupMenu::GetPartLabel(int32_t part, uint32_t instrument)
{
    // The multi-capable instruments count their parts from 1.
    const uint32_t index = static_cast<uint32_t>(part < 0 ? 0 : part);
    return GetSlotName(InstrumentIds::IsMultiHost(instrument) ? index + 1 : index, instrument).mLabel;
}

// Compares type, name and pack only; the factory flag and the mode play no part in the tick.
bool PresetPopupMenu::IsCurrent(const PresetDataId& id) const
{
    return id.mType == mCurrentId.mType && id.mName == mCurrentId.mName &&
           id.mPackName == mCurrentId.mPackName;
}

// The return value never carries the choice, which arrives later through mOnChosen. With show
// false the entry table is still built and the result is -1; with show true it is 0, even when
// there was nothing to build.
int32_t PresetPopupMenu::ShowPopupMenu(int32_t kind, bool show)
{
    juce::PopupMenu menu;
    if (!BuildMenu(kind, menu))
        return show ? 0 : -1;
    if (!show)
        return -1;
    // The menu can outlive this object, so the callback holds a weak reference and checks it
    // before touching the captured this pointer.
    const std::weak_ptr<bool> alive = mAlive;
    LaunchPopupMenu(menu, juce::PopupMenu::Options().withMousePosition(),
                    [this, alive](int result)
                    {
                        if (!alive.expired())
                            AnswerMenu(result);
                    });
    return 0;
}

bool PresetPopupMenu::BuildMenu(int32_t kind, juce::PopupMenu& out)
{
    // Cleared before the early return below, so after a failed build ChooseItem finds no entry for
    // any id. Ids from an earlier build lose their meaning here.
    mEntries.clear();
    mItemRange = {};
    mItemRangeTaken = false;
    if (mPresetManager == nullptr || !mPresetManager->HasPresetBrowserController())
    {
        PresetMenuLog(CLog::Warning, "no preset browser: no preset to offer");
        return false;
    }
    PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
    const PresetDataId edited = mPresetManager->GetEditedPresetId();
    mQueryInstrument =
        edited.mInstrumentId == 0 ? kAnyInstrument : static_cast<int32_t>(edited.mInstrumentId);
    mQueryMode = mQueryInstrument == 26 ? 1 : 2;
    const auto instrument = static_cast<uint32_t>(mQueryInstrument);

    if (kind == kByPack)
    {
        CTiming timing("Popup Menu : Pack", CLog::Notice, true);
        const std::vector<std::string> factoryPacks = browser.QueryPackNames(0, mQueryMode, instrument);
        const std::vector<std::string> userPacks = browser.QueryPackNames(1, mQueryMode, instrument);
        juce::PopupMenu all;
        BuildPackMenu(std::string(), 2, all);
        if (all.containsAnyActiveItems())
            out.addSubMenu("All Packs", all);
        // The two arguments must agree: kind 0 goes with factory true, kind 1 with false.
        // Comparing the flag as well as the name keeps a factory pack and a user pack of the same
        // name from both being ticked.
        const auto addPacks = [&](const std::vector<std::string>& packs, int32_t factoryKind, bool factory)
        {
            out.addSeparator();
            for (const std::string& pack : packs)
            {
                juce::PopupMenu sub;
                BuildPackMenu(pack, factoryKind, sub);
                if (sub.containsAnyActiveItems())
                    out.addSubMenu(pack, sub, true, nullptr,
                                   pack == mCurrentId.mPackName && mCurrentId.mIsFactory == factory);
            }
        };
        addPacks(factoryPacks, 0, true);
        addPacks(userPacks, 1, false);
    }
    else if (kind == kAllPacks)
    {
        BuildPackMenu(std::string(), 2, out);
    }
    return true;
}

// An empty pack with factoryKind 2 covers all packs. Each call appends its own entries, so a
// preset reachable through several submenus has a different id in each.
void PresetPopupMenu::BuildPackMenu(const std::string& pack, int32_t factoryKind, juce::PopupMenu& out)
{
    CTiming timing("Popup Menu : Types", CLog::Notice, true);
    if (mPresetManager == nullptr)
        return;
    PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
    const auto instrument = static_cast<uint32_t>(mQueryInstrument);
    const std::vector<std::string> types =
        browser.QueryTypesOfPack(mQueryMode, pack, factoryKind, instrument);
    if (mShowFilterMenu)
    {
        // The rows the browser lists, in its order: its search and every
        // column narrow them, not only the filters the keyboard reaches.
        juce::PopupMenu filter;
        for (const PresetResultRow& row : browser.GetResultRows())
        {
            // Part index -1 marks a row picked from the filter, whereas whole presets in the other
            // lists carry 0. Nameless rows use up an id but get no item.
            mEntries.push_back({row.mId, -1});
            if (!row.mId.mName.empty())
                filter.addItem(static_cast<int>(mEntries.size()), row.mId.mName, true, IsCurrent(row.mId));
        }
        if (filter.containsAnyActiveItems())
            out.addSubMenu("Filter", filter);
    }
    const bool noTypeSelected = browser.GetSelectedTypes().empty();
    juce::PopupMenu allTypes;
    const auto firstOfAllTypes = static_cast<int32_t>(mEntries.size()) + 1;
    BuildPresetItems(pack, factoryKind, std::string(), allTypes);
    // Only the first list built since BuildMenu sets the range, which for kByPack is the one under
    // "All Packs". It holds first id and count: with 10 filter entries and 5 presets, the first id
    // is 11 and the count is 15 - 11 + 1 = 5.
    if (!mItemRangeTaken)
    {
        mItemRange = {firstOfAllTypes, static_cast<int32_t>(mEntries.size()) - firstOfAllTypes + 1};
        mItemRangeTaken = true;
    }
    if (allTypes.containsAnyActiveItems())
        out.addSubMenu("All Types", allTypes, true, nullptr, noTypeSelected);
    out.addSeparator();
    for (const std::string& type : types)
    {
        juce::PopupMenu sub;
        BuildPresetItems(pack, factoryKind, type, sub);
        if (sub.containsAnyActiveItems())
            out.addSubMenu(type, sub, true, nullptr, !noTypeSelected && type == mCurrentId.mType);
    }
}

void PresetPopupMenu::BuildPresetItems(const std::string& pack, int32_t factoryKind, const std::string& type,
                                       juce::PopupMenu& out)
{
    if (mPresetManager == nullptr)
        return;
    PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
    const auto instrument = static_cast<uint32_t>(mQueryInstrument);
    // Only the wholly unrestricted case takes the instrument-wide query; naming a pack or a type,
    // or another factoryKind, goes through the pack query.
    const std::vector<PresetDataId> presets =
        factoryKind == 2 && pack.empty() && type.empty()
            ? browser.GetPresetsOfInstrument(mQueryMode, instrument)
            : browser.QueryPresetsOfPack(mQueryMode, pack, factoryKind, type, instrument);
    for (const PresetDataId& preset : presets)
    {
        if (preset.mPlaylistPreset != 0)
            continue;
        if (preset.mName.empty())
        {
            // The entry is kept without a menu item, so the visible ids skip a number. Later items
            // still match because their ids come from the table's size.
            mEntries.push_back({preset, 0});
            continue;
        }
        const bool multi = preset.mMode != 0;
        // A multi preset is one plain item unless the list mode is kSingle. There it becomes a
        // submenu of its parts, or is left out when mDisplayMultiChild is off.
        if (mListMode != kSingle || !multi)
        {
            mEntries.push_back({preset, 0});
            out.addItem(static_cast<int>(mEntries.size()), preset.mName, true, IsCurrent(preset));
            continue;
        }
        if (!mDisplayMultiChild)
            continue;
        juce::PopupMenu parts;
        const uint32_t count = PresetData::GetPartCount(instrument);
        for (uint32_t part = 0; part < count; ++part)
        {
            // Each part gets its own entry for the same preset. With 4 entries already present,
            // part 0 has id 5 and choosing id 7 gives part 2.
            mEntries.push_back({preset, static_cast<int32_t>(part)});
            parts.addItem(
                static_cast<int>(mEntries.size()), GetPartLabel(static_cast<int32_t>(part), instrument), true,
                preset.mName == mCurrentId.mName && static_cast<int32_t>(part) == mCurrentPartIndex);
        }
        out.addSubMenu(preset.mName, parts, parts.containsAnyActiveItems(), nullptr,
                       preset.mName == mCurrentId.mName);
    }
}

void PresetPopupMenu::AnswerMenu(int32_t itemId)
{
    // A dismissed menu answers 0, which ChooseItem returns unchanged, so mOnChosen is not called.
    DeclarativeUI::GuardGuiCallback("AnswerMenu", nullptr,
                                    [&]
                                    {
                                        const int32_t chosen = ChooseItem(itemId);
                                        if (chosen > 0 && mOnChosen)
                                            mOnChosen(chosen);
                                    });
}

// Returns the id when it names an entry, otherwise 0 with the current preset and part left as they
// were. With 3 entries, id 3 reads index 2 and id 4 is logged as an error.
int32_t PresetPopupMenu::ChooseItem(int32_t itemId)
{
    if (itemId <= 0)
        return 0;
    if (static_cast<std::size_t>(itemId) > mEntries.size())
    {
        PresetMenuLog(CLog::Error, "could not find the preset from index " + std::to_string(itemId));
        return 0;
    }
    const PresetMenuEntry& entry = mEntries[static_cast<std::size_t>(itemId - 1)];
    mCurrentId = entry.mId;
    mCurrentPartIndex = entry.mPartIndex;
    GetLogger().Log("gui", CLog::Notice, "presetselected on popupmenu : Name [ ", mCurrentId.mName,
                    " ] - Pack [ ", mCurrentId.mPackName, " ] - Idx [ ", mCurrentPartIndex, " ]");
    return itemId;
}

} // namespace Velkaro::JuceVelkaroLib
