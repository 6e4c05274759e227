/*
 * Fills a component registry with the creation functions of the preset browser's views, keyed by
 * element name. No view is built here: the registry receives callables that take a node, a name
 * and the shared GUI state, and what a view needs from that state, such as the preset manager, is
 * read only when the callable runs. Create functions that fit this shape are passed directly,
 * while three entries use a lambda to adapt the call.
 */
#include "jucevelkarolib/src/PresetBrowser/views/PresetBrowserViewFactories.h"

#include <stdexcept>

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "jucevelkarolib/src/PresetBrowser/EditableButton.h"
#include "jucevelkarolib/src/PresetBrowser/views/ActiveFiltersComponent.h"
#include "jucevelkarolib/src/PresetBrowser/views/BrowserCombobox.h"
#include "jucevelkarolib/src/PresetBrowser/views/DropPresetComponent.h"
#include "jucevelkarolib/src/PresetBrowser/views/FilterItem.h"
#include "jucevelkarolib/src/PresetBrowser/views/PlaylistComponent.h"
#include "jucevelkarolib/src/PresetBrowser/views/PlaylistLiveComponent.h"
#include "jucevelkarolib/src/PresetBrowser/views/PlaylistLivePanel.h"
#include "jucevelkarolib/src/PresetBrowser/views/PresetBrowser.h"
#include "jucevelkarolib/src/PresetBrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/PresetBrowser/views/PresetBrowserResultListHeader.h"
#include "jucevelkarolib/src/PresetBrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/PresetBrowser/views/PresetInfoViewer.h"
#include "jucevelkarolib/src/PresetBrowser/views/SavePopupFieldWidgets.h"
#include "jucevelkarolib/src/PresetBrowser/views/SearchResultDialog.h"
#include "jucevelkarolib/src/PresetBrowser/views/SimpleFilledComponent.h"
#include "jucevelkarolib/src/PresetBrowser/views/SmartFilledBank.h"
#include "jucevelkarolib/src/PresetBrowser/views/SmartFilledComponent.h"
#include "jucevelkarolib/src/PresetBrowser/views/SmartFilledTypes.h"
#include "jucevelkarolib/src/PresetBrowser/views/SmartFilledVariants.h"
#include "jucevelkarolib/src/PresetBrowser/views/SmartSearchBar.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
using DeclarativeUI::ComponentFactoryRegistry;

// Has to run before a GUI that uses these elements is built from the registry. The save popup's
// field widgets are registered on the way by a call that takes no registry, so that step is not
// tied to the one passed in and is repeated with each call.
void RegisterPresetBrowserComponentFactories(ComponentFactoryRegistry& registry)
{
    // Goes with each entry below except the editable button; a new view that belongs only in the
    // main editor should pass it too.
    const unsigned mainOnly = ComponentFactoryRegistry::kPlaceholderOutsideMainEditor;
    // The save dialog, built below the views, finds their widgets by these.
    RegisterSavePopupFieldWidgets();
    // This Create wants the preset manager as an argument of its own, so the lambda takes it from
    // the shared state at creation time. The manager may therefore be set after registration. It
    // is handed on as a pointer, null included.
    registry.Add(
        Names::kSimpleFilledElement,
        [](const DeclarativeUI::SmartComponent::Node* node, const std::string& name,
           DeclarativeUI::SShared& shared)
        { return SimpleFilledComponent::Create(node, name, shared.mPresetManager, shared); },
        mainOnly);
    // The functions passed by address must accept exactly the node, name and shared state; a
    // Create with further parameters needs a lambda like the one above.
    registry.Add(Names::kSmartFilledElement, &SmartFilledComponent::Create, mainOnly);
    registry.Add(Names::kSmartFilledIconElement, &SmartFilledIcon::Create, mainOnly);
    registry.Add(Names::kSmartFilledWithImageElement, &SmartFilledWithImage::Create, mainOnly);
    registry.Add(Names::kSmartFilledBankElement, &SmartFilledBank::Create, mainOnly);
    registry.Add(Names::kSmartFilledTypesElement, &SmartFilledTypes::Create, mainOnly);
    registry.Add(Names::kEditableSmartFilledElement, &EditableSmartFilledComponent::Create, mainOnly);
    registry.Add(Names::kActiveFiltersElement, &ActiveFiltersComponent::Create, mainOnly);
    registry.Add(Names::kDropPresetElement, &DropPresetComponent::Create, mainOnly);
    // Calling through a lambda settles overloads and default arguments of Create at the call,
    // which a bare function address cannot do.
    registry.Add(
        Names::kPresetBrowserElement,
        [](const DeclarativeUI::SmartComponent::Node* node, const std::string& name,
           DeclarativeUI::SShared& shared) { return PresetBrowser::Create(node, name, shared); },
        mainOnly);
    registry.Add(Names::kResultListElement, &PresetBrowserResultList::Create, mainOnly);
    registry.Add(Names::kResultListHeaderElement, &PresetBrowserResultListHeader::Create, mainOnly);
    registry.Add(Names::kSearchBarElement, &SmartSearchBar::Create, mainOnly);
    registry.Add(Names::kPresetSearchBarElement, &SmartSearchBarPresetBrowser::Create, mainOnly);
    registry.Add(Names::kSearchResultDialogElement, &SearchResultDialog::Create, mainOnly);
    registry.Add(Names::kPresetViewerElement, &PresetInfoViewer::Create, mainOnly);
    registry.Add(Names::kFilterItemElement, &FilterItem::Create, mainOnly);
    // The one entry without the flag, so Add's default behaviour applies to it.
    registry.Add(Names::kEditableButtonElement, &EditableButton::Create);
    registry.Add(Names::kPlaylistComponentElement, &PlaylistComponent::Create, mainOnly);
    registry.Add(Names::kLivePlaylistPanelElement, &PlaylistLivePanel::Create, mainOnly);
    registry.Add(Names::kLivePlaylistComponentElement, &PlaylistLiveComponent::Create, mainOnly);
    registry.Add(
        Names::kBrowserComboboxElement,
        [](const DeclarativeUI::SmartComponent::Node* node, const std::string& name,
           DeclarativeUI::SShared& shared)
        {
            // The manager is dereferenced below, which would be undefined for null. The test runs
            // when the element is built, so registering without a manager succeeds and only
            // creating a combobox throws.
            if (shared.mPresetManager == nullptr)
                throw std::runtime_error(Names::kNoController);
            return BrowserCombobox::Create(node, name, *shared.mPresetManager, shared);
        },
        mainOnly);
}

} // namespace Velkaro::JuceVelkaroLib
