// The tutorial action: its element, its set of tutorials, the widgets it
// finds once the GUI is built, the first-start invitation and the routing
// help.

#include "jucevelkarolib/src/tutorials/TutorialAction.h"

#include <algorithm>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/Singleton.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/layout/ITutorialFollower.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/tutorials/TutoFocusComponent.h"
#include "jucevelkarolib/src/tutorials/TutoListComponent.h"
#include "jucevelkarolib/src/tutorials/TutoTextDisplay.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;
using DeclarativeUI::SShared;

namespace
{

// Both widgets are found by fixed names: a missing popup makes the invitation throw, while a
// missing toolbar only leaves its "Yes" button without effect.
constexpr const char* kFirstStartPopupName = "First Start MessagePopup";
constexpr const char* kPresetToolbarName = "ToolbarPreset";
constexpr const char* kWelcomeMessage =
    "Hello! Thank you for installing this Velkaro plugin. Would you like to "
    "take a quick tour of some of its features?";

// The host names whose item texts carry a version or a maker: the routing
// help is written once per host.
constexpr const char* kTutorialHostNames[] = {"Ableton Live", "Cakewalk", "Steinberg Cubase"};

// A widget that exists under the name but has another type comes back as null too, so callers
// cannot tell it from a missing one.
template <typename T> T* FindTutorialWidget(const SShared& shared, const std::string& name)
{
    return dynamic_cast<T*>(UIBuilderUtils::FindComponent(shared, name));
}

} // namespace

// The tutorials arrive already read in settings. The order of paramIds matters: GetBinding(0) is
// later taken to be the element's own parameter, whatever ids follow.
TutorialAction::TutorialAction(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<std::uint32_t>& paramIds, IPresetManager* presetManager,
                               SShared& shared, Settings settings)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr),
      mTutorials(std::move(settings.mTutorials)), mListTitle(std::move(settings.mListTitle)),
      mTutorialFolder(std::move(settings.mFolder)), mAllStepsAreNext(settings.mAllStepsAreNext),
      mHasCategory(settings.mHasCategory), mPresetManager(presetManager), mShared(shared),
      mPreActionSignals(DeclarativeUI::kFunctionTypeCount)
{
    using namespace DeclarativeUI;
    // Signals are registered by the address of a member, so they live exactly as long as the
    // action.
    RegisterSignal("TutoLaunched", e_void_int, &mTutoLaunched);
    RegisterSignal("TutoLaunchedVoid", e_void_void, &mTutoLaunchedVoid);
    RegisterSignal("TutoHelpLaunched", e_void_void, &mTutoHelpLaunched);
    RegisterSignal("TutoClosedVoid", e_void_void, &mTutoClosedVoid);
    RegisterSlot<void()>(
        kGoToNextSlot, e_void_void,
        [this]
        {
            Guarded(kGoToNextSlot,
                    [this]
                    {
                        const TutorialStep* step = GetCurrentStep();
                        // The slot acts only while a signal step is shown; a signal that arrives
                        // during any other step, or with nothing running, is ignored.
                        if (step == nullptr || step->mCondition != TutorialCondition::kSignal)
                            return;
                        // The step never changes inside the signal's own call, it goes through the
                        // timer. A waiting time of 0 becomes 5 ms, while 300 stays 300.
                        StartStepTimer(step->mWaitingTime == 0 ? kSignalStepDelayMs : step->mWaitingTime);
                    });
        });
    RegisterSlot<void()>("LoadTutoHelp", e_void_void,
                         [this]
                         {
                             Guarded("LoadTutoHelp",
                                     [this]
                                     {
                                         // Resolved at each call, because the help name follows
                                         // the host parameter and the index can shift when the
                                         // tutorials are read again. The test against the running
                                         // index keeps a second request from restarting a help
                                         // tutorial that is already shown.
                                         const int help = FindHelpTutorial();
                                         // The host's routing help is asked for by
                                         // the host's own button: no preset warning.
                                         if (help >= 0 && help != mRunningTutorialIndex)
                                             StartTutorial(static_cast<std::size_t>(help));
                                     });
                         });
    RegisterSlot<void()>("CloseTutoHelp", e_void_void,
                         [this]
                         {
                             Guarded("CloseTutoHelp",
                                     [this]
                                     {
                                         const int help = FindHelpTutorial();
                                         // The test for help >= 0 is needed: with no help tutorial
                                         // and nothing running both values are -1, and equality
                                         // alone would call StopTutorial, which runs close actions
                                         // and sends its signals even when idle.
                                         if (help >= 0 && help == mRunningTutorialIndex)
                                             StopTutorial();
                                     });
                         });
    RegisterSlot<void(int)>("LoadTuto", e_void_int, [](int) {});
    RegisterSignal("LoadPreset", e_void_string_int, &mLoadPreset);
}

TutorialAction::~TutorialAction()
{
    // The slots and the timer call back into this object, so both are cut off before the members
    // go away.
    ReleaseSlotConnections();
    stopTimer();
    ReleaseListenedComponents();
}

// Works in a fixed order: seed the launch preference, choose the folder, read every tutorial, then
// build the list of ids to bind. The reading has to come before construction because parameters
// are bound once, from the ids the tutorials name.
std::unique_ptr<DeclarativeUI::ISmartComponentListener> TutorialAction::Create(const Node* node,
                                                                               const std::string& name,
                                                                               IPresetManager* presetManager,
                                                                               SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for tuto_action " + name, {kSource});
    const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    Settings settings;
    settings.mFolder = resources + kDefaultFolder;

    if (presetManager != nullptr)
    {
        float existing = 0.0f;
        // Seeded only when no value is stored yet, so a later GUI does not bring back an
        // invitation that was already shown. The presence of the attribute decides, not its text.
        if (!presetManager->GetFloatPreference(kLaunchPreference, existing))
            presetManager->SetFloatPreference(kLaunchPreference, false,
                                              node->first_attribute("launch-first-time") != nullptr ? 1.0f
                                                                                                    : 0.0f);
    }
    // The attribute replaces the default folder and is taken relative to the resources folder.
    if (const auto* folder = node->first_attribute("tuto-folder"))
        settings.mFolder = resources + "/" + xml_tools::ValueOf(*folder);
    settings.mListTitle = std::string("Explore The ") + (IsEffectProduct() ? "Effect" : "Instrument");

    std::vector<std::uint32_t> ids;
    GetTutosAndParams(ListTutorialFilesWithUserCopies(settings.mFolder), settings.mTutorials,
                      settings.mAllStepsAreNext, settings.mHasCategory, ids, shared);
    // Sorting comes first because std::unique drops only neighbouring duplicates: 7, 3, 7 becomes
    // 3, 7, 7 and then 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    std::int32_t own =
        DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param")
            .currentParamId;
    // An id of -1 turns into 0 on every slot but the first; on slot 0 it stays -1 and the cast
    // below makes it 0xFFFFFFFF.
    if (own == -1 && shared.mSlotIndex != 0)
        own = 0;
    // Inserted after the sort so that it stays at index 0: own id 5 with 3, 7 gives 5, 3, 7. It
    // may repeat an id a tutorial names, since duplicates were removed before.
    ids.insert(ids.begin(), static_cast<std::uint32_t>(own));
    return std::make_unique<TutorialAction>(name, shared.mGenerator, ids, presetManager, shared,
                                            std::move(settings));
}

// ---- The tutorial set ------------------------------------------------------

void TutorialAction::ReloadTutorials(SShared& shared)
{
    // Clearing invalidates every pointer GetTutorial has handed out, and indices may mean other
    // tutorials afterwards.
    mTutorials.clear();
    // The ids gathered here are dropped: bindings are made only in the constructor, and IsWritable
    // answers false for an id that has none.
    std::vector<std::uint32_t> unused;
    GetTutosAndParams(ListTutorialFilesWithUserCopies(mTutorialFolder), mTutorials, mAllStepsAreNext,
                      mHasCategory, unused, shared);
    // Null until FindWidgets has run, and afterwards on a slot other than 0 whose GUI has no list.
    if (mTutoList != nullptr)
        mTutoList->RebuildList();
}

// Groups appear in the order their categories are first met, and names keep the order of the set:
// tutorials a, b, c in categories X, Y, X give X with a, c and then Y with b.
std::vector<TutorialAction::TutorialGroup> TutorialAction::GetTutorialGroups() const
{
    std::vector<TutorialGroup> groups;
    for (const Tutorial& tutorial : mTutorials)
    {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const TutorialGroup& g) { return g.first == tutorial.mCategory; });
        // insert may move the vector's storage, so the iterator it returns replaces the old one
        // before the group is used.
        if (group == groups.end())
            group = groups.insert(groups.end(), TutorialGroup{tutorial.mCategory, {}});
        group->second.push_back(tutorial.mName);
    }
    return groups;
}

std::vector<std::string> TutorialAction::GetTutorialNames() const
{
    std::vector<std::string> names;
    for (const Tutorial& tutorial : mTutorials)
        names.push_back(tutorial.mName);
    return names;
}

std::vector<TutorialAction::TutorialFile> TutorialAction::GetTutorialPathsAndNames() const
{
    std::vector<TutorialFile> files;
    for (const Tutorial& tutorial : mTutorials)
        files.emplace_back(tutorial.mPath, tutorial.mName);
    return files;
}

// Exact, case-sensitive match; of two tutorials with the same name the first is found, and -1
// means none.
int TutorialAction::FindTutorialByName(const std::string& name) const
{
    for (std::size_t i = 0; i < mTutorials.size(); ++i)
        if (mTutorials[i].mName == name)
            return static_cast<int>(i);
    return -1;
}

int TutorialAction::FindTutorialByPath(const std::string& path) const
{
    for (std::size_t i = 0; i < mTutorials.size(); ++i)
        if (mTutorials[i].mPath == path)
            return static_cast<int>(i);
    return -1;
}

const Tutorial* TutorialAction::GetTutorial(int index) const
{
    if (mTutorials.empty())
        return nullptr;
    // The sign is tested before the cast, since -1 as a std::size_t would be a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= mTutorials.size())
        return &mTutorials.front();
    return &mTutorials[static_cast<std::size_t>(index)];
}

std::size_t TutorialAction::GetTutorialStepCount(std::size_t index) const
{
    return index < mTutorials.size() ? mTutorials[index].mSteps.size() : 0;
}

// Without the test for an empty name, a host not known yet would match a tutorial whose name is
// empty.
int TutorialAction::FindHelpTutorial() const
{
    return mHelpTutorialName.empty() ? -1 : FindTutorialByName(mHelpTutorialName);
}

// ---- Set-up once the GUI exists -------------------------------------------

void TutorialAction::FindWidgets()
{
    // Most of the names looked up below are built from the action's own name, so the GUI's widgets
    // must carry it as their prefix.
    const std::string& name = GetListenerName();
    // Only slot 0 must have the full set of widgets. On other slots a missing one stays null, so
    // code using these pointers has to test them.
    const bool required = mShared.mSlotIndex == 0;
    // Generic so that each pointer keeps its own widget type on the way through.
    const auto require = [&](auto* found, const std::string& message)
    {
        if (found == nullptr && required)
            ThrowCException(message, {kSource});
        return found;
    };
    mFocusComponent = require(FindTutorialWidget<TutoFocusComponent>(mShared, name + "_Focus"),
                              "TutoFocusComponent " + name + "_Focus not found .");
    mMainPanel =
        require(UIBuilderUtils::FindComponent(mShared, name + "_Main"), "Tuto_ " + name + " not found .");
    mTutoList = require(FindTutorialWidget<TutoListComponent>(mShared, kListName), "Tuto_List not found .");
    mTextDisplay = require(FindTutorialWidget<TutoTextDisplay>(mShared, name + "_TextDisplay"),
                           "TutoTextDisplay " + name + "_TextDisplay not found.");
    mTitleComponent = require(UIBuilderUtils::FindComponent(mShared, name + "_Title"),
                              "TutoTitle " + name + "_Title not found.");
    mTextViewport = require(FindTutorialWidget<ZoomableComponent>(mShared, kTextViewportName),
                            "Tuto Text Viewport from tuto-gui-generated not found.");
}

// The order matters: the widgets come first, because ReloadTutorials rebuilds the list through
// mTutoList, and the invitation comes last, when the tutorials it offers are in place.
void TutorialAction::InitAfterAllGUILoaded(juce::Component* rootView)
{
    FindWidgets();
    // Emptied first so that a second call does not enter the same followers twice.
    mStepAnimators.clear();
    for (const auto& [actionName, action] : mShared.mActions)
        if (auto* follower = dynamic_cast<ITutorialFollower*>(action))
            mStepAnimators.push_back(follower);
    ReloadTutorials(mShared);
    if (mFocusComponent != nullptr)
    {
        // The cast gives null for a null view or one that is not a SmartComponent; the build
        // context's root view then stands in, and with neither the focus frame watches nothing.
        auto* root = dynamic_cast<SmartComponent*>(rootView);
        if (root == nullptr)
            root = mShared.mRootView;
        if (root != nullptr)
            mFocusComponent->WatchTopLevelComponents(*root);
    }
    // Any stored value above 0 asks for the invitation; a missing preference or preset manager
    // means no invitation.
    float launch = 0.0f;
    if (mPresetManager != nullptr && mPresetManager->GetFloatPreference(kLaunchPreference, launch) &&
        launch > 0.0f)
        ShowFirstStartInvitation();
}

// Uses mPresetManager without a test, so it may be called only after the caller has found it
// non-null.
void TutorialAction::ShowFirstStartInvitation()
{
    auto* popup = FindTutorialWidget<MessagePopup>(mShared, kFirstStartPopupName);
    if (popup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kFirstStartPopupName + " not found");
    // The popup is found by name and may have been set up before, so it is reset ahead of its new
    // title, message and buttons.
    popup->Reset();
    popup->SetTitle("Welcome");
    popup->SetMessage(kWelcomeMessage);
    // The button's callback runs after this method has returned, so it captures a pointer to the
    // build context by value. That context must outlive the popup's buttons.
    SShared* shared = &mShared;
    popup->SetButton(
        0, "Yes",
        [shared]
        {
            // The toolbar is looked up at the click and not now, so no pointer to it is kept while
            // the popup is open.
            if (auto* toolbar = FindTutorialWidget<BrowserToolbarPreset>(*shared, kPresetToolbarName))
                toolbar->OnTutorialClicked();
            return true;
        },
        true, true);
    popup->SetButton(
        1, "No", [] { return true; }, true, true);
    SmartComponent* parent = popup->GetParentSmartComponent();
    // Leaves before the preference is cleared, so an invitation that could not be placed is
    // offered again the next time the GUI loads.
    if (parent == nullptr)
        return;
    // Set to 0 before the popup is shown, whatever the answer will be: the invitation does not
    // return even if it is closed without a choice.
    mPresetManager->SetFloatPreference(kLaunchPreference, true, 0.0f);
    popup->Show("");
    // Centred in the parent: a parent 1000 wide and a popup 400 wide give x = 300. A popup larger
    // than its parent gets a negative position.
    popup->setTopLeftPosition((parent->getWidth() - popup->getWidth()) / 2,
                              (parent->getHeight() - popup->getHeight()) / 2);
    // Comes after the move, so that the bounds stored are the centred ones.
    popup->StoreBoundsInParent();
}

// ---- Parameters ------------------------------------------------------------

void TutorialAction::UpdateHelpTutorialName()
{
    // Binding 0 must exist here; OnParameterChanged checks the count before calling.
    DeclarativeUI::IParameterController* controller = GetBinding(0).controller.get();
    if (controller == nullptr)
        return;
    const std::vector<std::string>& items = controller->GetItemNames();
    const int index = controller->GetItemIndex();
    // An index outside the item list, an empty list included, keeps the help name found earlier.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return;
    std::string name = items[static_cast<std::size_t>(index)];
    // A text that contains a listed name is cut down to that name, so every version of a host
    // leads to the same tutorial. The first match in the table wins, and a text that matches none
    // is used whole.
    for (const char* host : kTutorialHostNames)
        if (name.find(host) != std::string::npos)
        {
            name = host;
            break;
        }
    mHelpTutorialName = name;
    if (mTutoList != nullptr)
        mTutoList->RefreshHelpGroup();
}

void TutorialAction::OnParameterChanged(std::uint32_t paramId)
{
    Guarded("OnParamValueChanged",
            [&]
            {
                // The host parameter is handled first, whether or not a tutorial is running.
                if (GetBindingCount() > 0 && paramId == GetBinding(0).paramId)
                    UpdateHelpTutorialName();
                // Keeps only the last parameter changed during the drag. The field is a signed
                // 64-bit number, so its -1 for "none" differs from every unsigned 32-bit id.
                if (mDragInProgress)
                    mParamChangedDuringDrag = paramId;
                // Done last, because meeting the condition can change the step and with it what
                // this pointer refers to.
                const TutorialStep* step = GetCurrentStep();
                if (step != nullptr && step->mCondition == TutorialCondition::kParamChangedOnly &&
                    paramId == step->mParamId)
                    OnStepConditionMet();
            });
}

// The first binding with the id decides.
bool TutorialAction::IsWritable(std::uint32_t paramId) const
{
    // A binding without controller stands for an id no parameter answers
    // for: there is nothing to write.
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        if (GetBinding(i).paramId == paramId)
            return GetBinding(i).controller != nullptr;
    // Reached for an id that was not bound at creation, such as one a tutorial file first names
    // when the folder is read again.
    return false;
}

// ---- Factory -----------------------------------------------------------------

void RegisterTutorialActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    // Without a preset manager (a GUI built outside an instance) there are no
    // preferences, presets or history to run a tutorial with: nothing is made.
    registry.Add(
        TutorialAction::kElementName,
        [](const TutorialAction::Node* node, const std::string& name,
           SShared& shared) -> std::unique_ptr<DeclarativeUI::ISmartComponentListener>
        {
            // The generator's preset manager takes precedence; the build context's own is used
            // only when there is no generator or it has none.
            IPresetManager* manager =
                shared.mGenerator != nullptr ? shared.mGenerator->GetPresetManager() : nullptr;
            if (manager == nullptr)
                manager = shared.mPresetManager;
            if (manager == nullptr)
            {
                GetLogger().Log("gui", CLog::Warning, "[Tutorials] ", name,
                                " needs a preset manager: left out");
                // A null result is allowed because the factory is registered with kNullAccepted;
                // the element is then left out with a warning, while errors thrown by Create still
                // go on to the caller.
                return nullptr;
            }
            return TutorialAction::Create(node, name, manager, shared);
        },
        DeclarativeUI::ActionFactoryRegistry::kNullAccepted);
}

} // namespace Velkaro::JuceVelkaroLib
