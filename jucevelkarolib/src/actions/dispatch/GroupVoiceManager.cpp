/*
 * Keeps track of which group of voices is being edited and lets a popup menu move a voice to
 * another group. Each voice pairs an edit button with a combo box whose displayed index is the
 * voice's group. Clicks, menu results, parameter changes and the slot all end in Announce, which
 * updates the buttons and emits the current group. Moving a voice to a new group first copies the
 * edited group's child parameters there through the preset manager. All raw component pointers
 * live in mVoices, which is emptied as soon as one watched component is deleted.
 */
#include "jucevelkarolib/src/actions/dispatch/GroupVoiceManager.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetChildParameters.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/Combobox.h"

namespace Velkaro::JuceVelkaroLib
{

using namespace DeclarativeUI;

namespace
{

void LogParameterError(int line, const char* operation, const std::string& message)
{
    GetLogger().Log("parameters", CLog::Error, GroupVoiceManager::kSource, ":", line, " [ ", operation, " ] ",
                    message);
}

// The preset manager the plug-in gave the build, else the one the builder
// was made with.
IPresetManager* PresetManagerOf(const DeclarativeUI::SShared& shared)
{
    if (shared.mPresetManager != nullptr)
        return shared.mPresetManager;
    return shared.mGenerator == nullptr ? nullptr : shared.mGenerator->GetPresetManager();
}

} // namespace

// The listener name gets a "_Listener" suffix, and the single parameter id is wrapped in a list
// for IViewControlled.
GroupVoiceManager::GroupVoiceManager(const std::string& name, std::int32_t voices,
                                     IPresetManager* presetManager, IParameterControllerGenerator* generator,
                                     std::uint32_t paramId)
    : ISmartComponentListener(name + "_Listener"),
      IViewControlled(generator, std::vector<std::uint32_t>{paramId}, nullptr), mPresetManager(presetManager),
      mVoiceCount(voices)
{
    RegisterSignal("CurrentEditedGroupChanged", e_void_int, &mCurrentEditedGroupChanged);
    RegisterSlot<void()>("EditGroup1", e_void_void, [this] { Refresh(); });
}

GroupVoiceManager::~GroupVoiceManager()
{
    *mAlive = false;
    // Slot connections go before the voices, because the slot's lambda captures this and would run
    // Refresh on an object being destroyed.
    ReleaseSlotConnections();
    StopWatching();
}

void GroupVoiceManager::StopWatching()
{
    // The list is moved to a local first, so mVoices is already empty while the listeners are
    // removed. The clear that follows is needed because a moved-from vector is only guaranteed to
    // be valid, not empty.
    const std::vector<SVoice> voices = std::move(mVoices);
    mVoices.clear();
    for (const SVoice& voice : voices)
    {
        voice.mEditButton->RemoveListener(this);
        voice.mGroupCombobox->RemoveListener(this);
    }
}

std::unique_ptr<ISmartComponentListener> GroupVoiceManager::Create(const Node* node, const std::string& name,
                                                                   SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    const auto* voicesAttribute = node->first_attribute("nb-voices");
    UIBuilderUtils::CheckRequiredAttribute(voicesAttribute, kSource, __LINE__, "nb-voices", "");
    const double voicesValue =
        UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*voicesAttribute), shared.mNumericConstants);
    // The first test is written negated so that NaN, for which every comparison is false, is
    // rejected too. The fraction is cut off before the range check, so 7.9 counts as 7 voices.
    if (!(std::trunc(voicesValue) >= 0.0) || std::trunc(voicesValue) > 4096.0)
        ThrowCException("GroupVoiceManager " + name +
                            ": nb-voices out of range: " + xml_tools::ValueOf(*voicesAttribute),
                        {kSource});
    const auto voices = static_cast<std::int32_t>(std::trunc(voicesValue));
    const ParametersAttributes parameters =
        ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param");
    // Prefers the single parameter id, then the first of the list, and falls back to kNoParamId,
    // so a manager can be built without a parameter.
    const std::uint32_t paramId = parameters.currentParamId >= 0
                                      ? static_cast<std::uint32_t>(parameters.currentParamId)
                                  : parameters.paramIds.empty() ? IViewControlled::kNoParamId
                                                                : parameters.paramIds.front();
    auto manager = std::make_unique<GroupVoiceManager>(name, voices, PresetManagerOf(shared),
                                                       shared.mGenerator, paramId);
    if (const auto* prefix = node->first_attribute("group-prefix"))
        manager->mGroupPrefix = xml_tools::ValueOf(*prefix);

    UIBuilderUtils::PreprocessXmlNodeWith(
        *node, shared,
        [&](const Node& child)
        {
            if (xml_tools::NameOf(child) != "children")
                return;
            const auto component = [&](const char* attribute) -> SmartComponent*
            {
                const auto* found = child.first_attribute(attribute);
                UIBuilderUtils::CheckRequiredAttribute(found, kSource, __LINE__, attribute, "");
                const std::string value =
                    UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*found), shared.mTextConstants);
                SmartComponent* c = UIBuilderUtils::FindComponent(shared, value);
                if (c == nullptr)
                    ThrowCException("Child component " + value + " not found for GroupVoiceManager " + name,
                                    {kSource});
                return c;
            };
            SmartComponent* group = component("group_component");
            auto* combobox = dynamic_cast<Combobox*>(group);
            // The failed cast is null, so the message takes the name from the uncast component,
            // which the lambda has already checked.
            if (combobox == nullptr)
                ThrowCException("Child component " + group->getName().toStdString() +
                                    " should be a combobox for GroupVoiceManager " + name,
                                {kSource});
            SmartComponent* edit = component("edit_component");
            auto* button = dynamic_cast<Button*>(edit);
            if (button == nullptr)
                ThrowCException("Child component " + edit->getName().toStdString() +
                                    " should be a button for GroupVoiceManager " + name,
                                {kSource});
            manager->AddVoice(button, combobox);
            // The check runs after the voice is added, so the message gives the count that was
            // reached. The exception destroys the manager, whose destructor removes the listeners
            // added so far.
            if (static_cast<std::int32_t>(manager->mVoices.size()) > manager->mVoiceCount)
                ThrowCException("Too many children [" + std::to_string(manager->mVoices.size()) +
                                    "] for component " + manager->GetListenerName() +
                                    "[Max=" + std::to_string(manager->mVoiceCount) + "]",
                                {kSource});
        },
        UIBuilderUtils::kPublishNumbers);
    return manager;
}

void GroupVoiceManager::AddVoice(Button* editButton, Combobox* groupCombobox)
{
    editButton->AddListener(this);
    groupCombobox->AddListener(this);
    SVoice voice;
    // Voices are numbered from 0 in the order they are added, which is also their position in
    // mVoices.
    voice.mIndex = static_cast<std::int32_t>(mVoices.size());
    voice.mEditButton = editButton;
    voice.mGroupCombobox = groupCombobox;
    mVoices.push_back(voice);
}

// Turns on the edit button of every voice whose box shows the current group and turns off the
// others, so several buttons can be on together. The signal is emitted last, when the buttons
// already agree with it.
void GroupVoiceManager::Announce()
{
    GetLogger().Log("gui", CLog::Notice, "GroupVoiceManager : GroupChanged ");
    for (const SVoice& voice : mVoices)
        voice.mEditButton->SetToggleState(voice.mGroupCombobox->GetParamIdxDisplayed() ==
                                          mCurrentEditedGroup);
    mCurrentEditedGroupChanged(mCurrentEditedGroup);
}

// Returns the group a voice's box displays, or 0 after logging an error when the voice or the
// displayed value is out of range. Valid groups run from 0 to mVoiceCount - 1, so there are as
// many possible groups as voices.
int GroupVoiceManager::GetVoiceGroupIdx(int voice)
{
    if (voice < 0 || voice >= mVoiceCount || static_cast<std::size_t>(voice) >= mVoices.size())
    {
        LogParameterError(__LINE__, "GetVoiceGroupIdx",
                          "GroupVoiceManager : Invalid Voice Idx : " + std::to_string(voice));
        return 0;
    }
    Combobox* combobox = mVoices[static_cast<std::size_t>(voice)].mGroupCombobox;
    const int value = combobox->GetParamIdxDisplayed();
    if (value >= 0 && value < mVoiceCount)
        return value;
    LogParameterError(__LINE__, "GetVoiceGroupIdx",
                      "GroupVoiceManager : Invalid Value for GroupID recorded for combobox " +
                          combobox->getName().toStdString() + " : " + std::to_string(value));
    return 0;
}

// Makes the first voice's group the edited one and announces it. With no voices the current group
// stays, but it is still announced.
void GroupVoiceManager::Refresh()
{
    if (!mVoices.empty())
        mCurrentEditedGroup = GetVoiceGroupIdx(0);
    Announce();
}

juce::PopupMenu GroupVoiceManager::BuildGroupMenu()
{
    // The set removes duplicates and sorts the groups for the menu.
    std::set<int> groups;
    for (std::size_t i = 0; i < mVoices.size(); ++i)
        groups.insert(GetVoiceGroupIdx(static_cast<int>(i)));
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    // Item ids are the group plus 1, because PopupMenu keeps 0 for a dismissed menu. With 4 voices
    // in groups 0 and 2 the items have ids 1 and 3, and the entry for a new group has id 5.
    for (const int group : groups)
        menu.addItem(group + 1, mGroupPrefix + std::to_string(group + 1), true, false);
    // Once every possible group is in use there is no free one left, so the entry for a new group
    // is not offered.
    if (static_cast<std::int32_t>(groups.size()) != mVoiceCount)
    {
        menu.addSeparator();
        menu.addItem(mVoiceCount + 1, "Create New group");
    }
    return menu;
}

void GroupVoiceManager::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    for (std::size_t i = 0; i < mVoices.size(); ++i)
    {
        // A copy, not a reference: Announce emits a signal, and a handler that empties mVoices
        // would leave a reference dangling.
        const SVoice voice = mVoices[i];
        if (component == voice.mEditButton)
        {
            mCurrentEditedGroup = GetVoiceGroupIdx(static_cast<int>(i));
            Announce();
            continue;
        }
        if (component == voice.mGroupCombobox)
        {
            // The callback may run long after this method returns. It therefore checks that the
            // manager still exists through the weak token and that the box does through the
            // SafePointer before it uses either.
            juce::Component::SafePointer<Combobox> combobox(voice.mGroupCombobox);
            std::weak_ptr<bool> alive = mAlive;
            const int index = static_cast<int>(i);
            LaunchPopupMenu(BuildGroupMenu(),
                            juce::PopupMenu::Options().withTargetComponent(voice.mGroupCombobox),
                            [this, alive, combobox, index](int result)
                            {
                                const auto token = alive.lock();
                                if (token == nullptr || !*token || combobox == nullptr)
                                    return;
                                OnGroupMenuResult(index, result);
                            });
            return;
        }
    }
}

void GroupVoiceManager::OnGroupMenuResult(int voice, int result)
{
    // The voice list may have been emptied while the menu was open.
    if (voice < 0 || static_cast<std::size_t>(voice) >= mVoices.size())
        return;
    // Undoes the offset of BuildGroupMenu. With 4 voices, id 3 gives group 2, id 5 gives 4 and
    // means a new group, and a dismissed menu gives -1, which is logged but assigns nothing.
    const int r = result - 1;
    if (r != mVoiceCount)
    {
        GetLogger().Log("gui", CLog::Notice, "Assign Voice ", voice, " to group ", r);
        if (r >= 0)
            AssignVoiceToGroup(voice, r);
        return;
    }
    // Collects the groups in use again, since they may have changed while the menu was open, and
    // then takes the lowest unused number: groups 0, 1 and 3 in use give 2.
    std::set<int> used;
    for (std::size_t i = 0; i < mVoices.size(); ++i)
        used.insert(GetVoiceGroupIdx(static_cast<int>(i)));
    int free = -1;
    for (int g = 0; g < mVoiceCount && free < 0; ++g)
        if (used.count(g) == 0)
            free = g;
    GetLogger().Log("gui", CLog::Notice, "Assign Voice ", voice, " to NEW group ", free);
    if (mPresetManager == nullptr)
        return;
    const int slot = mPresetManager->GetCurrentSlot();
    // The wrapper is checked before the loading state is set, and the state
    // is cleared however the copy ends.
    mPresetManager->RequirePresetParamWrapper();
    IPresetParamWrapper* wrapper = mPresetManager->GetPresetParamWrapper();
    {
        // The guard clears the loading state when the block ends, also on an exception. The block
        // closes before AssignVoiceToGroup, so the voice is moved only after loading has ended.
        mPresetManager->SetPresetLoading(true, slot);
        struct EndLoading
        {
            IPresetManager& manager;
            int slot;
            ~EndLoading() { manager.SetPresetLoading(false, slot); }
        } endLoading{*mPresetManager, slot};
        if (free >= 0)
        {
            wrapper->SelectForChildCopy();
            // The edited group is the source of the copy, with group 0 standing in for a negative
            // number.
            CopyChildParameters(*wrapper, mCurrentEditedGroup < 0 ? 0 : mCurrentEditedGroup, free, slot);
        }
    }
    if (free >= 0)
        AssignVoiceToGroup(voice, free);
}

// Writes the group to every parameter bound to the voice's box, then makes it the edited group. A
// box without bindings skips the writes, yet the group is still selected and announced.
void GroupVoiceManager::AssignVoiceToGroup(int voice, int group)
{
    if (voice < 0 || static_cast<std::size_t>(voice) >= mVoices.size())
        return;
    Combobox* combobox = mVoices[static_cast<std::size_t>(voice)].mGroupCombobox;
    if (combobox->GetBindingCount() > 0)
    {
        const int n = combobox->GetParamItemCount(combobox->GetParamIdFromIdx(0));
        // The index is normalized with the item count of the first bound parameter: group 2 of 5
        // items gives 2 / 4 = 0.5. One item or fewer gives 0, which avoids dividing by zero.
        const float value = n <= 1 ? 0.0f : static_cast<float>(group) / static_cast<float>(n - 1);
        for (std::size_t i = 0; i < combobox->GetBindingCount(); ++i)
            combobox->SetParamValue(combobox->GetBinding(i).paramId, true, value);
        // What listens to the box hears of the move as of a choice in it.
        DeclarativeUI::SignalSlotEntry entry;
        // The type is compared before the any_cast, which throws if the entry holds a pointer to
        // another kind of signal.
        if (combobox->GetSignal("ParameterValueChangedWithParamId", entry) &&
            entry.type == DeclarativeUI::e_void_int_float)
            (*boost::any_cast<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_float>*>(entry.value))(
                static_cast<int>(combobox->GetParamIdFromIdx(0)), value);
    }
    mCurrentEditedGroup = group;
    Announce();
}

void GroupVoiceManager::ComponentBeingDeleted(SmartComponent* component)
{
    // Stops watching every survivor too: none of them reports to it again.
    std::vector<SVoice> voices = std::move(mVoices);
    mVoices.clear();
    for (const SVoice& voice : voices)
    {
        // The component being deleted is left out, so only its surviving partners get a
        // RemoveListener call. With mVoices empty, later clicks match nothing and a pending menu
        // result is dropped.
        if (voice.mEditButton != component)
            voice.mEditButton->RemoveListener(this);
        if (voice.mGroupCombobox != component)
            voice.mGroupCombobox->RemoveListener(this);
    }
}

void GroupVoiceManager::OnParameterChanged(std::uint32_t paramId)
{
    IParameterController* controller = GetParameterController(paramId);
    if (controller == nullptr)
        return;
    const int g = controller->GetItemIndex();
    // An unchanged group is not announced again, which avoids repeated signals when this object
    // has already set the same group itself.
    if (g == mCurrentEditedGroup)
        return;
    mCurrentEditedGroup = g;
    Announce();
}

} // namespace Velkaro::JuceVelkaroLib
