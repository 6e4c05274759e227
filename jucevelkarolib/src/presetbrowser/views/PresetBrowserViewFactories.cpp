/*
 * Fills the component registry with the element names of the preset browser's views and the
 * functions that build them. An entry takes the XML node, the component's name and the shared GUI
 * state, and most entries point straight at a static Create method. Lambdas stand in where Create
 * needs an argument taken from the shared state or is wrapped for the call. Two entries carry a
 * flag that limits them to the main editor.
 */
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewFactories.h"

#include <stdexcept>

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/views/ActiveFiltersComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/BrowserCombobox.h"
#include "jucevelkarolib/src/presetbrowser/views/DropPresetComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/FilterItem.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistLiveComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistLivePanel.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowser.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultListHeader.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetInfoViewer.h"
#include "jucevelkarolib/src/presetbrowser/views/SavePopupFieldWidgets.h"
#include "jucevelkarolib/src/presetbrowser/views/SearchResultDialog.h"
#include "jucevelkarolib/src/presetbrowser/views/SimpleFilledComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledBank.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledTypes.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledVariants.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartSearchBar.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
using DeclarativeUI::ComponentFactoryRegistry;

void RegisterPresetBrowserComponentFactories(ComponentFactoryRegistry& registry)
{
    // Outside the main editor the browser and the preset viewer stand as
    // plain components; the other views are built as in the main editor.
    const unsigned mainOnly = ComponentFactoryRegistry::kPlaceholderOutsideMainEditor;
    // The save dialog, built below the views, finds their widgets by these.
    RegisterSavePopupFieldWidgets();
    // Create wants the preset manager as an extra argument, so a lambda takes it from the shared
    // state. The pointer is passed on as it is, even when null.
    registry.Add(Names::kSimpleFilledElement, [](const DeclarativeUI::SmartComponent::Node* node,
                                                 const std::string& name, DeclarativeUI::SShared& shared)
                 { return SimpleFilledComponent::Create(node, name, shared.mPresetManager, shared); });
    // The address of Create fits the registry directly from here on, because it takes just the
    // node, the name and the shared state.
    registry.Add(Names::kSmartFilledElement, &SmartFilledComponent::Create);
    registry.Add(Names::kSmartFilledIconElement, &SmartFilledIcon::Create);
    registry.Add(Names::kSmartFilledWithImageElement, &SmartFilledWithImage::Create);
    registry.Add(Names::kSmartFilledBankElement, &SmartFilledBank::Create);
    registry.Add(Names::kSmartFilledTypesElement, &SmartFilledTypes::Create);
    registry.Add(Names::kEditableSmartFilledElement, &EditableSmartFilledComponent::Create);
    registry.Add(Names::kActiveFiltersElement, &ActiveFiltersComponent::Create);
    registry.Add(Names::kDropPresetElement, &DropPresetComponent::Create);
    // The flag is the third argument; entries without it are not limited to the main editor.
    registry.Add(
        Names::kPresetBrowserElement,
        [](const DeclarativeUI::SmartComponent::Node* node, const std::string& name,
           DeclarativeUI::SShared& shared) { return PresetBrowser::Create(node, name, shared); },
        mainOnly);
    registry.Add(Names::kResultListElement, &PresetBrowserResultList::Create);
    // This factory throws when the shared state has no browser controller, so the controller has
    // to exist before a GUI with this element is built.
    registry.Add(Names::kResultListHeaderElement, &PresetBrowserResultListHeader::Create);
    // The plain search bar and the preset browser's are separate classes under separate element
    // names, so choosing the wrong name in the XML builds the other class.
    registry.Add(Names::kSearchBarElement, &SmartSearchBar::Create);
    registry.Add(Names::kPresetSearchBarElement, &SmartSearchBarPresetBrowser::Create);
    registry.Add(Names::kSearchResultDialogElement, &SearchResultDialog::Create);
    // Flagged like the browser itself: outside the main editor this name yields the placeholder,
    // so code that looks the viewer up there must not expect a PresetInfoViewer.
    registry.Add(Names::kPresetViewerElement, &PresetInfoViewer::Create, mainOnly);
    registry.Add(Names::kFilterItemElement, &FilterItem::Create);
    // Adding a view takes two steps: an element name among the shared constants and an entry in
    // this function. With the constant alone, this function leaves the registry unaware of the
    // element.
    registry.Add(Names::kEditableButtonElement, &EditableButton::Create);
    registry.Add(Names::kPlaylistComponentElement, &PlaylistComponent::Create);
    registry.Add(Names::kLivePlaylistPanelElement, &PlaylistLivePanel::Create);
    registry.Add(Names::kLivePlaylistComponentElement, &PlaylistLiveComponent::Create);
    // Create takes the manager by reference here, so the lambda has to rule out null before
    // dereferencing it.
    registry.Add(Names::kBrowserComboboxElement,
                 [](const DeclarativeUI::SmartComponent::Node* node, const std::string& name,
                    DeclarativeUI::SShared& shared)
                 {
                     // The message speaks of the controller, although only the manager is tested;
                     // a manager without a controller passes this check.
                     if (shared.mPresetManager == nullptr)
                         throw std::runtime_error(Names::kNoController);
                     return BrowserCombobox::Create(node, name, *shared.mPresetManager, shared);
                 });
}

} // namespace Velkaro::JuceVelkaroLib
