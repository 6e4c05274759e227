/*
 * Ties a row of voices, each with its own loader and optional buttons, to the list of single
 * presets inside the current multi preset. Voices whose presets share a name form a group, and
 * loading or renaming acts on the whole group. The voices are collected once the children exist,
 * the popups are looked up once the whole tree exists, and from then on a manager change rebuilds
 * identities and groups. In the other direction, a choice, step, save, reset or group change
 * updates the voices and writes their identities back into the manager's list. Groups and voices
 * count from 0 internally and from 1 on screen.
 */
#include "jucevelkarolib/src/preset/PresetMultiLoaderComponent.h"

#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/PresetChildParameters.h"
#include "jucevelkarolib/src/preset/PresetLoaderComponent.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

void MultiLoaderLog(int level, const std::string& text)
{
    GetLogger().Log("gui", level, text);
}

// The last part number of an instrument's multi presets.
int32_t LastPartOfInstrument(int32_t instrument)
{
    // Parts count from 0, so 11 stands for twelve parts. The -1 for other instruments differs from
    // the -2 that StepVoice uses for "any part".
    switch (instrument)
    {
    case 1:
    case 7:
    case 50:
    case 60:
        return 1;
    case 13:
        return 11;
    case 26:
        return 9;
    default:
        return -1;
    }
}

// Brackets the parameter changes of a voice as one preset change, closed on
// every way out.
class VoiceLoadingBracket
{
public:
    // The manager is held by reference and has to outlive the bracket, which is why it is used as
    // a local variable around the parameter changes.
    VoiceLoadingBracket(IPresetManager& manager, int32_t slot) : mManager(manager), mSlot(slot)
    {
        mManager.SetPresetLoading(true, mSlot);
    }
    ~VoiceLoadingBracket()
    {
        // A destructor is noexcept by default, and an exception leaving it would end the process,
        // so the closing call runs inside the guard.
        DeclarativeUI::GuardGuiCallback("SetPresetLoading", nullptr,
                                        [&] { mManager.SetPresetLoading(false, mSlot); });
    }
    // A copy would close the same loading twice.
    VoiceLoadingBracket(const VoiceLoadingBracket&) = delete;
    VoiceLoadingBracket& operator=(const VoiceLoadingBracket&) = delete;

private:
    IPresetManager& mManager;
    int32_t mSlot;
};

} // namespace

PresetMultiLoaderComponent::PresetMultiLoaderComponent(const std::string& name, IPresetManager& manager,
                                                       const PresetMultiLoaderAttributes& attributes,
                                                       uint32_t slot)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"),
      PresetMultiLoaderAttributes(attributes), mManager(&manager), mSlot(slot)
{
    // The slots registered below capture this component, and the manager keeps a pointer to it as
    // a listener; StopListening and the destructor undo these ties.
    manager.AddListener(this);
    using namespace DeclarativeUI;
    RegisterSignal("Children_State_Changed", e_void_int_int, &mChildrenStateChanged);
    RegisterSignal("CurrentGroupChanged_PresetName", e_void_string, &mCurrentGroupName);
    RegisterSignal("CurrentGroupChanged_Id", e_void_string, &mCurrentGroupNumber);
    RegisterSignal("SingleWasReset", e_void_int, &mSingleWasReset);
    RegisterSlot<void(const std::string&)>(
        "presetchanged", e_void_string,
        [this](const std::string& loader) {
            DeclarativeUI::GuardGuiCallback("presetchanged", this, [&] { CopyLoaderPresetToGroup(loader); });
        });
    RegisterSlot<void(int)>("presetmodified", e_void_int,
                            [this](int voice)
                            {
                                DeclarativeUI::GuardGuiCallback("presetmodified", this,
                                                                [&]
                                                                {
                                                                    if (mManager != nullptr)
                                                                        mManager->NotifyCurrentPresetSelected(
                                                                            voice);
                                                                    UpdateModifiedMarks(voice);
                                                                });
                            });
    RegisterSlot<void(const std::string&)>(
        "EditPreviousGroup", e_void_string,
        [this](const std::string&)
        { DeclarativeUI::GuardGuiCallback("EditPreviousGroup", this, [&] { ChangeCurrentGroup(-1); }); });
    RegisterSlot<void(const std::string&)>(
        "EditNextGroup", e_void_string,
        [this](const std::string&)
        { DeclarativeUI::GuardGuiCallback("EditNextGroup", this, [&] { ChangeCurrentGroup(1); }); });
    RegisterSlot<void(const std::string&, int)>(
        "SetSingleName", e_void_string_int,
        [this](const std::string& text, int voice)
        { DeclarativeUI::GuardGuiCallback("SetSingleName", this, [&] { SetSingleName(text, voice); }); });
}

PresetMultiLoaderComponent::~PresetMultiLoaderComponent()
{
    StopListening();
    mChildrenStateChanged.disconnect_all_slots();
    mCurrentGroupName.disconnect_all_slots();
    mCurrentGroupNumber.disconnect_all_slots();
    mSingleWasReset.disconnect_all_slots();
}

// Cuts the ties through which others could still call this component. It ends by clearing
// mManager, so a second call skips the manager part. Voice loaders are not in the list below
// because they reach this component through a signal connection instead of a click listener.
void PresetMultiLoaderComponent::StopListening()
{
    for (const Voice& voice : mVoices)
        for (SmartComponent* watched : std::initializer_list<SmartComponent*>{
                 voice.mPrevious, voice.mNext, voice.mSave, voice.mReset, voice.mSingle, voice.mGroupLabel})
            if (watched != nullptr && GetWatchedComponents().count(watched) != 0)
                watched->RemoveListener(this);
    if (mSavePopup != nullptr)
        mSavePopup->ForgetListener(this);
    if (mManager == nullptr)
        return;
    // Undo steps that reach this component go with it.
    if (WrapperLib::IUndoSystem* undo = mManager->GetUndoSystem())
        undo->PurgeChangesOwnedBy(this);
    // Has to come before the pointer is cleared, and is skipped altogether when PresetManagerGone
    // has already cleared it.
    mManager->RemoveListener(this);
    mManager = nullptr;
}

std::unique_ptr<DeclarativeUI::SmartComponent>
PresetMultiLoaderComponent::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (shared.mPresetManager == nullptr)
        ThrowCException("A presetmultiloader needs the plug-in's preset manager: " + name);
    return Create(node, name, *shared.mPresetManager, shared);
}

std::unique_ptr<PresetMultiLoaderComponent> PresetMultiLoaderComponent::Create(const Node* node,
                                                                               const std::string& name,
                                                                               IPresetManager& manager,
                                                                               DeclarativeUI::SShared& shared)
{
    namespace Utils = ::UIBuilderUtils;
    PresetMultiLoaderAttributes attributes;
    // 2147483647 is the largest int32_t, the type the count is cast to.
    attributes.mVoiceCount = static_cast<int32_t>(Utils::GetRequiredAttributeUInt(
        "nb-child", node, nullptr, shared.mNumericConstants, 2147483647u, name));
    attributes.mSingleWord =
        Utils::GetAttributeString("single-type", node, nullptr, shared.mTextConstants, "single");
    attributes.mResetPresetName =
        Utils::GetAttributeString("reset-preset-name", node, nullptr, shared.mTextConstants, "");
    // The slot index of the build context decides which list the voices show: 0 the preset's own
    // slots, 1 or more the preset list of that part.
    return std::make_unique<PresetMultiLoaderComponent>(name, manager, attributes,
                                                        static_cast<uint32_t>(shared.mSlotIndex));
}

// Collects the voices by child name, numbered from 1: voice 0 looks for
// "PresetMultiLoader_Button_Single1", "PresetMultiLoader_Preset_Single1" and so on. It does its
// work once; a later call finds mVoices filled and returns, which avoids connecting the loaders a
// second time.
void PresetMultiLoaderComponent::UpdateAfterChildrenLoading()
{
    if (!mVoices.empty() || mVoiceCount <= 0)
        return;
    for (int32_t i = 0; i < mVoiceCount; ++i)
    {
        const std::string n = std::to_string(i + 1);
        const auto button = [&](const std::string& name) -> Button*
        {
            // A child that is missing or is no Button leaves a null pointer, which the users of
            // these fields have to expect.
            auto* found = dynamic_cast<Button*>(FindChild(name + n, true, 0));
            if (found != nullptr)
                found->AddListener(this);
            return found;
        };
        Voice voice;
        voice.mIndex = i;
        voice.mSingle = button("PresetMultiLoader_Button_Single");
        voice.mPrevious = button("PresetMultiLoader_Button_previous");
        voice.mNext = button("PresetMultiLoader_Button_next");
        voice.mSave = button("PresetMultiLoader_Button_save");
        voice.mReset = button("PresetMultiLoader_Button_reset");
        voice.mGroupLabel = FindChild("PresetMultiLoader_SC_Group" + n, true, 0);
        if (voice.mGroupLabel != nullptr)
            voice.mGroupLabel->AddListener(this);
        voice.mLoader =
            dynamic_cast<PresetLoaderComponent*>(FindChild("PresetMultiLoader_Preset_Single" + n, true, 0));
        // The loader is the one mandatory child: the other methods dereference mLoader without
        // testing it.
        if (voice.mLoader == nullptr)
            ThrowCException(
                "The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single" + n);
        voice.mLoader->GetPopupMenu().SetShowFilterMenu(false);
        // This component shows the voices' presets.
        voice.mLoader->SetFollowsCurrentPreset(false);
        DeclarativeUI::SignalConnector connector(voice.mLoader, this);
        // The loader sends its own name, and CopyLoaderPresetToGroup finds the voice by it. Calls
        // of SetPreset without notification do not come through here, which keeps the refreshes
        // below from starting loads.
        if (!connector.Connect("ComponentChanged", "presetchanged"))
            ThrowCException(
                "Cannot connect signal ComponentChanged from PresetLoaderComponent to slot presetchanged "
                "from PresetMultiLoaderComponent");
        mVoices.push_back(voice);
    }
}

// Needs the voices to be collected already, since it looks for reset buttons among them and then
// fills their loaders. The popups sit elsewhere in the tree, so they can only be looked up once
// the whole tree is built.
void PresetMultiLoaderComponent::InitAfterAllGUILoaded(juce::Component* rootView)
{
    DeclarativeUI::SmartComponent::InitAfterAllGUILoaded(rootView);
    auto* treeRoot = dynamic_cast<SmartComponent*>(rootView);
    mSavePopup = treeRoot != nullptr
                     ? dynamic_cast<PresetSavePopup*>(treeRoot->FindChild(PresetSavePopup::kName, true, 0))
                     : nullptr;
    if (mSavePopup == nullptr)
        throw std::runtime_error(
            "Mandatory component preset save popup not found in PresetMultiLoaderComponent");
    bool anyReset = false;
    for (const Voice& voice : mVoices)
        anyReset = anyReset || voice.mReset != nullptr;
    // The message popup serves only the reset question, so a layout without reset buttons may
    // leave it out.
    if (anyReset)
    {
        auto* root = dynamic_cast<SmartComponent*>(rootView);
        mMessagePopup =
            root != nullptr ? dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true, 0)) : nullptr;
        if (mMessagePopup == nullptr)
            throw std::runtime_error(
                "PresetMultiLoaderComponent: Mandatory component MessagePopup not found. "
                "(Required if you have Reset buttons)");
    }
    // The voice loaders no longer follow the manager, so their first content has to come from
    // here.
    CurrentPresetChanged();
}

// Slot numbers count from 1 while the vector counts from 0, so slot 2 reads mSlots[1]. With slot
// 0, or when the preset has fewer slots, the identity of the whole preset is the answer.
PresetDataId PresetMultiLoaderComponent::GetLevelIdentity() const
{
    if (mManager == nullptr)
        return {};
    const PresetData& current = mManager->GetCurrentPreset();
    if (mSlot != 0 && current.mSlots.size() >= mSlot)
        return current.mSlots[mSlot - 1];
    return current.mId;
}

// Goes by the same rule as GetLevelIdentity: slot 2 reads mSlotPresetLists[1], and slot 0 or a
// missing list falls back to the preset's own slots. An empty result means that there are no parts
// to edit.
std::vector<PresetDataId> PresetMultiLoaderComponent::GetLevelList() const
{
    if (mManager == nullptr)
        return {};
    const PresetData& current = mManager->GetCurrentPreset();
    if (mSlot != 0 && current.mSlotPresetLists.size() >= mSlot)
        return current.mSlotPresetLists[mSlot - 1];
    return current.mSlots;
}

void PresetMultiLoaderComponent::PresetManagerChanged()
{
    MultiLoaderLog(CLog::Notice, "PresetMultiLoaderComponent : the preset manager has changed ");
    CurrentPresetChanged();
}

// Rebuilds the voices from the manager in three steps: identities and enablement, then group ids,
// then the selected group and its announcement. The groups are derived from the names afresh each
// time, so a group assignment survives a refresh only if the names in the list express it.
void PresetMultiLoaderComponent::CurrentPresetChanged()
{
    const PresetDataId level = GetLevelIdentity();
    MultiLoaderLog(CLog::Notice, "PresetMultiLoaderComponent : the current preset has changed " +
                                     PresetDataId::ToString(level));
    const std::vector<PresetDataId> list = GetLevelList();
    const bool hasParts = !list.empty();
    for (Voice& voice : mVoices)
    {
        const auto index = static_cast<std::size_t>(voice.mIndex);
        // A voice beyond the end of the list shows the preset of the level itself.
        voice.mIdentity = index < list.size() ? list[index] : level;
        voice.mLoader->SetPreset(voice.mIdentity, false);
        voice.mLoader->setEnabled(hasParts);
        for (SmartComponent* shown : std::initializer_list<SmartComponent*>{
                 voice.mNext, voice.mPrevious, voice.mSave, voice.mReset, voice.mGroupLabel})
            if (shown != nullptr)
                shown->OpenOrClose(hasParts ? 1 : 0);
    }

    mCurrentGroupId = -1;
    if (level.mMode != 0)
    {
        // Holds the first voice of each group, so a position in it is a group id. Names A, B, A
        // give groups 0, 1, 0: the third voice starts with 2, finds A at position 0 and takes
        // that. The pointers stay valid because mVoices does not change size in this loop.
        std::vector<const Voice*> seen;
        for (Voice& voice : mVoices)
        {
            int32_t group = static_cast<int32_t>(seen.size());
            // Without a group label the search is skipped and the voice gets a group of its own,
            // whatever its name.
            if (voice.mGroupLabel != nullptr)
                for (std::size_t k = 0; k < seen.size(); ++k)
                    if (seen[k]->mIdentity.mName == voice.mIdentity.mName)
                    {
                        group = static_cast<int32_t>(k);
                        break;
                    }
            // The id equals the number of groups seen only when no earlier name matched, so this
            // voice opens a new group.
            if (group == static_cast<int32_t>(seen.size()))
                seen.push_back(&voice);
            voice.mGroupId = group;
        }
    }
    else
    {
        for (Voice& voice : mVoices)
            voice.mGroupId = 0;
    }
    for (Voice& voice : mVoices)
        if (voice.mGroupLabel != nullptr)
        {
            voice.mGroupLabel->SetText(std::to_string(voice.mGroupId + 1));
            voice.mGroupLabel->repaint();
        }
    // A refresh selects the group of the first voice again, and -1 remains when there are no
    // voices.
    if (!mVoices.empty())
        mCurrentGroupId = mVoices.front().mGroupId;
    SendSingleStateChanged();
}

// Tells the receivers which voices belong to the selected group, then the name and number of that
// group. In a single preset only voice 0 counts as selected. The name comes from the first voice
// found in the group; if no voice has the selected id, the name and number signals are not sent.
void PresetMultiLoaderComponent::SendSingleStateChanged()
{
    MultiLoaderLog(CLog::Notice, "PresetMultiLoaderComponent : send single state changed ");
    const bool multi = IsLevelMulti();
    for (const Voice& voice : mVoices)
    {
        const bool inGroup = multi ? voice.mGroupId == mCurrentGroupId : voice.mIndex == 0;
        mChildrenStateChanged(voice.mIndex, inGroup ? 1 : 0);
    }
    for (const Voice& voice : mVoices)
        if (voice.mGroupId == mCurrentGroupId)
        {
            const std::string mark = mManager != nullptr ? mManager->GetModifiedMarker() : std::string();
            mCurrentGroupName(voice.mIdentity.mName + mark);
            mCurrentGroupNumber(std::to_string(voice.mGroupId + 1));
            return;
        }
}

// Builds a table in which the position is the group id and the entry is a copy of the group's
// first voice. Unused positions keep index -1 and group -1. With groups 0, 1, 0 for three voices,
// position 0 holds voice 0, position 1 holds voice 1 and position 2 is blank.
std::vector<PresetMultiLoaderComponent::Voice> PresetMultiLoaderComponent::BuildGroupTable() const
{
    Voice blank;
    blank.mIndex = -1;
    std::vector<Voice> table(mVoices.size(), blank);
    for (const Voice& voice : mVoices)
    {
        if (voice.mGroupId < 0 || voice.mGroupId >= static_cast<int32_t>(table.size()))
            continue;
        Voice& entry = table[static_cast<std::size_t>(voice.mGroupId)];
        if (entry.mGroupId == -1)
            entry = voice;
        else if (voice.mSingle != nullptr && voice.mSingle->GetToggleState())
            entry.mSingle = voice.mSingle;
    }
    return table;
}

bool PresetMultiLoaderComponent::IsEnabledGroup(const Voice& entry)
{
    // A voice without a single button cannot be switched off, so its group counts as enabled.
    return entry.mGroupId != -1 && (entry.mSingle == nullptr || entry.mSingle->GetToggleState());
}

void PresetMultiLoaderComponent::SelectGroup(const Voice& entry)
{
    mCurrentGroupId = entry.mGroupId;
    SendSingleStateChanged();
}

// Moves the selection to the next enabled group in the given direction, going round at the ends.
// Direction 0 keeps the current group while it is enabled and otherwise searches forwards; a click
// on a single button uses this. With table groups 0, 1, 2 and a blank fourth entry, a step
// forwards from 2 passes the blank and wraps to 0.
void PresetMultiLoaderComponent::ChangeCurrentGroup(int32_t direction)
{
    const std::vector<Voice> table = BuildGroupTable();
    const int32_t count = static_cast<int32_t>(table.size());
    const int32_t current = mCurrentGroupId;
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t k = 0; k < count; ++k)
        if (table[static_cast<std::size_t>(k)].mGroupId == current)
        {
            if (first == -1)
                first = k;
            last = k;
        }
    const auto at = [&](int32_t k) -> const Voice& { return table[static_cast<std::size_t>(k)]; };
    if (direction == 0)
    {
        if (first != -1 && IsEnabledGroup(at(first)))
        {
            SelectGroup(at(first));
            return;
        }
        MultiLoaderLog(CLog::Notice, "PresetMultiLoaderComponent : No enabled voice with current group id - "
                                     "we have to change the active one's");
        direction = 1;
    }
    // Happens when the last voice of the selected group has been moved to another one.
    if (first == -1)
    {
        // No entry of the current group: any enabled group will do.
        for (int32_t step = 0; step < count; ++step)
        {
            const int32_t k = direction < 0 ? count - 1 - step : step;
            if (IsEnabledGroup(at(k)))
            {
                SelectGroup(at(k));
                return;
            }
        }
        MultiLoaderLog(CLog::Notice,
                       "PresetMultiLoaderComponent : No free group - dont change the active one's");
        return;
    }
    const int32_t start = direction < 0 ? last : first;
    for (int32_t step = 0; step < count; ++step)
    {
        // Adding count before the remainder keeps the index from going negative: from 0 one step
        // back in a table of 4 gives (0 - 1 + 4) % 4 = 3.
        const int32_t k = direction < 0 ? (start - step + count) % count : (start + step) % count;
        if (at(k).mGroupId != current && IsEnabledGroup(at(k)))
        {
            SelectGroup(at(k));
            return;
        }
    }
    // No other group is enabled, so the current one stays selected and is announced again.
    SelectGroup(at(start));
}

void PresetMultiLoaderComponent::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    DeclarativeUI::GuardGuiCallback("ComponentClicked", this,
                                    [&]
                                    {
                                        for (const Voice& voice : mVoices)
                                        {
                                            // Absent buttons are null in the voice, so a null
                                            // component would match the first of them.
                                            if (component == nullptr)
                                                return;
                                            if (component == voice.mSingle)
                                                return ChangeCurrentGroup(0);
                                            if (component == voice.mGroupLabel)
                                                return ShowGroupMenu(voice.mIndex);
                                            if (component == voice.mPrevious)
                                                return StepVoice(voice.mIndex, -1);
                                            if (component == voice.mNext)
                                                return StepVoice(voice.mIndex, 1);
                                            if (component == voice.mSave)
                                                return OpenSavePopup(voice.mIndex);
                                            if (component == voice.mReset)
                                                return ShowResetQuestion(voice.mIndex);
                                        }
                                    });
}

// The popup answers later through OnSaveValidated, which receives only the new id, so the voice is
// remembered here.
void PresetMultiLoaderComponent::OpenSavePopup(int32_t voice)
{
    mSaveVoice = voice;
    if (mSavePopup == nullptr || !IsVoice(voice))
        return;
    mSavePopup->Prepare(GetVoicePresetId(voice), this, voice + 1);
    mSavePopup->Show(std::string());
}

// Loads the neighbour of the voice's preset in the loader's menu list. There is no wrap: at either
// end, or when the list does not hold the current preset, nothing happens.
void PresetMultiLoaderComponent::StepVoice(int32_t voice, int32_t direction)
{
    if (!IsVoice(voice))
        return;
    PresetLoaderComponent& loader = *mVoices[static_cast<std::size_t>(voice)].mLoader;
    PresetPopupMenu& menu = loader.GetPopupMenu();
    // Fills the entries without opening the menu, as the list is empty until the menu has been
    // built.
    if (menu.GetEntries().empty())
        menu.ShowPopupMenu(PresetPopupMenu::kByPack, false);
    const std::vector<PresetMenuEntry>& entries = menu.GetEntries();
    if (entries.empty())
        return;
    const PresetDataId current = menu.GetCurrentEntry().mId;
    int32_t wantedPart = -2;
    // In a single-mode menu the parts of one multi preset are separate entries with the same id,
    // so the step starts from the outermost part to leave the preset altogether. For instrument 13
    // with parts 0 to 11 at positions 0 to 11, a step forwards matches position 11 and takes 12.
    if (menu.GetListMode() == PresetPopupMenu::kSingle && current.mMode == 1)
        wantedPart = direction < 0 ? 0 : LastPartOfInstrument(menu.GetQueryInstrument());
    int32_t match = -1;
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (PresetDataId::IsEqual(entries[k].mId, current) &&
            (wantedPart == -2 || entries[k].mPartIndex == wantedPart))
        {
            match = static_cast<int32_t>(k);
            break;
        }
    const int32_t taken = match + (direction < 0 ? -1 : 1);
    if (match == -1 || taken < 0 || taken >= static_cast<int32_t>(entries.size()))
        return;
    const PresetDataId next = entries[static_cast<std::size_t>(taken)].mId;
    // CopyLoaderPresetToGroup reads the part index from the menu along with the id, so the part of
    // the previous choice must not carry over to the new preset.
    menu.SetCurrentPartIndex(0);
    // Shown without notification, because the next line does the load directly and the connected
    // signal would start it a second time.
    loader.SetPreset(next, false);
    CopyLoaderPresetToGroup(loader.getName().toStdString());
}

// Loads the preset shown by one loader into the voices of its group. The preset is read from the
// loader's menu, so a caller has to set it there first. An unknown loader name is ignored.
void PresetMultiLoaderComponent::CopyLoaderPresetToGroup(const std::string& loaderName)
{
    if (mManager == nullptr)
        return;
    const Voice* chosen = nullptr;
    for (const Voice& voice : mVoices)
        if (voice.mLoader->getName().toStdString() == loaderName)
        {
            chosen = &voice;
            break;
        }
    if (chosen == nullptr)
        return;
    // Taken as copies, since the loop below sets the loaders' presets and so writes to the menu
    // this entry came from.
    const PresetMenuEntry entry = chosen->mLoader->GetPopupMenu().GetCurrentEntry();
    const PresetDataId identity = entry.mId;
    const int32_t group = chosen->mGroupId;
    // A voice holds one single preset. Only a menu that lists multi presets
    // as whole items can offer one whole; the parts of a multi preset, part
    // 0 included, come from a single-mode menu's part items and load.
    if (identity.mMode != 0 && chosen->mLoader->GetPopupMenu().GetListMode() != PresetPopupMenu::kSingle)
    {
        MultiLoaderLog(
            CLog::Error,
            "PresetMultiLoaderComponent : a whole multi preset cannot be loaded into one voice : " +
                PresetDataId::ToString(identity));
        // The loader already shows the refused choice, so it is put back to the preset the voice
        // still holds.
        chosen->mLoader->SetPreset(chosen->mIdentity, false);
        return;
    }

    WrapperLib::IUndoSystem* undo = mManager->GetUndoSystem();
    // A transaction that a caller has already opened is joined and left open; only one started
    // here is closed here.
    const bool opened = undo != nullptr && !undo->IsTransactionOpen();
    if (opened)
        undo->BeginTransaction("Group " + std::to_string(group + 1) + " Load : " + identity.mName, true);
    const auto close = [&]
    {
        if (opened)
            undo->EndTransaction(false);
    };
    // A load that throws must not leave the transaction open, or later changes would end up in
    // this undo step. The exception is passed on after closing.
    try
    {
        for (Voice& voice : mVoices)
            if (voice.mGroupId == group)
            {
                // The same file and part are loaded once for each voice of the group, and a voice
                // takes its new identity only after its own load has returned.
                mManager->LoadPresetFromFile(identity, entry.mPartIndex, voice.mIndex);
                voice.mLoader->SetPreset(identity, false);
                voice.mIdentity = identity;
            }
        // The manager's list has to hold the new identities before the selected group is announced
        // to the receivers.
        SyncVoicesToPresetManager();
        SendSingleStateChanged();
    }
    catch (...)
    {
        close();
        throw;
    }
    close();
}

juce::PopupMenu PresetMultiLoaderComponent::BuildGroupMenu(int32_t) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    const std::vector<Voice> table = BuildGroupTable();
    int32_t firstFree = -1;
    // Item ids are the group id plus 1, because JUCE answers 0 for a dismissed menu. With four
    // voices in groups 0, 1 and 2, the items 1 to 3 name the groups and the new group is item 4,
    // which ShowGroupMenu turns back into group 3.
    for (std::size_t j = 0; j < table.size(); ++j)
    {
        if (table[j].mGroupId == -1)
        {
            if (firstFree == -1)
                firstFree = static_cast<int32_t>(j);
            continue;
        }
        menu.addItem(static_cast<int>(j) + 1, "G" + std::to_string(j + 1) + ": " + table[j].mIdentity.mName,
                     true, false);
    }
    menu.addSeparator();
    // With no free group the item answers a group past the voices, which
    // changes nothing, as a dismissed menu.
    const int32_t newGroup = firstFree != -1 ? firstFree : static_cast<int32_t>(table.size());
    menu.addItem(newGroup + 1, "Create New group", firstFree != -1, false);
    return menu;
}

void PresetMultiLoaderComponent::ShowGroupMenu(int32_t voice)
{
    if (!IsVoice(voice))
        return;
    // The menu answers through a callback, by which time the component may be gone.
    const juce::Component::SafePointer<PresetMultiLoaderComponent> self(this);
    juce::PopupMenu menu = BuildGroupMenu(voice);
    auto options = juce::PopupMenu::Options();
    if (auto* label = mVoices[static_cast<std::size_t>(voice)].mGroupLabel)
        options = options.withTargetComponent(label);
    LaunchPopupMenu(menu, options,
                    [self, voice](int result)
                    {
                        if (self == nullptr || result == 0)
                            return;
                        DeclarativeUI::GuardGuiCallback("group menu", self.getComponent(),
                                                        [&] { self->AssignGroupId(voice, result - 1); });
                    });
}

// This component is recorded as the owner of the change, which is how StopListening can purge the
// steps whose functions capture it. Without an undo system the change simply goes unrecorded.
void PresetMultiLoaderComponent::RecordChange(std::function<bool()> redo, std::function<bool()> undo,
                                              const std::string& name)
{
    if (mManager == nullptr)
        return;
    if (WrapperLib::IUndoSystem* history = mManager->GetUndoSystem())
        history->RecordFunctionChange(std::move(redo), std::move(undo), name, this);
}

// Moves a voice into a group. An empty group leaves the voice its sound and at most changes its
// name; an occupied one makes it a copy of the group's first voice, in both identity and
// parameters.
void PresetMultiLoaderComponent::AssignGroupId(int32_t voice, int32_t group)
{
    // Also turns away the menu's new-group item when no group is free, since its id lies just past
    // the last voice.
    if (!IsVoice(voice) || group < 0 || group >= static_cast<int32_t>(mVoices.size()))
        return;
    Voice& moved = mVoices[static_cast<std::size_t>(voice)];
    // Read before the move, as the undo step needs the group the voice came from.
    const int32_t old = moved.mGroupId;
    RecordChange(
        [this, voice, group]
        { return DeclarativeUI::GuardGuiCallback("redo", this, [&] { AssignGroupId(voice, group); }); },
        [this, voice, old]
        { return DeclarativeUI::GuardGuiCallback("undo", this, [&] { AssignGroupId(voice, old); }); },
        "Assign Voice " + std::to_string(voice + 1) + " to Group : " + std::to_string(old + 1) + " --> " +
            std::to_string(group + 1));

    // Built before the voice gets its new id; otherwise the voice itself would fill an empty
    // target group and the two cases below could not be told apart.
    const std::vector<Voice> table = BuildGroupTable();
    const Voice& target = table[static_cast<std::size_t>(group)];
    MultiLoaderLog(CLog::Notice,
                   "Assign Voice to group " + std::to_string(target.mGroupId) + " not yet assigned");
    moved.mGroupId = group;
    if (moved.mGroupLabel != nullptr)
    {
        moved.mGroupLabel->SetText(std::to_string(group + 1));
        moved.mGroupLabel->repaint();
    }

    if (target.mIndex == -1)
    {
        bool shared = false;
        // Looks for a voice outside the new group with the same name. CurrentPresetChanged groups
        // by name and would join the two again.
        for (const Voice& other : mVoices)
            shared = shared || (other.mIndex != voice && other.mIdentity.mName == moved.mIdentity.mName &&
                                other.mGroupId != group);
        if (!shared)
            return;
        // Its own name keeps the voice apart at the next refresh. The
        // suffix written last time is replaced whatever its length.
        std::string& name = moved.mIdentity.mName;
        // The old suffix is cut only if the name still ends with it, because a load may have given
        // the voice another name since.
        if (moved.mSuffixed && name.size() >= moved.mSuffix.size() &&
            name.compare(name.size() - moved.mSuffix.size(), moved.mSuffix.size(), moved.mSuffix) == 0)
            name.erase(name.size() - moved.mSuffix.size());
        // Uses the id counted from 0: two voices named "Pad" share group 0, and moving one to
        // group 1 renames it "Pad (1)", while its label shows 2.
        moved.mSuffix = " (" + std::to_string(group) + ")";
        name += moved.mSuffix;
        moved.mSuffixed = true;
        MultiLoaderLog(CLog::Notice, "Update Preset Name on voice " + std::to_string(voice) + " to " + name);
        moved.mLoader->SetPreset(moved.mIdentity, false);
        // The new name has to reach the manager's list, from which the next refresh reads it.
        SyncVoicesToPresetManager();
        return;
    }

    const int32_t source = target.mIndex;
    MultiLoaderLog(CLog::Notice, "Copy voice " + std::to_string(source) + " to " + std::to_string(voice) +
                                     " onto group " + std::to_string(target.mGroupId));
    // From here on the moved voice carries the same name as the group, so a refresh keeps them
    // together.
    const PresetDataId taken = mVoices[static_cast<std::size_t>(source)].mIdentity;
    moved.mLoader->SetPreset(taken, false);
    moved.mIdentity = taken;
    SyncVoicesToPresetManager();
    SendSingleStateChanged();
    if (mManager == nullptr)
        return;
    const int32_t slot = mManager->GetCurrentSlot();
    // Opened before the parameters are touched and closed when the method is left, also by an
    // exception.
    VoiceLoadingBracket loading(*mManager, slot);
    // Comes before the pointer returned by GetPresetParamWrapper is dereferenced on the next line.
    mManager->RequirePresetParamWrapper();
    IPresetParamWrapper& wrapper = *mManager->GetPresetParamWrapper();
    wrapper.SelectForChildCopy();
    CopyChildParameters(wrapper, source, voice, slot);
}

// Turns the voice chosen in OpenSavePopup into a single preset of its own, writes the file, and
// then loads it back into the voice's whole group, so the group ends up sharing the saved preset.
void PresetMultiLoaderComponent::OnSaveValidated(const PresetDataId& id)
{
    DeclarativeUI::GuardGuiCallback(
        "OnSaveValidated", this,
        [&]
        {
            const int32_t voice = mSaveVoice;
            if (mManager == nullptr || !IsVoice(voice))
                return;
            const int32_t slot = mManager->GetCurrentSlot();
            mManager->RequirePresetParamWrapper();
            IPresetParamWrapper& wrapper = *mManager->GetPresetParamWrapper();
            PresetData data = BuildChildPresetData(wrapper, voice, slot);
            // When a part is being edited, its values are first brought out of the part's place,
            // and the lists of the surrounding preset are dropped.
            if (slot != 0)
            {
                data.mId.mInstrumentId = InstrumentIds::kThisProduct;
                data.mSlots.clear();
                data.mSlotPresetLists.clear();
                data.TakePartValues(static_cast<unsigned>(slot));
            }
            // This identity stands only during the conversion; the one chosen in the popup
            // replaces it below.
            data.mId = GetVoicePresetId(voice);
            // A single preset keeps its values under child 0 whichever voice it was made from, so
            // those of voice 2, for example, move from child 2 to child 0. ResetVoice likewise
            // loads its single preset as part 0.
            data.ConvertPresetChildXToChildY(voice, 0);
            data.mId.mMode = 0;
            data.mSlots.clear();
            data.mSlotPresetLists.clear();
            data.mId = id;
            // Without a name and a pack nothing is written, and only the refresh at the end takes
            // place.
            if (!id.mName.empty() && !id.mPackName.empty())
            {
                PresetData::RefreshVersions(wrapper, data);
                // A group reloaded from a file that was never
                // written would lose the voice's edits.
                if (!mManager->SaveToFileFromFullPath(data, 0, false, true))
                {
                    GetLogger().Log("preset", CLog::Error,
                                    "PresetMultiLoaderComponent : could not save voice ", voice + 1, " as ",
                                    PresetDataId::ToString(id), ", the voice keeps its preset");
                    return;
                }
                Voice& saved = mVoices[static_cast<std::size_t>(voice)];
                // CopyLoaderPresetToGroup takes the preset from the loader's menu, so the new id
                // has to be there first.
                saved.mLoader->SetPreset(id, false);
                CopyLoaderPresetToGroup(saved.mLoader->getName().toStdString());
            }
        });
    // Runs in a guard of its own, so the voices are refreshed from the manager also when the save
    // above returned early.
    DeclarativeUI::GuardGuiCallback("OnSaveValidated", this, [&] { CurrentPresetChanged(); });
}

void PresetMultiLoaderComponent::ShowResetQuestion(int32_t voice)
{
    if (mMessagePopup == nullptr)
        throw std::runtime_error(
            "PresetMultiLoaderComponent: MessagePopup not found. (Required if you have Reset buttons)");
    // The answer comes when a button is pressed, so the callback must not rely on this component
    // still existing.
    const juce::Component::SafePointer<PresetMultiLoaderComponent> self(this);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Reset");
    mMessagePopup->SetMessage("Are you sure you want to reset this " + mSingleWord + " ?");
    mMessagePopup->SetButton(
        0, "Reset",
        [self, voice]
        {
            if (self != nullptr)
                DeclarativeUI::GuardGuiCallback("reset", self.getComponent(),
                                                [&] { self->ResetVoice(voice); });
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Show(std::string());
}

// Resets one voice and leaves the other members of its group alone. With a reset preset name, the
// factory preset of that name is loaded; without one, an empty preset is applied to the voice's
// own parameters.
void PresetMultiLoaderComponent::ResetVoice(int32_t voice)
{
    if (!IsVoice(voice) || mManager == nullptr)
        return;
    Voice& reset = mVoices[static_cast<std::size_t>(voice)];
    PresetLoaderComponent& loader = *reset.mLoader;
    // Clears the loader first, so it stays blank unless the list read back after a load supplies
    // an identity.
    loader.SetPreset(PresetDataId(), false);
    loader.repaint();
    if (!mResetPresetName.empty())
    {
        PresetDataId identity;
        identity.mName = mResetPresetName;
        identity.mPackName = "Factory";
        identity.mMode = 0;
        // Keeps the voice's own instrument, so the reset preset is asked for under the instrument
        // the voice was using.
        identity.mInstrumentId = reset.mIdentity.mInstrumentId;
        mManager->LoadPresetFromFile(identity, 0, voice);
        // Read back after the load, so the voice shows what the manager's list now holds for it
        // instead of the identity that was asked for.
        const std::vector<PresetDataId> list = GetLevelList();
        if (static_cast<std::size_t>(voice) < list.size())
        {
            loader.SetPreset(list[static_cast<std::size_t>(voice)], false);
            reset.mIdentity = list[static_cast<std::size_t>(voice)];
        }
    }
    else
    {
        const int32_t slot = mManager->GetCurrentSlot();
        VoiceLoadingBracket loading(*mManager, slot);
        mManager->RequirePresetParamWrapper();
        IPresetParamWrapper& wrapper = *mManager->GetPresetParamWrapper();
        wrapper.SelectForChildCopy();
        PresetData empty;
        // The ids cover this voice within the current slot only, so the parameters of the other
        // voices are not written.
        for (const uint32_t id : GetChildParameterIds(wrapper, voice, slot))
            wrapper.ApplyPresetValue(empty, id);
    }
    // Sent after the load or the parameter changes, so a receiver already finds the reset values.
    mSingleWasReset(voice);
    SyncVoicesToPresetManager();
    SendSingleStateChanged();
}

// Renames the presets of the whole group in the manager's list. Groups are formed by name, so
// renaming a single member would split it off at the next refresh.
void PresetMultiLoaderComponent::SetSingleName(const std::string& name, int32_t voice)
{
    if (!IsVoice(voice) || mManager == nullptr)
        return;
    const int32_t group = mVoices[static_cast<std::size_t>(voice)].mGroupId;
    WrapperLib::IUndoSystem* undo = mManager->GetUndoSystem();
    PresetData& current = mManager->GetCurrentPresetRef();
    for (Voice& member : mVoices)
    {
        if (member.mGroupId != group)
            continue;
        const PresetDataId old = GetVoicePresetId(member.mIndex);
        // The undo and redo functions call this same method; without the test for IsApplying they
        // would record new steps while being applied. An unchanged name is not recorded either.
        if (undo != nullptr && !undo->IsApplying() && old.mName != name)
            RecordChange(
                [this, name, voice] {
                    return DeclarativeUI::GuardGuiCallback("redo", this, [&] { SetSingleName(name, voice); });
                },
                [this, oldName = old.mName, voice] {
                    return DeclarativeUI::GuardGuiCallback("undo", this,
                                                           [&] { SetSingleName(oldName, voice); });
                },
                "Single " + std::to_string(voice + 1) + " rename : " + old.mName + " --> " + name);
        // Stays null when the preset has no list for this part, and then nothing is renamed or
        // announced. For slot 1 the list is mSlotPresetLists[0].
        std::vector<PresetDataId>* list = nullptr;
        if (mSlot == 0)
            list = &current.mSlots;
        else if (current.mSlotPresetLists.size() >= mSlot)
            list = &current.mSlotPresetLists[mSlot - 1];
        const auto index = static_cast<std::size_t>(member.mIndex);
        if (list != nullptr && index < list->size())
        {
            (*list)[index].mName = name;
            mManager->SetModified(true);
            // On slot 0 the renamed preset itself is announced; for a part it is the part's
            // preset, with the voice given by the index.
            const PresetDataId announced =
                mSlot == 0 ? (*list)[index]
                           : (current.mSlots.size() >= mSlot ? current.mSlots[mSlot - 1] : current.mId);
            mManager->NotifyPresetSelected(announced, static_cast<int>(mSlot), member.mIndex);
        }
        const std::vector<PresetDataId> level = GetLevelList();
        if (index < level.size())
        {
            // Setting the preset writes the bare name, so the mark is added again after it.
            member.mLoader->SetPreset(level[index], false);
            member.mLoader->UpdateModifiedMark();
        }
    }
}

void PresetMultiLoaderComponent::PresetSelected(const PresetDataId&, int slot, int index)
{
    // An index of -1 names no voice, and an announcement for another slot concerns voices that are
    // not shown here.
    if (index != -1 && slot == static_cast<int>(mSlot))
        UpdateModifiedMarks(index);
}

void PresetMultiLoaderComponent::PresetManagerGone(IPresetManager&)
{
    // The other methods test this pointer, so they turn into no-ops or empty answers, and
    // StopListening leaves the manager alone.
    mManager = nullptr;
}

// Marks the loaders of the voice's group, and announces the selected group's name again when the
// mark is new there.
void PresetMultiLoaderComponent::UpdateModifiedMarks(int32_t voice)
{
    if (!IsVoice(voice) || mManager == nullptr)
        return;
    const Voice& changed = mVoices[static_cast<std::size_t>(voice)];
    const std::string text = changed.mLoader->GetShownText();
    const std::string mark = mManager->GetModifiedMarker();
    // Has to be worked out before the loop, which adds the mark to this very text. Without it the
    // group name would be sent again on each further edit.
    const bool alreadyMarked = !text.empty() && mark.size() == 1 && text.back() == mark.back();
    for (const Voice& member : mVoices)
        if (member.mIndex == voice || member.mGroupId == changed.mGroupId)
            member.mLoader->UpdateModifiedMark();
    if (!alreadyMarked && changed.mGroupId == mCurrentGroupId)
        mCurrentGroupName(changed.mIdentity.mName + mark);
}

// Writes the voices' identities into the list being edited, up to the shorter of the two: with
// three list entries and four voices, the last voice is left out. The list never grows here. The
// notification goes out even if there is no list.
void PresetMultiLoaderComponent::SyncVoicesToPresetManager()
{
    if (mManager == nullptr)
        return;
    if (std::vector<PresetDataId>* list = IPresetManager::EditedListOf(*mManager))
        for (std::size_t k = 0; k < list->size() && k < mVoices.size(); ++k)
            (*list)[k] = mVoices[k].mIdentity;
    mManager->NotifyCurrentPresetSelected(mManager->GetCurrentSlot());
}

// Answers what the loader's menu holds, which may be a fresh choice that has not yet reached
// mIdentity. An index that is no voice gives a default id.
PresetDataId PresetMultiLoaderComponent::GetVoicePresetId(int32_t voice) const
{
    if (!IsVoice(voice))
        return {};
    return mVoices[static_cast<std::size_t>(voice)].mLoader->GetPopupMenu().GetCurrentEntry().mId;
}

void RegisterPresetMultiLoaderFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("presetmultiloader", [](const DeclarativeUI::SmartComponent::Node* node,
                                         const std::string& name, DeclarativeUI::SShared& shared)
                 { return PresetMultiLoaderComponent::Create(node, name, shared); });
}

} // namespace Velkaro::JuceVelkaroLib
