// The reduced preset toolbar: its bank and type filter menu, its preset list
// and the deletion of the current preset.
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <stdexcept>

#include <boost/algorithm/string/predicate.hpp>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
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

// Hands CreateOfElement a maker that builds the toolbar once the element's extension is known. The
// lambda captures by reference, so it is valid only during this call.
std::unique_ptr<DeclarativeUI::SmartComponent>
SimpleBrowserToolbarPreset::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    return CreateOfElement("simple_browser_toolbar_preset", node, name, shared,
                           [&](const std::string& extension)
                           {
                               // A negative slot index becomes 0 before the cast, as -1 cast
                               // straight to unsigned would turn into the largest slot number
                               // there is.
                               return std::make_unique<SimpleBrowserToolbarPreset>(
                                   name, *shared.mPresetManager, extension, false, shared.mHostKind,
                                   static_cast<unsigned>(std::max(0, shared.mSlotIndex)));
                           });
}

// Numbers the entries in one run: 1 for ALL, the banks from 2, the types straight after them. With
// 3 banks and 2 types the banks take 2 to 4 and the types 5 and 6. HandleFilterMenuResult undoes
// this numbering, so both must change together, and banks and types must reach it in the order
// filled in here.
void SimpleBrowserToolbarPreset::BuildFilterMenu(juce::PopupMenu& menu, std::vector<std::string>& banks,
                                                 std::vector<std::string>& types)
{
    PresetBrowserController& browser = RequireBrowser();
    banks = browser.QueryPackNames(2, 2, kToolbarOwnInstrument);
    const std::vector<std::string> bankSelection = browser.GetSelectedPacks();
    // Just the first selected pack counts; with none selected the type query gets an empty bank
    // name.
    const std::string bank = bankSelection.empty() ? std::string() : bankSelection.front();
    types = browser.QueryTypesOfPack(2, bank, 2, kToolbarOwnInstrument);
    const std::set<std::string> typeSelection = browser.GetSelectedTypes();
    const std::string type = typeSelection.empty() ? std::string() : *typeSelection.begin();

    // ALL is also ticked when there is neither a bank nor a type to choose, whatever the mode
    // says.
    menu.addItem(1, "ALL", true, mFilterMode == 0 || (banks.empty() && types.empty()));
    menu.addSeparator();
    juce::PopupMenu bankMenu;
    int id = 2;
    for (const std::string& name : banks)
        bankMenu.addItem(id++, name, true, mFilterMode == 1 && name == bank);
    menu.addSubMenu("Banks", bankMenu);
    juce::PopupMenu typeMenu;
    for (const std::string& name : types)
        typeMenu.addItem(id++, name, true, mFilterMode == 2 && name == type);
    menu.addSubMenu("Types", typeMenu);
    if (mInlineDelete)
    {
        // HandleFilterMenuResult tests this id ahead of the others, so it must stay outside the
        // range the running ids can reach.
        menu.addItem(kDeleteCurrentItem, "Delete current");
        menu.addSeparator();
    }
}

// The menu answers after this function has returned, so the lambda shares ownership of both lists.
// The result is then decoded against the very names the menu was built from, even if the library
// changed while it was open.
void SimpleBrowserToolbarPreset::OpenPresetList()
{
    auto banks = std::make_shared<std::vector<std::string>>();
    auto types = std::make_shared<std::vector<std::string>>();
    juce::PopupMenu menu;
    BuildFilterMenu(menu, *banks, *types);
    ShowMenuAsync(
        std::move(menu), mPresetNameButton,
        [banks, types](BrowserToolbarPreset& self, int result)
        { static_cast<SimpleBrowserToolbarPreset&>(self).HandleFilterMenuResult(result, *banks, *types); },
        kFilterMenuColumns);
}

// Turns a menu id back into a filter. With 3 banks and 2 types, 5 gives 5 - 2 = 3, which is past
// the banks, then 3 - 3 = 0, the first type.
void SimpleBrowserToolbarPreset::HandleFilterMenuResult(int result, const std::vector<std::string>& banks,
                                                        const std::vector<std::string>& types)
{
    if (result == kDeleteCurrentItem)
    {
        ConfirmDeleteCurrentPreset();
        return;
    }
    // JUCE reports 0 for a menu dismissed without a choice; the filter then stays as it was.
    if (result <= 0)
        return;
    PresetBrowserController& browser = RequireBrowser();
    const auto bankCount = static_cast<int>(banks.size());
    const auto typeCount = static_cast<int>(types.size());
    if (result == 1)
    {
        // Both columns change without notifying, so the results are queried once, by UpdateResults
        // at the end, and not for a half-changed filter. A bank and a type exclude each other:
        // choosing one empties the other's selection.
        browser.GetPacksController().SetSelectedItems({}, false);
        browser.GetFilterTypesController().SetSelectedItems({}, false);
        mFilterMode = 0;
    }
    else if (result - 2 < bankCount)
    {
        browser.GetPacksController().SetSelectedItems({banks[static_cast<std::size_t>(result - 2)]}, false);
        browser.GetFilterTypesController().SetSelectedItems({}, false);
        mFilterMode = 1;
    }
    else if (result - 2 - bankCount < typeCount)
    {
        browser.GetFilterTypesController().SetSelectedItems(
            {types[static_cast<std::size_t>(result - 2 - bankCount)]}, false);
        browser.GetPacksController().SetSelectedItems({}, false);
        mFilterMode = 2;
    }
    browser.UpdateResults(true, true);
}

} // namespace Velkaro::JuceVelkaroLib
