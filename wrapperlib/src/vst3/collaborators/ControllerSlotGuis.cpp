// The GUIs of the part slots of a multi preset: each part's instrument GUI
// is built by a builder of its own into the main GUI's slot view, and its
// specific toolbars and settings panel move into the main GUI's holders.
#include "wrapperlib/src/vst3/collaborators/ControllerSlotGuis.h"

#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/tables/ControllerSlot.h"

#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/opengl/BaseViewOpenGLAdapter.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <set>
#include <string>

namespace Velkaro::WrapperLib
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::SmartComponent;
using JuceVelkaroLib::DeclarativeUI::SShared;
using JuceVelkaroLib::DeclarativeUI::UIBuilder;

// Puts a part's instrument GUI inside the main GUI and takes it out again. A request shows the
// splash and posts the real work, which goes through the owner's build and close callbacks. The
// build lays the part out under an adapter in the slot view, then moves toolbar and settings
// pieces into holders of the main GUI; the close moves them back before the part's builder is
// destroyed. Builder 0 belongs to the main GUI, 1 and 2 to the parts. The instrument name kept for
// a slot decides between a full build and only placing the toolbar background again.
std::string SlotViewName(std::uint32_t n)
{
    return "Slot " + std::to_string(n) + " View";
}
std::string SlotAdapterName(std::uint32_t n)
{
    return "Slot " + std::to_string(n) + " View Comp";
}
// For slot 1 this gives "Slot 1 Toolbar_Specific". The build puts the piece into that holder and
// the close looks for it there, so both must take the name from here.
std::string TopHolderName(std::uint32_t n)
{
    return "Slot " + std::to_string(n) + " Toolbar_Specific";
}
std::string BottomHolderName(std::uint32_t n)
{
    return "Slot " + std::to_string(n) + " Toolbar_bottom_Specific";
}
std::string SettingsHolderName(std::uint32_t n)
{
    return "Settings Slot " + std::to_string(n) + " Content";
}
std::string CloseButtonName(std::uint32_t n)
{
    return "Close Instrument View " + std::to_string(n);
}

// A named colour of a builder as ARGB; a name it lacks reads (and is
// kept) as 0.
std::uint32_t SlotGuiColour(UIBuilder& builder, const std::string& name)
{
    return builder.GetShared().mColourConstants[name].getARGB();
}

// Hands a component to a new owner: visible, a child of it, and attached
// (the owner then owns it and keeps its bounds relative to itself).
void MoveSlotGuiPiece(std::unique_ptr<SmartComponent> piece, SmartComponent& owner)
{
    // The raw pointer is taken first because the last line gives the owning pointer away.
    SmartComponent* raw = piece.get();
    raw->setVisible(true);
    owner.addAndMakeVisible(raw);
    owner.AttachComponent(std::move(piece));
}

// Widgets release their OpenGL textures: each component of the tree below
// hears that the context closes for it.
void ReleaseSlotGuiTextures(SmartComponent& component)
{
    // Goes depth first, the component before its attached children. CloseSlotGui runs this on the
    // OpenGL thread, while the tree is still whole.
    component.OpenGLContextClosing();
    for (unsigned i = 0; i < component.GetAttachedComponentCount(); ++i)
        if (SmartComponent* child = component.GetAttachedComponent(i))
            ReleaseSlotGuiTextures(*child);
}

// The render scale of a root view is 1 while a part's GUI is built into it
// (the part's builder lays out at its own scale), and comes back on every
// way out.
class SlotGuiRenderScale
{
public:
    explicit SlotGuiRenderScale(JuceVelkaroLib::DeclarativeUI::RenderContext* context) : mContext(context)
    {
        if (mContext != nullptr)
        {
            // A context at scale 2 reads 1 while the part is built and 2 again when this object
            // goes, also when the build throws. With a null context neither end does anything.
            mPrevious = mContext->scale;
            mContext->scale = 1.0f;
        }
    }
    ~SlotGuiRenderScale()
    {
        if (mContext != nullptr)
            mContext->scale = mPrevious;
    }
    SlotGuiRenderScale(const SlotGuiRenderScale&) = delete;
    SlotGuiRenderScale& operator=(const SlotGuiRenderScale&) = delete;

private:
    JuceVelkaroLib::DeclarativeUI::RenderContext* mContext;
    float mPrevious = 1.0f;
};

// Marks a slot's GUI build for as long as it runs and gives the main
// resources folder back afterwards (the build puts the part's folder first
// in the process-wide list).
class SlotGuiBuildScope
{
public:
    explicit SlotGuiBuildScope(bool& building) : mBuilding(building) { mBuilding = true; }
    ~SlotGuiBuildScope()
    {
        mBuilding = false;
        // Stays false when BuildGui returns before it has remembered a folder, and then the
        // resources list is left alone.
        if (mRestoreFolder)
        {
            try
            {
                // An exception leaving a destructor would end the program, so a failure to restore
                // the folder is swallowed.
                CSingleton<Resources>::GetInstance()->AddNewResourcesPath(mFolder);
            }
            catch (...)
            {
            }
        }
    }
    void RememberResourcesFolder()
    {
        // Has to be read before BuildUI runs; afterwards the part's folder could be the one
        // remembered and put back.
        mFolder = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
        mRestoreFolder = true;
    }
    SlotGuiBuildScope(const SlotGuiBuildScope&) = delete;
    SlotGuiBuildScope& operator=(const SlotGuiBuildScope&) = delete;

private:
    bool& mBuilding;
    std::string mFolder;
    bool mRestoreFolder = false;
};

} // namespace

std::optional<int> ControllerSlotGuis::GetSlotViewOffset(std::uint32_t slot) const
{
    // No value means that the slot's specific toolbar has not been placed yet. Zero and negative
    // numbers are real offsets, so neither could serve as a marker for that.
    const auto it = mSlotViewOffsets.find(slot);
    if (it == mSlotViewOffsets.end())
        return std::nullopt;
    return it->second;
}

void ControllerSlotGuis::BuildSlotGui(std::uint32_t slot)
{
    PresetManager* const presets = mPresets.get();
    if ((slot != 1 && slot != 2) || presets == nullptr)
        return;
    const auto& parts = presets->GetCurrentPreset().mSlots;
    // Slots count from 1 and parts from 0: slot 2 needs at least two parts and reads parts[1].
    if (parts.size() < slot)
        return;
    const std::string name = JuceVelkaroLib::GetInstrumentName(parts[slot - 1].mInstrumentId);
    JucedViewComp* const view = mViewComp.get();
    // Without a view there is nothing to build into; only the toolbar background is placed, and
    // that too only if one is known.
    if (view == nullptr)
    {
        ShowSlotView(slot);
        return;
    }
    // Called from GUI actions: nothing may throw into the toolkit's dispatch.
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "SlotSplash", name,
        [&]
        {
            view->EmitCurrentSlotEdited(static_cast<int>(slot));
            // Without a preset browser the splash still names the instrument.
            if (!presets->HasPresetBrowserController())
                GetLogger().Log("gui", CLog::Warning, "no preset browser controller: the splash of slot ",
                                slot, " shows the instrument's own name");
            view->SetInstrumentSplash(name);
        });

    // The splash is painted before the build: the build runs from the
    // message queue, and does nothing once the object or its GUI is gone.
    std::weak_ptr<int> token = mSlotGuiToken;
    // Slot and name are captured by value because this function has returned, and the preset may
    // have changed, by the time the message arrives.
    auto build = [this, token, slot, name]
    {
        // The token is tested first: when it has expired, the object behind this may be gone and
        // mViewComp must not be read.
        if (token.expired() || mViewComp.get() == nullptr)
            return;
        JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
            "BuildSlotGui", name,
            [&]
            {
                bool built = true;
                // Asking for instrument A in a slot that already shows A keeps the GUI and only
                // moves the toolbar background. Asking for B closes A first and then builds B.
                if (name == mSlots[slot].mGuiInstrumentName)
                    ShowSlotView(slot);
                else
                {
                    // The old GUI has pieces sitting in the main GUI's holders. They must go back
                    // before its builder is replaced, which BuildGui does without moving them.
                    mCloseGui(slot);
                    built = mBuildGui(slot, name, false);
                    // The name is stored only after a successful build, so a failed one is tried
                    // again at the next request instead of being taken for a finished GUI.
                    if (built)
                        mSlots[slot].mGuiInstrumentName = name;
                    else
                    {
                        GetLogger().Log("gui", CLog::Error, "Building gui failed for " + name);
                        // A failed build can leave parts behind: the adapter is attached even when
                        // BuildUI fails, and a toolbar that is too wide is placed all the same.
                        // The close clears them out.
                        mCloseGui(slot);
                    }
                }
                // The build and close callbacks have run since the first test, so the view is
                // asked for again through its owner.
                if (mViewComp.get() == nullptr)
                    return;
                // The loaded signal and the empty splash name are sent after a failure too, so the
                // splash does not stay up with the instrument's name; the invalid-build signal
                // follows only when the build failed.
                mViewComp.get()->EmitSlotLoaded();
                mViewComp.get()->SetInstrumentSplash(std::string());
                if (!built)
                    mViewComp.get()->EmitCurrentGuiBuildInvalid();
            });
    };
    // callAsync needs JUCE's message manager. Without one the build runs right here, before this
    // function returns.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        build();
    else
        juce::MessageManager::callAsync(std::move(build));
}

bool ControllerSlotGuis::BuildGui(std::uint32_t slot, const std::string& instrumentName, bool check)
{
    if (slot != 1 && slot != 2)
        return false;
    PresetManager* const presets = mPresets.get();
    JucedViewComp* const view = mViewComp.get();
    // Counted before the file is looked up, so attempts that fail later are in the statistic as
    // well.
    if (presets != nullptr)
        presets->IncrementUsageStatistic("GUI", "Edit Slot View");
    // From here on the slot's building flag is cleared on each way out, early returns and
    // exceptions included.
    SlotGuiBuildScope building(mSlots[slot].mBuildingGui);
    std::string path;
    if (view == nullptr ||
        !CSingleton<Resources>::GetInstance()->FindFile(instrumentName + "_gui.xml", path, true))
        return false;
    building.RememberResourcesFolder();

    SmartComponent* slotView = view->FindChild(SlotViewName(slot), true, 0);
    if (slotView == nullptr)
    {
        GetLogger().Log("gui", CLog::Error, "The GUI file does not contain any instrument View");
        return false;
    }
    UIBuilder* mainBuilder = mBuilders[0].get();

    slotView->RemoveAllAttachedComponents();
    auto adapterOwned = std::make_unique<JuceVelkaroLib::BaseViewOpenGLAdapter>(SlotAdapterName(slot));
    // Ownership passes to the slot view only near the end, so the raw pointer serves the steps in
    // between, and the render context has to be handed over while the adapter is not yet attached.
    auto* adapter = adapterOwned.get();
    adapter->SetRenderContext(slotView->GetRenderContext());
    // Stays empty without a main builder, and the part then keeps the resolution it was built
    // with.
    const std::string mainResolution = mainBuilder != nullptr ? mainBuilder->GetCurrentResolution() : "";
    mBuilders[slot].reset();

    bool ok = false;
    {
        // The enclosing block ends right after the build, so the resolution, the sizes and the
        // moved pieces below are handled at the view's own scale again.
        SlotGuiRenderScale scale(slotView->GetRenderContext());
        mCreateBuilder(slot, instrumentName, adapter);
        // The callback is expected to have put the new builder into this slot's entry. If the
        // entry is still null, ok stays false and the method goes on to attach an empty adapter.
        UIBuilder* builder = mBuilders[slot].get();
        if (builder != nullptr)
        {
            SShared& shared = builder->GetShared();
            // The part's GUI may connect to the main root view component.
            shared.mComponents[UIBuilder::kRootComponentName] = view;
            // The constant has to be in place before BuildUI reads the file. emplace keeps an
            // entry that already exists, so 30 applies only where the builder has no value of that
            // name.
            if (instrumentName == JuceVelkaroLib::GetInstrumentName(kBottomPaddingInstrumentId))
                shared.mNumericConstants.emplace("BRIMSEL_BOTTOM_PADDING", kBottomPadding);
            builder->SetHosted(true);
            builder->SetResourcesFolder(GetParentFolder(path));
            builder->SetSamplesManager(mSamplesManager(slot));
            shared.mDebugToolbar = false;
            // Clears the bit of value 4 and keeps the others: flags of 7 become 3.
            builder->SetBuildFlags(builder->GetBuildFlags() & ~std::uint64_t{4});

            auto* images = CSingleton<JuceVelkaroLib::VelkaroImageManager>::GetInstance();
            // Recording is limited to this one build and switched off after it, so images loaded
            // later by other GUIs are not added.
            images->SetRecordUsedImages(check);
            ok = builder->BuildUI(path, instrumentName, true);
            images->SetRecordUsedImages(false);
        }
    }

    // ok tells whether the build itself worked. result can still turn false for a toolbar that is
    // too wide, while the remaining pieces are placed as usual.
    bool result = ok;
    if (ok)
    {
        UIBuilder& builder = *mBuilders[slot];
        if (!mainResolution.empty())
            builder.SetResolution(mainResolution);
        // The sizes are read after the resolution was set. The slot view takes the adapter's size
        // first, then the adapter fills the slot view from its top left corner.
        slotView->SetSize(adapter->getWidth(), adapter->getHeight());
        adapter->setBounds(0, 0, slotView->getWidth(), slotView->getHeight());
        if (!PlaceSpecificToolbar(slot, builder))
            result = false;
        PlaceSpecificBottomToolbar(slot, builder);
        PlaceSettingsPanel(slot, builder);
    }

    // Done after a failed build too: once attached, the adapter belongs to the slot view, where
    // CloseSlotGui finds and removes it.
    adapter->setVisible(true);
    slotView->addAndMakeVisible(adapter);
    slotView->AttachComponent(std::move(adapterOwned));
    mRefreshParameters(slot);
    slotView->UpdateDisplayScale();

    // Reported as shown even when result is false; CloseSlotGui later reports the opposite.
    mShown(slot, true);
    return result;
}

bool ControllerSlotGuis::PlaceSpecificToolbar(std::uint32_t slot, UIBuilder& builder)
{
    UIBuilder* mainBuilder = mBuilders[0].get();
    SmartComponent* toolbarFile = builder.FindComponent("toolbarfile");
    SmartComponent* section = builder.FindComponent("Toolbar_Right_Section");
    if (section == nullptr)
        section = builder.FindComponent("Toolbar_BG");
    SmartComponent* holder =
        mainBuilder != nullptr ? mainBuilder->FindComponent(TopHolderName(slot)) : nullptr;
    SmartComponent* back =
        mainBuilder != nullptr ? mainBuilder->FindComponent("Toolbar_Instrument_Back") : nullptr;
    // A GUI lacking one of these four has nothing to place. That is no failure, so the answer is
    // true and its own toolbar stays visible.
    if (toolbarFile == nullptr || section == nullptr || holder == nullptr || back == nullptr)
        return true;

    bool fits = true;
    if (std::unique_ptr<SmartComponent> specific = section->DetachComponent("Toolbar_Specific"))
    {
        // Compared before SetWidth below changes the holder to its parent's width; after that the
        // test would measure something else. Equal widths fit.
        if (holder->getWidth() < specific->getWidth())
        {
            GetLogger().Log(
                "gui", CLog::Error,
                "Error when loading specific toolbar - w:" + std::to_string(specific->getWidth()) +
                    " must be < " + std::to_string(holder->getWidth()));
            fits = false;
        }
        // The right edge of the rightmost attached child becomes the width of the piece, so empty
        // space behind its last control is dropped.
        int right = 0;
        for (unsigned i = 0; i < specific->GetAttachedComponentCount(); ++i)
            if (SmartComponent* part = specific->GetAttachedComponent(i))
                right = std::max(right, part->getRight());
        // Centres the piece vertically; one taller than the holder starts at 0 instead of above
        // it.
        const int top = std::max(0, (holder->getHeight() - specific->getHeight()) / 2);
        const int inset = -(specific->getHeight() / 4);
        const SmartComponent* ancestor = holder->GetParentSmartComponent();
        const int width = ancestor != nullptr ? ancestor->getWidth() : holder->getWidth();
        holder->SetWidth(width);
        // With a parent 1000 wide, children reaching to 300 and a piece 40 high, inset is -10 and
        // x is 1000 - 300 - 10 = 690. The piece ends at 990, leaving 10 free at the right.
        const int x = width - right + inset;
        specific->setBounds(x, top, right, specific->getHeight());
        // Continuing that example with a background 800 wide, the offset is 690 - 800 - 10 = -120.
        // The background then ends at 680, 10 before the piece begins.
        mSlotViewOffsets[slot] = x - back->getWidth() + inset;
        mSlotViewBack = back;
        // Works only now that both the offset and the background have been stored.
        ShowSlotView(slot);

        SmartComponent* placed = specific.get();
        MoveSlotGuiPiece(std::move(specific), *holder);
        // Colours are decoration: the toolbar is already in place, so a CException here is logged
        // and does not change the result.
        try
        {
            const std::uint32_t colour1 = SlotGuiColour(builder, "BROWSER_SPEC_COLOR_1");
            const std::uint32_t colour2 = SlotGuiColour(builder, "BROWSER_SPEC_COLOR_2");
            for (unsigned i = 0; i < placed->GetAttachedComponentCount(); ++i)
                if (auto* button = dynamic_cast<JuceVelkaroLib::Button*>(placed->GetAttachedComponent(i)))
                    button->SetTextColours(button->GetTextColourInactive(), juce::Colour(colour2),
                                           juce::Colour(colour2));
            // This button belongs to the main GUI, unlike the ones above, and takes its colours
            // from the part. It is skipped when missing or of another type.
            if (auto* close =
                    dynamic_cast<JuceVelkaroLib::Button*>(mainBuilder->FindComponent(CloseButtonName(slot))))
            {
                close->SetTextColours(juce::Colour(colour1), juce::Colour(colour1), juce::Colour(colour1));
                close->SetTextColour(juce::Colour(colour1));
                // A fully transparent fill leaves the button's own.
                if (colour2 > 0xFFFFFFu)
                    close->SetBackgroundColour(juce::Colour(colour2));
                close->repaint();
            }
        }
        catch (const CException& error)
        {
            GetLogger().Log("gui", CLog::Error,
                            std::string("Error when loading color on slot ui ") + error.what());
        }
    }
    // Also hidden when it held no specific piece to move.
    toolbarFile->Hide("slot toolbar moved into the main GUI");
    return fits;
}

void ControllerSlotGuis::PlaceSpecificBottomToolbar(std::uint32_t slot, UIBuilder& builder)
{
    UIBuilder* mainBuilder = mBuilders[0].get();
    SmartComponent* bottomFile = builder.FindComponent("bottomtoolbarfile");
    SmartComponent* bottomBack = builder.FindComponent("Toolbar_bottom_BG");
    SmartComponent* holder =
        mainBuilder != nullptr ? mainBuilder->FindComponent(BottomHolderName(slot)) : nullptr;
    // Without these three the message manager is not moved either. Past this point holder is set,
    // which proves that mainBuilder is not null for its use below.
    if (bottomFile == nullptr || bottomBack == nullptr || holder == nullptr)
        return;
    if (std::unique_ptr<SmartComponent> specific = bottomBack->DetachComponent("Toolbar_bottom_Specific"))
    {
        holder->SetWidth(specific->getWidth() - 1);
        specific->setBounds(0, specific->getY(), specific->getWidth(), specific->getHeight());
        MoveSlotGuiPiece(std::move(specific), *holder);
    }
    bottomFile->Hide("slot bottom toolbar moved into the main GUI");
    SmartComponent* messages = builder.FindComponent("Message Manager");
    SmartComponent* mainBottom = mainBuilder->FindComponent("Toolbar_bottom_BG");
    if (messages != nullptr && mainBottom != nullptr)
    {
        // Shown in the main toolbar, still owned by the part's GUI.
        const juce::Rectangle<int> bounds = messages->getBounds();
        messages->setVisible(true);
        // In JUCE a component has one parent, so adding it here takes it out of the part's own
        // toolbar. Since ownership does not move along, CloseSlotGui must remove it from this
        // parent itself.
        mainBottom->addAndMakeVisible(messages);
        messages->setBounds(bounds);
    }
}

void ControllerSlotGuis::PlaceSettingsPanel(std::uint32_t slot, UIBuilder& builder)
{
    UIBuilder* mainBuilder = mBuilders[0].get();
    SmartComponent* content = builder.FindComponent("Settings_Content");
    SmartComponent* fixed =
        content != nullptr ? content->FindChild("Settings_Content_Fixed", false, 0) : nullptr;
    SmartComponent* holder =
        mainBuilder != nullptr ? mainBuilder->FindComponent(SettingsHolderName(slot)) : nullptr;
    if (fixed == nullptr || holder == nullptr)
        return;
    // The panel changes owner here, so CloseSlotGui has to fetch it back out of the holder.
    if (std::unique_ptr<SmartComponent> panel = fixed->DetachComponent("settingsPanel"))
    {
        holder->SetHeight(holder->getHeight());
        panel->setBounds(0, 0, panel->getWidth(), panel->getHeight());
        MoveSlotGuiPiece(std::move(panel), *holder);
    }
}

void ControllerSlotGuis::ShowSlotView(std::uint32_t slot)
{
    const auto offset = GetSlotViewOffset(slot);
    // Both slots share one background component, so the last call decides where it stands. Only x
    // changes; the height, width and y are kept.
    if (mSlotViewBack == nullptr || !offset)
        return;
    mSlotViewBack->setBounds(*offset, mSlotViewBack->getY(), mSlotViewBack->getWidth(),
                             mSlotViewBack->getHeight());
}

void ControllerSlotGuis::CloseSlotGui(std::uint32_t slot)
{
    if (slot != 1 && slot != 2)
        return;
    // Cleared even when there is no view, so the next request for the same instrument builds it
    // again instead of taking it as present.
    mSlots[slot].mGuiInstrumentName.clear();
    JucedViewComp* const view = mViewComp.get();
    if (view == nullptr)
        return;
    UIBuilder* mainBuilder = mBuilders[0].get();
    if (UIBuilder* builder = mBuilders[slot].get())
    {
        // What the build moved goes home before the part's GUI is destroyed.
        const auto moveBack = [&](const char* fileName, const std::string& holderName, const char* pieceName)
        {
            // Without both ends the piece stays where it is. The same happens when the holder has
            // no such piece, as after a build that failed early.
            SmartComponent* home = builder->FindComponent(fileName);
            SmartComponent* holder = view->FindChild(holderName, true, 0);
            if (home == nullptr || holder == nullptr)
                return;
            if (std::unique_ptr<SmartComponent> piece = holder->DetachComponent(pieceName))
                MoveSlotGuiPiece(std::move(piece), *home);
        };
        moveBack("toolbarfile", TopHolderName(slot), "Toolbar_Specific");
        moveBack("bottomtoolbarfile", BottomHolderName(slot), "Toolbar_bottom_Specific");
        SmartComponent* content = builder->FindComponent("Settings_Content");
        SmartComponent* settings =
            mainBuilder != nullptr ? mainBuilder->FindComponent(SettingsHolderName(slot)) : nullptr;
        if (content != nullptr && settings != nullptr)
            if (std::unique_ptr<SmartComponent> panel = settings->DetachComponent("settingsPanel"))
                MoveSlotGuiPiece(std::move(panel), *content);
        // The message manager shown in the main toolbar leaves it.
        if (SmartComponent* messages = builder->FindComponent("Message Manager"))
            if (auto* parent = messages->getParentComponent())
                parent->removeChildComponent(messages);

        // The root view's connections into the part's GUI are cut.
        const SShared& shared = builder->GetShared();
        // Gathers what the part's GUI can receive signals with: components registered under their
        // own name, and actions that are Slots. view is left out because BuildGui registered it in
        // the part's table as the root; with it in the set, the main view's connections to itself
        // would be cut as well.
        std::set<const JuceVelkaroLib::DeclarativeUI::Slots*> partSlots;
        for (const auto& [name, component] : shared.mComponents)
            if (component != nullptr && component != view && component->getName().toStdString() == name)
                partSlots.insert(component);
        for (const auto& [name, action] : shared.mActions)
            if (auto* slots = dynamic_cast<const JuceVelkaroLib::DeclarativeUI::Slots*>(action))
                partSlots.insert(slots);
        for (const auto& key : view->GetConnections())
            if (key.source == view && partSlots.count(key.destination) != 0)
                view->Disconnect(key);
    }

    // Worked out before the builder is moved away below. Attached components count too, since a
    // failed build can leave an adapter without a builder.
    bool removed = mBuilders[slot] != nullptr;
    if (SmartComponent* slotView = view->FindChild(SlotViewName(slot), true, 0))
    {
        removed = removed || slotView->GetAttachedComponentCount() > 0;
        auto* context = view->GetRenderContext();
        // Textures can only be released on the thread of an attached context. The last argument
        // makes the call wait, so the tree is not destroyed while that thread is walking it.
        if (context != nullptr && context->glContext != nullptr && context->glContext->isAttached() &&
            view->isShowing())
            context->glContext->executeOnGLThread(
                [slotView](juce::OpenGLContext&) { ReleaseSlotGuiTextures(*slotView); }, true);
        // Moving the builder out first leaves the slot's entry null while the builder is being
        // destroyed. The adapter it was built into goes only after it, with the slot view's
        // attached components.
        std::unique_ptr<UIBuilder> builder = std::move(mBuilders[slot]);
        builder.reset();
        slotView->RemoveAllAttachedComponents();
    }
    // The part's images leave the cache with it.
    if (removed)
        CSingleton<JuceVelkaroLib::VelkaroImageManager>::GetInstance()->ClearCache();

    // Reported even when there was nothing to remove, but not when the view is already gone.
    mShown(slot, false);
}

} // namespace Velkaro::WrapperLib
