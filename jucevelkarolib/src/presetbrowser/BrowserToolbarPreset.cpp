/*
 * Runs the preset toolbar: it shows the current preset's name, steps through the browser's
 * results, loads and saves presets, and opens the popups and tool windows. Slot 0 is the main
 * toolbar, which looks up its buttons once its children are loaded and its popups once the whole
 * GUI is; any other slot shows one part of the current preset. A step or a menu choice only
 * selects in the browser and starts a timer, and the timer does the load. OnPresetLoadResult then
 * announces a load that was accepted, and OnPresetLoaded its end. Once the preset manager has
 * gone, RequireBrowser throws and the display handlers return early.
 */
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

#include <boost/algorithm/string/predicate.hpp>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/preset/PresetLoader.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// A function-local static, so a maker registered during the static initialisation of another
// source file finds the map already built. All toolbars share it.
std::map<BrowserToolbarPreset::ToolWindow, BrowserToolbarPreset::ToolWindowMaker>& ToolbarToolWindowMakers()
{
    static std::map<BrowserToolbarPreset::ToolWindow, BrowserToolbarPreset::ToolWindowMaker> makers;
    return makers;
}

// The extension of a file name: from its last "." on; none for "." and "..".
std::string ToolbarFileExtension(const std::string& path)
{
    // The last path component is taken first, so a dot in a folder name does not count: a file "c"
    // in a folder "a.b" has no extension.
    const std::string name = juce::File::createFileWithoutCheckingPath(path).getFileName().toStdString();
    if (name == "." || name == "..")
        return {};
    // Only the last dot matters, and a leading one counts too: "a.b.syx" and ".syx" both give
    // ".syx".
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace

// Compares extensions without regard to case, so "BANK.SYX" is sysex. Anything not recognised, a
// name without an extension included, is treated as a preset file.
ToolbarImportKind ClassifyToolbarImport(const std::string& path)
{
    const std::string extension = ToolbarFileExtension(path);
    if (boost::algorithm::iequals(extension, ".syx"))
        return ToolbarImportKind::kSysex;
    if (boost::algorithm::iequals(extension, ".vplst") || boost::algorithm::iequals(extension, ".bsconcert"))
        return ToolbarImportKind::kProject;
    if (boost::algorithm::iequals(extension, BrowserToolbarPreset::kPlaylistBundleExtension))
        return ToolbarImportKind::kPlaylistBundle;
    return ToolbarImportKind::kPreset;
}

// Builds a wildcard list separated by semicolons: "*.abc" with sysex becomes "*.abc", the playlist
// bundle pattern, "*.vplst", "*.bsconcert" and "*.syx". Keep it in step with
// ClassifyToolbarImport, where an extension without a test of its own would be imported as a
// preset.
std::string ToolbarImportPatterns(const std::string& presetPattern, bool sysex)
{
    std::string patterns =
        presetPattern + ";*" + BrowserToolbarPreset::kPlaylistBundleExtension + ";*.vplst;*.bsconcert";
    if (sysex)
        patterns += ";*.syx";
    return patterns;
}

// Year, month and day come first and are zero-padded, so names that start with the stamp sort by
// time. Minutes are the finest unit: two exports within the same minute get the same stamp.
std::string MakeExportTimeStamp(const juce::Time& time)
{
    return time.formatted("%Y%m%d_%Hh%M").toStdString();
}

// A second maker for the same kind replaces the first, for all toolbars. An empty maker leaves the
// kind without a window, and OpenToolWindow then only logs a warning.
void BrowserToolbarPreset::SetToolWindowMaker(ToolWindow kind, ToolWindowMaker maker)
{
    ToolbarToolWindowMakers()[kind] = std::move(maker);
}

// The extension comes without its dot: "abc" gives the file pattern "*.abc", and an empty one
// gives "*", which matches every file.
BrowserToolbarPreset::BrowserToolbarPreset(const std::string& name, IPresetManager& manager,
                                           const std::string& extension, bool showShortcutHints, int host,
                                           unsigned slot)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mManager(manager), mSlot(slot),
      mExtension(extension), mPresetFilePattern(extension.empty() ? "*" : "*." + extension),
      mPlaylistFilePattern(std::string("*") + kPlaylistBundleExtension), mPresetPopupMenu(manager, 2, true),
      mShowShortcutHints(showShortcutHints), mHost(host),
      mWebPageAddress(GetProductPagesAddress(kToolbarOwnInstrument))
{
    // The toolbar listens from here on, before it has any children, so the handlers the manager
    // reaches must cope with null button members.
    mManager.AddListener(this);
    using namespace DeclarativeUI;
    RegisterSignal("CustomItemClicked", e_void_int, &mCustomItemClicked);
    RegisterSignal("LoadAnyPreset", e_void_void, &mLoadAnyPreset);
    RegisterSignal("LoadPresetFromPlaylist", e_void_int, &mLoadPresetFromPlaylist);
    RegisterSignal("LoadPreset", e_void_void, &mLoadPreset);
    RegisterSignal("LoadPresetMulti", e_void_void, &mLoadPresetMulti);
    RegisterSignal("ChangeCurrentPresetName", e_void_string, &mChangeCurrentPresetName);
    RegisterSignal("ChangeCurrentPresetMultiName", e_void_string, &mChangeCurrentPresetMultiName);
    RegisterSignal("StartLoadPresetMulti", e_void_void, &mStartLoadPresetMulti);
    RegisterSignal("StopLoadPresetMulti", e_void_void, &mStopLoadPresetMulti);
    RegisterSignal("StartLoadPreset", e_void_void, &mStartLoadPreset);
    RegisterSignal("StopLoadPreset", e_void_void, &mStopLoadPreset);
    RegisterSignal("OpenAudioSettings", e_void_void, &mOpenAudioSettings);
    RegisterSignal("OpenAbout", e_void_void, &mOpenAbout);
    RegisterSignal("ImportSuccessful", e_void_void, &mImportSuccessful);
    RegisterSignal("Save", e_void_int, &mSave);
    RegisterSignal("SaveDone", e_void_void, &mSaveDone);
    RegisterSignal("TutoClicked", e_void_void, &mTutoClicked);
    RegisterSignal("ZoomIn", e_void_void, &mZoomIn);
    RegisterSignal("ZoomOut", e_void_void, &mZoomOut);
    RegisterSignal("PresetLoadedAllDone", e_void_void, &mPresetLoadedAllDone);
    RegisterSignal("DeletePreset", e_void_void, &mDeletePreset);
    RegisterSignal("PresetAddedToPlaylist", e_void_void, &mPresetAddedToPlaylist);

    RegisterSlot<void(int)>("SetAudioSettingsEnabled", e_void_int,
                            [this](int value) { mAudioSettingsEnabled = value > 0; });
    RegisterSlot<void()>("ResultListChanged", e_void_void, [] {});
    // Slots that load, save or open something run inside Guarded, so an exception in them does not
    // travel back into the code that emitted the signal.
    RegisterSlot<void(const std::string&, int)>(
        "NewPresetToLoad", e_void_string_int,
        [this](const std::string& path, int slotIndex)
        { Guarded("NewPresetToLoad", [&] { LoadPresetFromSlot(path, slotIndex); }); });
    RegisterSlot<void(const std::string&)>("ExportPack", e_void_string,
                                           [this](const std::string& pack)
                                           { Guarded("ExportPack", [&] { onExportPack(pack); }); });
    // Index 0 names no particular part: SavePreset takes it as the whole preset, or as part 1 when
    // the current preset is a single one of the player instrument.
    RegisterSlot<void()>("Save", e_void_void, [this] { Guarded("Save", [&] { SavePreset(false, 0); }); });
    RegisterSlot<void()>("SaveAs", e_void_void, [this] { Guarded("SaveAs", [&] { SavePreset(true, 0); }); });
    RegisterSlot<void()>("ConvertSingleToMulti", e_void_void,
                         [this] { mManager.ConvertCurrentEditedPresetFromSingleToMulti(true); });
    RegisterSlot<void()>("ConvertSingleToMultiWithoutDuplicatingChild", e_void_void,
                         [this] { mManager.ConvertCurrentEditedPresetFromSingleToMulti(false); });
    RegisterSlot<void()>("ConvertMultiToSingle", e_void_void,
                         [this] { mManager.ConvertCurrentEditedPresetFromMultiToSingle(); });
    RegisterSlot<void()>("PresetInfoMenuClicked", e_void_void,
                         [this] { Guarded("PresetInfoMenuClicked", [&] { OpenPresetInfoMenu(); }); });
    RegisterSlot<void(int)>("PresetRowMenuClicked", e_void_int,
                            [this](int row)
                            { Guarded("PresetRowMenuClicked", [&] { OpenPresetRowMenu(row); }); });
}

// Null before InitAfterAllGUILoaded has found the popup, on the toolbar of a part, and after the
// popup has been deleted.
PresetSavePopup* BrowserToolbarPreset::GetSavePopup() const
{
    return mSavePopup.getComponent();
}

BrowserToolbarPreset::~BrowserToolbarPreset()
{
    // No load after the toolbar is gone.
    stopTimer(kReloadTimer);
    // The members are still null on a part's toolbar, which never looks its buttons up.
    for (Button* button : {mPresetNameButton, mSettingsButton, mNextButton, mPreviousButton})
        if (button != nullptr)
            button->RemoveListener(this);
    if (mSavePopup != nullptr)
        mSavePopup->ForgetListener(this);
    // mManager is a reference to an object that may have died first. After PresetManagerGone
    // neither it nor its browser controller may be touched, not even to unregister.
    if (!mManagerGone)
    {
        // Undoes the SetToolbarBrowser call of UpdateAfterChildrenLoading, so that the browser
        // does not keep a pointer to a deleted toolbar.
        if (mManager.HasPresetBrowserController())
            mManager.GetPresetBrowserController().ForgetToolbarBrowser(this);
        mManager.RemoveListener(this);
    }
}

// Holds the steps that toolbar elements share: it resolves the extension, lets make build the
// concrete toolbar, then reads the common attributes. The node may be null, in which case the
// extension is empty and the attributes keep their initial values.
std::unique_ptr<DeclarativeUI::SmartComponent>
BrowserToolbarPreset::CreateOfElement(const char* element, const Node* node, const std::string& name,
                                      DeclarativeUI::SShared& shared, const ToolbarMaker& make)
{
    // Checked before make runs, because a maker such as the one in Create dereferences this
    // pointer.
    if (shared.mPresetManager == nullptr)
        ThrowCException(std::string("A ") + element + " needs the plug-in's preset manager: " + name);
    std::string extension;
    if (node != nullptr)
        if (const auto* attribute = node->first_attribute("extension"))
            extension = UIBuilderUtils::ResolveConstants(attribute->value(), shared.mTextConstants);
    std::unique_ptr<BrowserToolbarPreset> toolbar = make(extension);
    toolbar->ReadToolbarAttributes(node, shared);
    return toolbar;
}

std::unique_ptr<DeclarativeUI::SmartComponent>
BrowserToolbarPreset::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    return CreateOfElement("browser_toolbar_preset", node, name, shared,
                           [&](const std::string& extension)
                           {
                               // A negative slot index becomes 0, the main toolbar. Cast to
                               // unsigned without the clamp, -1 would turn into a huge part
                               // number.
                               return std::make_unique<BrowserToolbarPreset>(
                                   name, *shared.mPresetManager, extension, false, shared.mHostKind,
                                   static_cast<unsigned>(std::max(0, shared.mSlotIndex)));
                           });
}

void BrowserToolbarPreset::ReadToolbarAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    // The window sizes of the settings menu and the tutorial editor's
    // component table are the builder's.
    SetUIBuilder(dynamic_cast<DeclarativeUI::UIBuilder*>(shared.mGenerator));
    // The builder is set before this return, so a toolbar made without a node has it as well.
    if (node == nullptr)
        return;
    SetSpecificAttributes(node, shared);
    // Read only when the attribute is present. Otherwise its absence would write the default false
    // over whatever value mInlineDelete already has.
    if (UIBuilderUtils::FindAttribute("inline-delete", node, nullptr) != nullptr)
        mInlineDelete = UIBuilderUtils::GetAttributeBool("inline-delete", node, nullptr, false, {});
    mShowPlaylistIO =
        UIBuilderUtils::GetAttributeBool("show-playlist-io", node, nullptr, true, shared.mNumericConstants);
    if (const auto* images = node->first_attribute("instruments-img-path"))
        SetInstrumentsImagePath(UIBuilderUtils::ResolveConstants(images->value(), shared.mTextConstants));
    const UIBuilderUtils::ElementReader element(node, shared);
    mEnableSave = element.Bool("enable-save", true);
    mSelectAfterImport = element.Bool("select-after-import", true);
}

void BrowserToolbarPreset::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Only the main toolbar registers with the browser and looks up buttons. On a part's toolbar
    // the members below stay null, which is why the other methods test them.
    if (mSlot != 0)
        return;
    RequireBrowser().SetToolbarBrowser(this);
    // A child that has the right name but is not a Button comes back as null and so counts as
    // missing.
    const auto button = [this](const char* name) { return dynamic_cast<Button*>(FindChild(name, true, 0)); };
    mPresetNameButton = button(kPresetNameButton);
    mSettingsButton = button(kSettingsButton);
    mNextButton = button(kNextButton);
    mPreviousButton = button(kPreviousButton);
    mBanner = FindChild(kBanner, true, 0);
    // The four buttons are mandatory; the banner is not, and its users test it for null. The check
    // precedes the listener loop below, which dereferences each pointer.
    if (mPresetNameButton == nullptr || mSettingsButton == nullptr || mNextButton == nullptr ||
        mPreviousButton == nullptr)
    {
        const std::string location =
            "BrowserToolbarPreset:" + std::to_string(__LINE__) + " [ IsMandatoryButtonsDefined ] ";
        LogError("internal", location + "Missing mandatory button in toolbar. " + location);
        ThrowCException("Missing at least one mandatory button");
    }
    for (Button* b : {mPresetNameButton, mSettingsButton, mNextButton, mPreviousButton})
        b->AddListener(this);
    mPresetNameButton->SetEllipsize(true);
    juce::Font iconFont;
    if (auto* look = dynamic_cast<VLookAndFeel*>(&getLookAndFeel()))
        iconFont = look->GetIconFont();
    for (std::size_t i = 0; i < mMenuIcons.size(); ++i)
    {
        juce::DrawableText& icon = mMenuIcons[i];
        icon.setFont(iconFont, true);
        icon.setJustification(juce::Justification::centred);
        const juce::String glyph = juce::String::charToString(kMenuIconGlyphs[i]);
        if (icon.getText() != glyph)
            icon.setText(glyph);
    }
    // Remembered so that ResetBannerImages can put this picture back later.
    if (mBanner != nullptr)
        mBannerImageName = mBanner->GetBackgroundImagePath();
}

// The popups are searched from the root view because they need not be children of the toolbar, so
// this has to run after the whole GUI exists.
void BrowserToolbarPreset::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    if (mSlot == 0)
    {
        // The returned controller is not used; the call makes the setup fail here if the manager
        // has already gone.
        RequireBrowser();
        auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
        // A root of another type, or a null one, ends in the same exception as a missing popup.
        mSavePopup = root != nullptr
                         ? dynamic_cast<PresetSavePopup*>(root->FindChild(PresetSavePopup::kName, true, 0))
                         : nullptr;
        if (mSavePopup == nullptr)
            throw std::runtime_error(
                "Mandatory component preset save popup not found in BrowserToolbarPreset");
        mMessagePopup = root != nullptr
                            ? dynamic_cast<MessagePopup*>(root->FindChild(MessagePopup::kName, true, 0))
                            : nullptr;
        if (mMessagePopup == nullptr)
            throw std::runtime_error(std::string("Mandatory component ") + MessagePopup::kName +
                                     " not found  in BrowserToolbarPreset");
    }
    // Comes after the popup lookup and fills in the name and the state for a preset that may have
    // been loaded before the GUI existed.
    RefreshAll();
    // Without its database library the browser finds nothing: the user is
    // told to repair the installation (the toolbar stays usable).
    if (isVisible() && mMessagePopup != nullptr &&
        !RequireBrowser().GetModel().GetDatabase().IsLibraryLoaded())
    {
        // One popup serves all the messages of this toolbar, and ShowWaitPopup changes its first
        // button, so each use starts with Reset.
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Error");
        mMessagePopup->SetMessage(kCorruptedFilesMessage);
        mMessagePopup->Show("corrupted");
    }
}

// The flag is tested before mManager is used, since the reference is dead after PresetManagerGone.
// Callers must expect the exception; those that run inside Guarded leave it to the guard.
PresetBrowserController& BrowserToolbarPreset::RequireBrowser() const
{
    if (mManagerGone)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return mManager.GetPresetBrowserController();
}

// Being noexcept, this ends the program if an exception gets past GuardGuiCallback. The text in
// what identifies the callback to the guard.
void BrowserToolbarPreset::Guarded(const char* what, const std::function<void()>& work) noexcept
{
    DeclarativeUI::GuardGuiCallback(what, nullptr, work);
}

void BrowserToolbarPreset::ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    Guarded("onSmartComponentClicked",
            [&]
            {
                // Tested first because the button members are null on a part's toolbar: a null
                // component would compare equal to mSettingsButton, which is then dereferenced.
                if (component == nullptr)
                    return;
                if (component == mSettingsButton)
                {
                    // A toggle button opens the menu on the click that switches it on and not on
                    // the one that switches it off. A plain button opens it on every click.
                    if (mSettingsButton->GetToggleState() || !mSettingsButton->IsToggle())
                        ShowSettingsMenu();
                }
                else if (component == mNextButton)
                    StepPreset(true);
                else if (component == mPreviousButton)
                    StepPreset(false);
                else if (component == mPresetNameButton)
                    OpenPresetList();
            });
}

// --- display -----------------------------------------------------------------

PresetDataId BrowserToolbarPreset::GetToolbarPresetId() const
{
    // Parts count from 1 and mSlots from 0, so the toolbar of part 2 reads mSlots[1]. If the
    // preset has fewer parts than that, the id of the whole preset is used instead.
    const PresetData& current = mManager.GetCurrentPreset();
    if (mSlot != 0 && current.mSlots.size() >= mSlot)
        return current.mSlots[mSlot - 1];
    return current.mId;
}

void BrowserToolbarPreset::PresetSelected(const PresetDataId& id, int slot, int index)
{
    Guarded("OnCurrentPresetChanged", [&] { OnCurrentPresetChanged(id, slot, index); });
}

void BrowserToolbarPreset::CurrentPresetChanged()
{
    // Slot 0 with index -1 tells OnCurrentPresetChanged to show the id it is given and not to look
    // one up.
    Guarded("OnCurrentPresetChanged",
            [&] { OnCurrentPresetChanged(mManager.GetCurrentPreset().mId, 0, -1); });
}

void BrowserToolbarPreset::PresetManagerGone(IPresetManager&)
{
    // Set before the windows close, so that anything their teardown calls on this toolbar already
    // finds the manager marked as gone.
    mManagerGone = true;
    // A step still waiting for its load would find no browser when the timer fires.
    stopTimer(kReloadTimer);
    // The tool windows work on the manager: none may outlive it.
    CloseToolWindow(ToolWindow::kSoundDesign);
    CloseToolWindow(ToolWindow::kTutoEditor);
}

// Returns the name with its mark if the name fits. Otherwise it cuts the name from the end until
// the rest, "..." and the mark fit together. An empty name gives an empty text without a mark, and
// a name of one byte is returned as it is.
std::string BrowserToolbarPreset::FitPresetName(const std::string& name, const std::string& mark,
                                                const juce::Font& font, int width)
{
    if (name.empty())
        return {};
    // Rounded up so that a fraction of a pixel counts as too wide: 100.2 becomes 101 and does not
    // fit into 100.
    const auto widthOf = [&font](const std::string& text)
    { return static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(text.c_str())))); };
    if (widthOf(name) <= width)
        return name + mark;
    if (name.size() == 1)
        return name;
    const std::string suffix = "..." + mark;
    // The decrement in the condition makes the first k the size minus 2. "Piano" is therefore
    // tried as "Pia...", "Pi...", "P..." and finally "...", each with the mark added.
    for (std::size_t k = name.size() - 1; k-- > 0;)
    {
        // Never cut inside a UTF-8 sequence.
        if (k > 0 && (static_cast<unsigned char>(name[k]) & 0xC0) == 0x80)
            continue;
        const std::string candidate = name.substr(0, k) + suffix;
        if (widthOf(candidate) <= width)
            return candidate;
    }
    // Reached when not even the dots and the mark fit; they are returned all the same, so the
    // button is not left blank.
    return suffix;
}

void BrowserToolbarPreset::OnCurrentPresetChanged(const PresetDataId& id, int partIndex, int secondIndex)
{
    if (mManagerGone)
        return;
    // While a preset is waiting to be loaded the shown name is left alone; OnPresetLoaded sets it
    // when the load is done.
    if (mManager.GetPresetLoader().HasPendingPreset())
        return;
    if (mPresetNameButton != nullptr)
    {
        // With slot 0 and index -1 the given id is the one to show. In the other cases the toolbar
        // asks for its own preset, so a change in one part does not put that part's name on the
        // toolbar of another.
        const std::string name =
            (partIndex != 0 || secondIndex != -1) ? GetToolbarPresetId().mName : id.mName;
        const std::string text =
            FitPresetName(name, mManager.GetModifiedMarker(), mPresetNameButton->GetScaledFont(),
                          mPresetNameButton->getWidth());
        // Spares a repaint when the fitted text has not changed.
        if (mPresetNameButton->GetText() != text)
        {
            mPresetNameButton->SetText(text);
            mPresetNameButton->repaint();
        }
    }
    // Sent even when the button's text stayed the same: the signal carries the full name, which
    // can differ where the shortened one does not.
    EmitCurrentPresetName();
}

void BrowserToolbarPreset::EmitCurrentPresetName()
{
    const PresetDataId id = GetToolbarPresetId();
    // Full name and mark, without the shortening that FitPresetName does for the button. A nonzero
    // mode selects the multi signal.
    const std::string text = id.mName + mManager.GetModifiedMarker();
    if (id.mMode != 0)
        mChangeCurrentPresetMultiName(text);
    else
        mChangeCurrentPresetName(text);
}

void BrowserToolbarPreset::ResetBannerImages()
{
    // On a part's toolbar there is no banner, and nothing happens.
    if (mBanner != nullptr && !mBannerImageName.empty())
    {
        mBanner->AddImage("bg-image", mBannerImageName, true);
        mBanner->AddImage("bg-image-hover", mBannerImageName, true);
    }
}

void BrowserToolbarPreset::RefreshAll()
{
    Guarded("RefreshAll",
            [&]
            {
                ResetBannerImages();
                if (mSlot == 0)
                    enablementChanged();
                // Takes the path of a finished load, so a new GUI gets the name and all the load
                // signals although no load has just ended.
                OnPresetLoaded();
            });
}

// True only while a multi is being loaded as a whole. A load into a single part has a pending slot
// other than 0 and counts as a single load.
bool BrowserToolbarPreset::IsPendingMultiWhole() const
{
    const PresetLoader& loader = mManager.GetPresetLoader();
    const PresetData* pending = loader.GetPendingPreset();
    return pending != nullptr && loader.GetPendingSlot() == 0 && pending->mId.mMode == 1;
}

void BrowserToolbarPreset::OnPresetLoaded()
{
    if (mManagerGone)
        return;
    const PresetDataId id = GetToolbarPresetId();
    if (mPresetNameButton != nullptr)
    {
        mPresetNameButton->SetText(id.mName + mManager.GetModifiedMarker());
        mPresetNameButton->repaint();
    }
    // The browser window's selection follows the loaded preset.
    if (mSlot == 0 && mManager.HasPresetBrowserController())
        if (IPresetBrowserView* window = mManager.GetPresetBrowserController().GetBrowserWindow())
            window->FollowLoadedPreset();
    // The stop signal has to match the start signal that OnPresetLoadResult sent, so the kind
    // noted there decides. Without a noted start, as when RefreshAll calls, the loader is asked;
    // if nothing is pending, that gives the single kind.
    const bool multiLoad =
        mLoadStarted == LoadStart::kNone ? IsPendingMultiWhole() : mLoadStarted == LoadStart::kMulti;
    // Cleared before the signals go out, so a load that a handler starts can note its own kind
    // without having it wiped here.
    mLoadStarted = LoadStart::kNone;
    if (multiLoad)
        mStopLoadPresetMulti();
    else
        mStopLoadPreset();
    // This follows the preset the toolbar shows, not the kind of load. After a multi load, the
    // toolbar of a part that holds a single preset sends the multi stop signal and then the single
    // load signal.
    if (id.mMode == 1)
        mLoadPresetMulti();
    else
        mLoadPreset();
    mLoadPresetFromPlaylist(id.mPlaylistPreset);
    mLoadAnyPreset();
    EmitCurrentPresetName();
    AfterPresetLoaded();
    // The casts give the list one element type, as the two buttons and the toolbar are of
    // different classes. The buttons can be null on a part's toolbar.
    for (juce::Component* c :
         {static_cast<juce::Component*>(mNextButton), static_cast<juce::Component*>(mPreviousButton),
          static_cast<juce::Component*>(this)})
        if (c != nullptr && !c->isEnabled())
            c->setEnabled(true);
}

namespace
{
// A preset file as the browser shows it: its name and its bank, when it
// lies in a bank folder of the presets root (<instrument>/<User or
// Factory>/<bank>/<name>); its path otherwise.
std::string PresetFileInWords(const std::string& path, const std::string& presetsRoot)
{
    if (presetsRoot.empty())
        return path;
    // Purely textual, with no access to the disk, so it also works for a file that does not exist,
    // the very case a load error may have to describe.
    const std::filesystem::path relative = std::filesystem::path(path).lexically_normal().lexically_relative(
        std::filesystem::path(presetsRoot).lexically_normal());
    std::vector<std::string> parts;
    for (const auto& part : relative)
        parts.push_back(part.string());
    // With the root "/p", the file "/p/Piano/User/Mine/Soft" splits into four parts and reads as
    // "Soft" in the user bank "Mine". A file outside the root starts with "..", and one nested
    // deeper or less deep has another count; both keep their path.
    if (parts.size() != 4 || parts[0] == ".." || (parts[1] != "User" && parts[1] != "Factory"))
        return path;
    return "\"" + parts[3] + "\" in the " + (parts[1] == "User" ? "user" : "factory") + " bank \"" +
           parts[2] + "\"";
}
} // namespace

std::string BrowserToolbarPreset::LoadFailureText(int code, const std::string& path,
                                                  const std::string& presetsRoot)
{
    // With an empty path the reason stands alone, without a second line.
    return LoadFailureReason(code) +
           (path.empty() ? std::string() : "\n" + PresetFileInWords(path, presetsRoot));
}

std::string BrowserToolbarPreset::LoadFailureReason(int code)
{
    // Meant for failures only: OnPresetLoadResult returns before it asks for a text when the code
    // is kLoadable, which would otherwise land in the default case and be called damaged.
    switch (code)
    {
    case PresetLoader::kFileNotFound:
        return "The preset can't be found.";
    case PresetLoader::kNewerVersion:
        return "This preset can't be opened in this version of Tavorin.\nPlease update to the latest "
               "version.";
    case PresetLoader::kWrongInstrument:
        return "The preset belongs to another instrument.";
    case PresetLoader::kBadSlot:
        return "The preset can't be loaded into this part.";
    default:
        // A damaged file, or one that holds no preset: nothing was loaded.
        return "The preset can't be read: its file is damaged.";
    }
}

void BrowserToolbarPreset::OnPresetLoadResult(int code, const std::string& path)
{
    mLastLoadResult = code;
    if (code == PresetLoader::kLoadable)
    {
        // The step that led to this load has been accepted, so the next and previous buttons are
        // released.
        for (Button* b : {mNextButton, mPreviousButton})
            if (b != nullptr)
                b->SetToggleState(false);
        // Noted now, while the preset is still pending, because OnPresetLoaded needs the kind
        // later for the matching stop signal.
        mLoadStarted = IsPendingMultiWhole() ? LoadStart::kMulti : LoadStart::kSingle;
        if (mLoadStarted == LoadStart::kMulti)
            mStartLoadPresetMulti();
        else
            mStartLoadPreset();
        // The preset has been accepted but not yet loaded; the name and the load signals follow in
        // OnPresetLoaded.
        return;
    }
    // Logged before the visibility test, so a failure leaves a trace even when no message can be
    // shown.
    LogWarning("preset", "BrowserToolbarPreset: the preset load failed with code " + std::to_string(code) +
                             (path.empty() ? std::string() : ": " + path));
    if (mMessagePopup == nullptr || !isShowing())
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    mMessagePopup->SetMessage(LoadFailureText(code, path, mManager.mPresetsRootFolder));
    mMessagePopup->Show("load result");
}

void BrowserToolbarPreset::ShowEditsNotKept(const std::string& presetName)
{
    // Unlike ShowError, this leaves no log entry when the popup cannot be shown.
    if (mMessagePopup == nullptr || !isShowing())
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Edits not kept");
    mMessagePopup->SetMessage("The edits to \"" + presetName + "\" were not kept. UNDO brings them back.");
    mMessagePopup->Show("edits not kept");
}

// --- previous and next ----------------------------------------------------------

void BrowserToolbarPreset::StepPreset(bool next)
{
    // OnSaveValidated reads the current preset again when the save is confirmed. A step while the
    // popup is open could therefore put another preset's parts under the chosen name.
    if (mSavePopup != nullptr && mSavePopup->isVisible())
        return;
    LogNotice("preset", std::string(next ? "Load Next Preset - val:" : "Load Previous Preset - val:") + "1");
    // A handler that returns true has dealt with the step itself, so the browser's results are not
    // moved as well.
    if (next ? HandleNextPreset() : HandlePreviousPreset())
        return;
    PresetBrowserController& browser = RequireBrowser();
    const int32_t row = next ? browser.SelectNextResult() : browser.SelectPreviousResult();
    // A negative row means there was no result to move to; the loaded preset then stays.
    if (row >= 0)
        ReloadAfterStep();
}

// Expects the browser's selection to have been moved already: it reads the path back from there,
// shows the name at once and leaves the load to the timer.
void BrowserToolbarPreset::ReloadAfterStep()
{
    PresetBrowserController& browser = RequireBrowser();
    mPendingPresetPath = browser.GetCurrentPresetPath();
    const PresetDataId selection = browser.GetPresetIdByPath(mPendingPresetPath);
    LogNotice("preset", "PreviousNextReloadTimer Selected : " + selection.mPackName + "," + selection.mName);
    if (mPresetNameButton != nullptr)
    {
        mPresetNameButton->SetText(selection.mName);
        mPresetNameButton->repaint();
    }
    // A burst of steps loads only where it ends.
    stopTimer(kReloadTimer);
    startTimer(kReloadTimer, kReloadTimerMs);
}

void BrowserToolbarPreset::timerCallback(int timerId)
{
    if (timerId != kReloadTimer)
        return;
    // JUCE timers repeat until stopped. Stopping before the load makes this a single shot even if
    // the load throws.
    stopTimer(kReloadTimer);
    Guarded("timerCallback",
            [&]
            {
                // A copy, so that a further step started during the load can change
                // mPendingPresetPath without changing the path in use.
                const std::string path = mPendingPresetPath;
                RequireBrowser().LoadPresetFile(0, path, 0);
            });
}

void BrowserToolbarPreset::LoadPresetFromSlot(const std::string& path, int slot)
{
    // On a part's toolbar, slot 0 stands for its own part: the toolbar of part 3 loads into slot
    // 3. A slot other than 0 is used as given, and on the main toolbar 0 stays 0.
    if (mSlot != 0 && slot == 0)
    {
        if (path.empty())
            return;
        LogNotice("preset", "NewPresetToLoad on the toolbar of part " + std::to_string(mSlot) +
                                ": the preset goes to that part");
        RequireBrowser().LoadPresetFile(static_cast<int>(mSlot), path, 0);
        return;
    }
    RequireBrowser().LoadPresetFile(slot, path, 0);
}

// --- saving --------------------------------------------------------------------

void BrowserToolbarPreset::SavePreset(bool saveAs, int partIndex)
{
    mManager.IncrementUsageStatistic("Preset", partIndex != 0 ? "Save As Part" : "Save As");
    const PresetData& current = mManager.GetCurrentPreset();
    if (partIndex < 0)
    {
        LogError("preset", "BrowserToolbarPreset [ SavePreset ] no part " + std::to_string(partIndex));
        return;
    }
    PresetDataId id = current.mId;
    // OnSaveValidated takes the part from this member, not from an argument, so it is set anew for
    // each save and has to stand until the popup is answered. 0 means the whole preset.
    mSavedPartIndex = 0;
    if (current.mId.mInstrumentId == kToolbarPlayerInstrument)
    {
        // A single preset of the player instrument is saved through its part 1, whatever index was
        // asked for. A multi uses the index given, and 0 there saves the multi itself and skips
        // the block below.
        const int part = current.mId.mMode != 0 ? partIndex : 1;
        if (!(current.mId.mMode != 0 && partIndex == 0))
        {
            // A part the preset does not have is refused: the save would
            // otherwise write some other part under its name.
            if (current.mId.mMode != 0 && static_cast<std::size_t>(part) > current.mSlots.size())
            {
                LogError("preset", "BrowserToolbarPreset [ SavePreset ] the preset has no part " +
                                       std::to_string(part));
                return;
            }
            mSavedPartIndex = part;
            // The part's own id is the starting point for the name and the bank. A single preset
            // without a slot list keeps the id of the whole preset.
            if (current.mSlots.size() >= static_cast<std::size_t>(part))
                id = current.mSlots[static_cast<std::size_t>(part) - 1];
        }
    }
    // Factory presets are written in place only in sound design mode; elsewhere the user is led to
    // "save as". A playlist entry is exempt, even if it was made from a factory preset.
    if (id.mIsFactory && !mManager.IsSoundDesignMode() && id.mPlaylistPreset == 0)
    {
        LogNotice("preset", "can t save factory preset, use save as instead");
        saveAs = true;
    }
    // Both the name and the bank are needed to save; OnSaveValidated gives up without them, so the
    // popup has to ask.
    if (id.mName.empty() || id.mPackName.empty())
    {
        LogNotice("preset", "can t save preset with no name or bank or type, use save as instead p b t " +
                                PresetDataId::ToString(id));
        saveAs = true;
    }
    // No current entry, or none whose preset plays (one only highlighted):
    // there is no entry file to save into.
    if (id.mPlaylistPreset != 0 && (RequireBrowser().GetPlaylistController().GetSelectedEntry() == -1 ||
                                    RequireBrowser().GetCurrentPlaylistPresetPath().empty()))
    {
        LogNotice("preset",
                  "Can t save preset if the file have already been deleted, use save as instead p b t " +
                      PresetDataId::ToString(id));
        saveAs = true;
    }
    if (saveAs && mSavePopup != nullptr)
    {
        // What comes out of the popup is a preset of its own and no longer the playlist entry.
        // OnSaveValidated relies on this 0 to tell the two apart.
        id.mPlaylistPreset = 0;
        mSavePopup->Prepare(id, this, partIndex);
        mSavePopup->Show("");
        return;
    }
    id.mTimeLastSave = static_cast<uint64_t>(std::time(nullptr));
    OnSaveValidated(id);
}

void BrowserToolbarPreset::OnSaveValidated(const PresetDataId& id)
{
    Guarded("PopupSaveOk",
            [&]
            {
                const PresetData& current = mManager.GetCurrentPreset();
                // Built from copies, so the id and the parts can be changed for the save without
                // touching the preset that is playing.
                PresetData data;
                data.mId = current.mId;
                data.mSlots = current.mSlots;
                data.mSlotPresetLists = current.mSlotPresetLists;
                const auto part = static_cast<std::size_t>(mSavedPartIndex);
                // Part 0 puts the new id on the preset as a whole. Any other part puts it into
                // that slot and leaves the other slots as they are.
                if (mSavedPartIndex == 0)
                {
                    data.mId = id;
                    data.mId.mInstrumentId = kToolbarOwnInstrument;
                }
                else
                {
                    // Checked again although SavePreset did so: the current preset may have
                    // changed while the popup was open, and the slot is indexed below.
                    if (data.mSlots.size() < part)
                    {
                        LogError("preset", "BrowserToolbarPreset [ PopupSaveOk ] the preset has no part " +
                                               std::to_string(mSavedPartIndex));
                        return;
                    }
                    // For a single preset the outer id and its slot are the same preset, so both
                    // take the new name. Only the outer one is given the player instrument; the
                    // slot keeps the instrument of the id.
                    if (current.mId.mMode == 0)
                    {
                        data.mId = id;
                        data.mId.mInstrumentId = kToolbarPlayerInstrument;
                        data.mId.mMode = 0;
                    }
                    data.mSlots[part - 1] = id;
                }
                data.mId.mMadeFromSingle = false;
                if (data.mId.mName.empty() || data.mId.mPackName.empty())
                    return;
                // Read before the save and kept, because current refers to the manager's live
                // preset, which the save may change.
                const bool playlistPreset = current.mId.mPlaylistPreset != 0;
                if (!mManager.SavePresetAs(data, static_cast<unsigned>(mSavedPartIndex), !playlistPreset))
                {
                    GetLogger().Log("preset", CLog::Error, "BrowserToolbarPreset", ":", __LINE__, " [ ",
                                    "PopupSaveOk", " ] ", "could not save preset ... ",
                                    PresetDataId::ToString(data.mId));
                    return;
                }
                // Saving a playlist entry does not announce mSaveDone. The entry counts as saved
                // only if it was written whole and as an entry; when "save as" made a separate
                // preset of it, the id's playlist field is 0 and the entry keeps its modified
                // state.
                if (!playlistPreset)
                    mSaveDone();
                else if (mSavedPartIndex == 0 && id.mPlaylistPreset != 0)
                    mManager.MarkCurrentPresetSaved();
            });
}

// StepPreset ignores clicks while the popup is visible, so no load follows that would release
// these buttons; they are released here instead.
void BrowserToolbarPreset::OnSavePopupClosed()
{
    for (Button* b : {mNextButton, mPreviousButton})
        if (b != nullptr)
            b->SetToggleState(false);
}

// --- tool windows --------------------------------------------------------------

void BrowserToolbarPreset::OpenToolWindow(ToolWindow kind)
{
    auto& makers = ToolbarToolWindowMakers();
    // Looked up with find, because the index operator would add an empty maker for an unknown
    // kind.
    const auto found = makers.find(kind);
    if (found == makers.end() || !found->second)
    {
        LogWarning("preset", "BrowserToolbarPreset: no maker of that tool window");
        return;
    }
    // Without a primary display, a size of 1920 by 1080 is assumed.
    const juce::Rectangle<int> area =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
            ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea
            : juce::Rectangle<int>(0, 0, 1920, 1080);
    const int w = area.getWidth();
    const int h = area.getHeight();
    std::unique_ptr<juce::Component>& slot =
        kind == ToolWindow::kSoundDesign ? mSoundDesignWindow : mTutoEditorWindow;
    // The old window goes before the new one is made, so two of a kind never stand together. If
    // the maker returns null, the toolbar is left with no window of that kind.
    slot.reset();
    // The window's own close button must not delete it while its click is
    // being handled: the deletion follows on the message loop.
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    auto onClose = [self, kind]
    {
        juce::MessageManager::callAsync(
            [self, kind]
            {
                if (self != nullptr)
                    self->CloseToolWindow(kind);
            });
    };
    slot = found->second(mManager, mShowShortcutHints, w, h, std::move(onClose), mUIBuilder);
    if (slot == nullptr)
        return;
    // On a display of 1920 by 1080 this gives x 600, y 68 and a size of 720 by 945; the other kind
    // gets x 240, y 68 and 1440 by 864. Multiplying before dividing keeps the rounding of the
    // integers small.
    if (kind == ToolWindow::kSoundDesign)
        slot->setBounds(w / 2 - 3 * w / 16, h / 2 - 7 * h / 16, 3 * w / 8, 7 * h / 8);
    else
        slot->setBounds(w / 2 - 6 * w / 16, h / 2 - 7 * h / 16, 6 * w / 8, 4 * h / 5);
    // A maker may return any component; one that is not a document window has no title bar to set.
    if (auto* window = dynamic_cast<juce::DocumentWindow*>(slot.get()))
        window->setUsingNativeTitleBar(true);
    slot->setVisible(true);
}

void BrowserToolbarPreset::CloseToolWindow(ToolWindow kind)
{
    // The tutorial editor has a listener to detach before it is deleted; the other window can
    // simply be dropped.
    if (kind == ToolWindow::kTutoEditor)
        CloseTutoEditorWindow();
    else
        mSoundDesignWindow.reset();
}

void BrowserToolbarPreset::CloseTutoEditorWindow()
{
    // The tutorial editor listens to every component the builder made: no
    // component may call it once it is gone.
    if (mTutoEditorWindow != nullptr && mUIBuilder != nullptr && mUIBuilder->GetEditorListener() != nullptr)
        mUIBuilder->SetEditorListener(nullptr);
    mTutoEditorWindow.reset();
}

// Null while that window is closed. The toolbar keeps ownership, so a caller must not delete the
// result or hold on to it.
juce::Component* BrowserToolbarPreset::GetToolWindow(ToolWindow kind) const
{
    return kind == ToolWindow::kSoundDesign ? mSoundDesignWindow.get() : mTutoEditorWindow.get();
}

// --- popups --------------------------------------------------------------------

void BrowserToolbarPreset::ShowError(const std::string& message)
{
    // Without a popup, as on a part's toolbar, the message still reaches the log.
    if (mMessagePopup == nullptr)
    {
        LogError("preset", "BrowserToolbarPreset: " + message);
        return;
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    mMessagePopup->SetMessage(message);
    mMessagePopup->Show("error");
}

void BrowserToolbarPreset::ShowWaitPopup(const std::string& title, const std::string& message)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(
        0, "Please wait", [] { return true; }, false, true);
    mMessagePopup->Show("wait");
}

void BrowserToolbarPreset::ClosePopup()
{
    // Hides whatever the shared popup is showing at that moment, an error as well as a wait
    // message.
    if (mMessagePopup != nullptr)
        mMessagePopup->Hide("done");
}

// --- the preset list -----------------------------------------------------------

bool BrowserToolbarPreset::BuildPresetList(juce::PopupMenu& menu)
{
    // The browser's selection is used, not the loaded preset, so after a step the new choice
    // counts as current even before its delayed load.
    mPresetPopupMenu.SetCurrentId(
        RequireBrowser().GetPresetIdByPath(RequireBrowser().GetCurrentPresetPath()));
    return mPresetPopupMenu.BuildMenu(PresetPopupMenu::kAllPacks, menu);
}

void BrowserToolbarPreset::OpenPresetList()
{
    if (mPresetNameButton == nullptr)
        return;
    juce::PopupMenu menu;
    if (!BuildPresetList(menu))
        return;
    // The menu is asynchronous: this returns before anything is chosen, and the handler gets the
    // toolbar as its argument and does not capture it.
    ShowMenuAsync(std::move(menu), mPresetNameButton,
                  [](BrowserToolbarPreset& self, int result) { self.HandlePresetListChoice(result); });
}

void BrowserToolbarPreset::HandlePresetListChoice(int result)
{
    // JUCE reports 0 when a menu is dismissed without a choice.
    if (result < 1)
        return;
    // Has to run before the entry is read: it makes the chosen item the current entry, and 0 means
    // the item gives no preset to load.
    if (mPresetPopupMenu.ChooseItem(result) == 0)
        return;
    const PresetDataId chosen = mPresetPopupMenu.GetCurrentEntry().mId;
    PresetBrowserController& browser = RequireBrowser();
    // A preset taken from "All Types" may lie outside the filters: they are
    // all cleared. One taken from a type's submenu shows with that type
    // selected. One from the "Filter" submenu (before the range) is among
    // the results already.
    const PresetPopupMenu::ItemRange range = mPresetPopupMenu.GetItemRange();
    // If the range starts at 10 and holds 5 items, results 10 to 14 come from "All Types", 15 and
    // up from a type's submenu, and 1 to 9 from "Filter". A start of 0 means there is no such
    // range, and the filters are left alone.
    if (range.mFirst > 0 && result >= range.mFirst)
    {
        if (result < range.mFirst + range.mCount)
            browser.ResetFilters(true);
        else
        {
            // The old filters are cleared first, as clearing later would drop the type selected
            // next. Views and results are refreshed once that type is in place.
            browser.ResetFilters(false);
            browser.GetFilterTypesController().SetSelectedItems({chosen.mType}, false);
            browser.RebuildFilterViews();
            browser.UpdateResults(true, true);
        }
    }
    const std::string path = browser.GetPresetFilePath(chosen, true);
    // A preset without an instrument or a file is not loaded; filter changes made above remain.
    if (chosen.mInstrumentId == 0 || path.empty())
        return;
    // Must come before ReloadAfterStep, which takes the path to load from the browser's current
    // result.
    browser.SetCurrentResult(chosen, path, -1);
    ReloadAfterStep();
}

void RegisterBrowserToolbarPresetFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // In a part's editor the preset toolbar stands without the children of
    // the main one; the reduced toolbar builds its children in every editor.
    registry.Add(BrowserToolbarPreset::kElement, &BrowserToolbarPreset::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalkedOutsideMainEditor);
    registry.Add(SimpleBrowserToolbarPreset::kElement, &SimpleBrowserToolbarPreset::Create);
}

} // namespace Velkaro::JuceVelkaroLib
