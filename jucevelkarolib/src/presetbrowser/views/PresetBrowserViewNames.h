/*
 * Gathers the texts by which views, GUI XML and lookups refer to one another, as inline constexpr
 * pointers that need no source file of their own. A name works only when both sides spell it
 * alike, including case, blanks and hyphens, and the compiler cannot check the XML side. The
 * constants are plain character pointers, so compare them through a string type: == between two of
 * them compares addresses, not text. Some texts are complete names, while the infixes and suffixes
 * are pieces to be joined to other names.
 */
#pragma once

// Every name the preset browser's views and their GUI XML share: element
// names, the names of children the views make or look for, signal and slot
// names and drag descriptions. The code and the fixture GUIs of the tests
// both read them from here, so a renamed signal cannot leave a GUI behind.

namespace Velkaro::JuceVelkaroLib::PresetBrowserViewNames
{

// ---- GUI XML elements.
inline constexpr const char* kSimpleFilledElement = "simplefilledcomponent";
// The class behind this element lives beside the views rather than among them, but it is
// registered together with them.
inline constexpr const char* kEditableButtonElement = "editablebutton";
inline constexpr const char* kSmartFilledElement = "smartfilledcomponent";
inline constexpr const char* kSmartFilledIconElement = "smartfilledicon";
inline constexpr const char* kSmartFilledWithImageElement = "smartfilledwithimage";
inline constexpr const char* kSmartFilledBankElement = "smartfilledbank";
inline constexpr const char* kSmartFilledTypesElement = "smartfilledtypes";
// The editable variant has its own element name and class; it is not the plain element with an
// attribute.
inline constexpr const char* kEditableSmartFilledElement = "editablesmartfilledcomponent";
inline constexpr const char* kActiveFiltersElement = "activefilterscomponent";
inline constexpr const char* kDropPresetElement = "droppresetcomponent";
inline constexpr const char* kResultListElement = "presetbrowserresultlist";
// This element also reads "display-only-two-columns", and it expects its two buttons as children
// named after itself.
inline constexpr const char* kResultListHeaderElement = "presetbrowserresultlistheader";
inline constexpr const char* kSearchBarElement = "smartsearchbar";
inline constexpr const char* kPresetSearchBarElement = "smartsearchbarpresetbrowser";
// Hyphenated, unlike the element names around it. The dialog's component name further down is
// "SearchResultDialog", so the two must not be swapped.
inline constexpr const char* kSearchResultDialogElement = "search-result-dialog";
inline constexpr const char* kFilterItemElement = "filteritem";
inline constexpr const char* kPlaylistComponentElement = "playlistcomponent";
inline constexpr const char* kLivePlaylistPanelElement = "liveplaylistpanel";
inline constexpr const char* kLivePlaylistComponentElement = "liveplaylistcomponent";

// ---- Children, made by a view after its own name or found by name.
inline constexpr const char* kItemInfix = " filters button ";
// The blanks at both ends belong to the text. Joined between "Types Filter" and "Bass" it gives
// "Types Filter title Bass", with no further blanks to add.
inline constexpr const char* kTitleInfix = " title ";
// An item's delete mark is named after the item with this suffix.
inline constexpr const char* kItemDeleteSuffix = " delete";
// A type's subtype list in the types column, and the container it scrolls in.
inline constexpr const char* kSubtypesInfix = " subtypes filter ";
// The plain subtypes infix is the beginning of this one, so a search by prefix for a subtype list
// would also match its container.
inline constexpr const char* kSubtypesZoomableInfix = " subtypes filter zoomable ";
// Joined without a blank, unlike the infixes above.
inline constexpr const char* kListenerSuffix = "_Listener";
// The result list header searches the whole GUI for this name and throws when no MessagePopup has
// it, so a GUI that contains the header has to contain the popup too.
inline constexpr const char* kMessagePopup = "MessagePopup";
// The name of a component, not of an element; the elements are "smartsearchbar" and
// "smartsearchbarpresetbrowser".
inline constexpr const char* kSearchBar = "searchbar";
inline constexpr const char* kActiveFilters = "Active Filters";
inline constexpr const char* kTypesFilter = "Types Filter";
// The text of kNoResultList spells this name out again, so a change here has to be repeated there.
inline constexpr const char* kResultListBody = "PRL Body";
inline constexpr const char* kSearchResultDialog = "SearchResultDialog";
// A suggestion is named label + " " + value + this suffix.
inline constexpr const char* kFilterResultSuffix = " Filter Result";
// The item of a column where a new name is typed.
inline constexpr const char* kAddItemName = " + ";

// ---- Filter column signals.
inline constexpr const char* kUpdateListenersColor = "UpdateListenersColor";
inline constexpr const char* kIsEmpty = "IsEmpty";
inline constexpr const char* kReorganized = "Reorganized";
inline constexpr const char* kElementClicked = "ElementClicked";
inline constexpr const char* kLastAdditionalElementClicked = "LastAdditionalElementClicked";
inline constexpr const char* kAddOrRemoveNames = "AddOrRemoveNames";
// The signal and the slot share one text but have a constant each, so the code shows which side is
// meant. Changing one constant leaves the other as it was.
inline constexpr const char* kSelectedNamesSignal = "SelectedNames";
inline constexpr const char* kDisablePrevious = "DisablePrevious";
inline constexpr const char* kDisableNext = "DisableNext";
inline constexpr const char* kComponentChanged = "ComponentChanged";

// ---- Filter column slots.
inline constexpr const char* kFillWithNames = "FillWithNames";
// Same text as the signal above; the two are told apart by whether a signal or a slot is being
// registered.
inline constexpr const char* kSelectedNamesSlot = "SelectedNames";
inline constexpr const char* kClearSelection = "ClearSelection";
inline constexpr const char* kSetTextColorActive = "SetTextColorActive";
inline constexpr const char* kScrollPrevious = "ScrollPrevious";
inline constexpr const char* kScrollNext = "ScrollNext";
inline constexpr const char* kShowAll = "ShowAll";

// ---- Result list signals and slot.
inline constexpr const char* kStartDraggingPreset = "StartDraggingPreset";
// Begins with the whole text of the single preset signal, so the two must be compared in full and
// not by prefix.
inline constexpr const char* kStartDraggingPresetList = "StartDraggingPresetList";
inline constexpr const char* kPresetDropped = "PresetDropped";
inline constexpr const char* kOpenRecommendation = "OpenRecommendation";
inline constexpr const char* kEscapePressed = "EscapePressed";
inline constexpr const char* kRowMenuRequested = "RowMenuRequested";

// ---- Result list header signals.
inline constexpr const char* kNumSelectedText = "NumSelectedText";
// Carries the ready made button text, such as "Show results (120)", while kNumSelectedText carries
// the count line, such as "120 presets ( 3 selected )". Both are sent from the same call, so they
// show the same result count.
inline constexpr const char* kNumSelectedShowResultsText = "NumSelectedShowResultsText";

// ---- Drop target signals (its slot is kStartDraggingPreset).
inline constexpr const char* kSlotToLoad = "SlotToLoad";
// Not the same signal as kDragEnter below, in spite of the similar text.
inline constexpr const char* kDragEnteredOnDragOnly = "DragEnteredOnDragOnly";
inline constexpr const char* kDragEnter = "DragEnter";
inline constexpr const char* kDragExit = "DragExit";
inline constexpr const char* kDragIsOver = "DragIsOver";

// ---- Search bar signals and slot.
inline constexpr const char* kSearchChanged = "SearchChanged";
// Longer than kSearchChanged by one word; the two are separate signals and a GUI has to connect to
// the one it means.
inline constexpr const char* kSearchChangedString = "SearchChangedString";
inline constexpr const char* kFilterValidated = "FilterValidated";
inline constexpr const char* kClearSearchBar = "ClearSearchBar";

// ---- Drag descriptions.
inline constexpr const char* kRowPresetDrag = "ROW_PRESET_DRAG";
// Differs from the row drag's text, so a drop target can tell the two kinds of drag apart by the
// description alone.
inline constexpr const char* kPlaylistPresetsDrag = "DRAG_PRESETS_FROM_PLAYLISTS";

// ---- The preset information panel: element, children, signals, slots.
inline constexpr const char* kPresetViewerElement = "preset-viewer";
// The names in this group mix hyphens, underscores and blanks, so copy them exactly instead of
// deriving one from its neighbour.
inline constexpr const char* kEditableCharacteristics = "editable-characteristics";
inline constexpr const char* kFavoriteSelector = "Preset Favorite Selector";
inline constexpr const char* kCharacteristicsView = "preset_viewer_characteristics";
inline constexpr const char* kTagsView = "preset_viewer_tags";
inline constexpr const char* kTagsSet = "Tags Set";
// The three names starting with "Characteristics Set " differ only in their last word, and the
// third repeats the first word there.
inline constexpr const char* kStylesSet = "Characteristics Set Styles";
inline constexpr const char* kGenresSet = "Characteristics Set Genres";
inline constexpr const char* kCharacteristicsSet = "Characteristics Set Characteristics";
inline constexpr const char* kPlaylistTitle = "Preset Playlist Title";
inline constexpr const char* kNameEditor = "Preset Name Editor";
inline constexpr const char* kSoundDesignerEditor = "Preset Sound Designer Editor";
inline constexpr const char* kCommentsEditor = "Preset Comments Editor";
inline constexpr const char* kTypeSelector = "Preset Type Selector";
inline constexpr const char* kPackSelector = "Preset Pack Selector";
inline constexpr const char* kSaveSignal = "Save";
// The texts "Save", "SaveAs", "SaveChanges" and "SavePreset" are four separate names that share a
// beginning, so a partial match would confuse them.
inline constexpr const char* kSaveAsSignal = "SaveAs";
inline constexpr const char* kDisableEdit = "DisableEdit";
inline constexpr const char* kShowHideFavorite = "ShowHideFavorite";
inline constexpr const char* kSetPresetFavorite = "SetPresetFavorite";
// View and set have a name each, here and for the tags below, so a GUI that handles both needs
// both connections.
inline constexpr const char* kAddOrRemoveCharacteristicsView = "AddOrRemoveCharacteristicsView";
inline constexpr const char* kAddOrRemoveCharacteristicsSet = "AddOrRemoveCharacteristicsSet";
inline constexpr const char* kAddOrRemoveTagsView = "AddOrRemoveTagsView";
inline constexpr const char* kAddOrRemoveTagsSet = "AddOrRemoveTagsSet";
inline constexpr const char* kUpdateInfo = "UpdateInfo";
// Hyphenated, as is "delete-preset" below, while the names around them are written in capitals and
// small letters.
inline constexpr const char* kComponentEvent = "component-event";
inline constexpr const char* kSaveChanges = "SaveChanges";
inline constexpr const char* kSavePreset = "SavePreset";
inline constexpr const char* kDeletePreset = "delete-preset";
inline constexpr const char* kSaveAndLoadNextPreset = "SaveAndLoadNextPreset";
// The tag listed first in the tags set, whatever its alphabetical place.
inline constexpr const char* kFirstTag = "Vintage Factory";

// ---- The combo box of packs and types: element, its attribute values,
// children, signal and slots.
inline constexpr const char* kBrowserComboboxElement = "browsercombobox";
// Attribute values are matched as text, so "types" would not equal this one.
inline constexpr const char* kComboItemTypes = "Types";
inline constexpr const char* kComboItemPacks = "Packs";
// The leading blank is part of the text. It also starts with the whole of kAddItemName, " + ",
// which is another entry with another use.
inline constexpr const char* kComboNewEntry = " + New";
inline constexpr const char* kTextIsEditable = "TextIsEditable";
inline constexpr const char* kSetEllipsis = "SetEllipsis";
inline constexpr const char* kSetNoEllipsis = "SetNoEllipsis";

// ---- The browser window: element, children, signals, slots, preferences.
inline constexpr const char* kPresetBrowserElement = "presetbrowser";
// The result list header finds its buttons through its own name, so changing this text also
// changes the button names the GUI must provide, such as "PRL Header Featured Button".
inline constexpr const char* kResultListHeader = "PRL Header";
inline constexpr const char* kResultListMessage = "PRL Message";
inline constexpr const char* kClearSearchBarButton = "clear_searchbar_button";
inline constexpr const char* kFilterButton = "filter_button";
inline constexpr const char* kSortButton = "sort_button";
inline constexpr const char* kVariationsFilterButton = "Variations Filter Button";
// Starts with the text of kTypesFilter, so a lookup has to match the full name to tell the button
// from the column.
inline constexpr const char* kTypesFilterButton = "Types Filter Button";
inline constexpr const char* kPacksFilterButton = "Packs Filter Button";
inline constexpr const char* kMyPresetsButton = "My Presets Button";
inline constexpr const char* kLikedSoundsButton = "Liked Sounds Button";
inline constexpr const char* kRecentlyPlayedButton = "Recently Played Sounds Button";
inline constexpr const char* kAllSoundsButton = "All Sounds Button";
inline constexpr const char* kMyBanksButton = "My Banks Button";
inline constexpr const char* kHomePageButton = "Home Page Button";
inline constexpr const char* kInfoBeautyShot = "Info Beauty Shot";
inline constexpr const char* kNewPresetToDisplay = "NewPresetToDisplay";
inline constexpr const char* kResultListSelectionChanged = "ResultListSelectionChanged";
inline constexpr const char* kShowHideBanksPanel = "ShowHideBanksPanel";
inline constexpr const char* kSetBankName = "SetBankName";
inline constexpr const char* kSetBankImage = "SetBankImage";
inline constexpr const char* kCloseFilterPanels = "CloseFilterPanels";
inline constexpr const char* kOpenGuiPageLibrary = "OpenGuiPageLibrary";
inline constexpr const char* kOpenGuiPageExplore = "OpenGuiPageExplore";
inline constexpr const char* kShowHideResultButton = "ShowHideResultButton";
inline constexpr const char* kOpenSidePanelSettings = "OpenSidePanelSettings";
inline constexpr const char* kCloseSidePanelSettings = "CloseSidePanelSettings";
inline constexpr const char* kSetSelectedPreset = "SetSelectedPreset";
inline constexpr const char* kClearAllFilters = "ClearAllFilters";
inline constexpr const char* kUpdateSearchBar = "UpdateSearchBar";
inline constexpr const char* kUpdateResultListToCurrentPreset = "UpdateResultListToCurrentPreset";
inline constexpr const char* kSelectPackInBrowser = "SelectPackInBrowser";
inline constexpr const char* kSelectVariation = "SelectVariation";
// The text is longer than the constant's name suggests: a GUI has to write
// "ScrollToCurrentPresetOnResultList" in full.
inline constexpr const char* kScrollToCurrentPreset = "ScrollToCurrentPresetOnResultList";
inline constexpr const char* kSetRandomPresetMode = "SetRandomPresetMode";
inline constexpr const char* kSwitchToFilterModePreset = "SwitchToFilterModePreset";
// A browser mode, not to be mixed up with kSetPresetFavorite, which belongs to the preset
// information panel.
inline constexpr const char* kSetFavoriteMode = "SetFavoriteMode";
inline constexpr const char* kSetRecentlyPlayedMode = "SetRecentlyPlayedMode";
inline constexpr const char* kSetUserPresetsMode = "SetUserPresetsMode";
inline constexpr const char* kSetHomeMode = "SetHomeMode";
inline constexpr const char* kSetExploreMode = "SetExploreMode";
inline constexpr const char* kSetMyBanksMode = "SetMyBanksMode";
inline constexpr const char* kSelectFirstPreset = "SelectFirstPreset";
// The five column switches, in the order of the controller's columns.
inline constexpr const char* kFilterVisibleSlots[] = {"SetVariationsFilterVisible", "SetTypesFilterVisible",
                                                      "SetCharacteristicsFilterVisible",
                                                      "SetPacksFilterVisible", "SetDesignersFilterVisible"};
// A preference is found again by this text, so changing it leaves values stored under the old key
// unread. The 2 agrees with the header's column index, which counts from zero and makes this the
// DESIGNER or BANK column.
inline constexpr const char* kColumn2Preference = "Pref_presetbrowserresultlist_column2_type";
inline constexpr const char* kFavoritesPreference = "Pref_presetbrowserresultlist_favorites";
// The featured and favourites keys are separate, which fits the header's RestoreButton, where one
// call sets one of the two buttons.
inline constexpr const char* kFeaturedPreference = "Pref_presetbrowserresultlist_featured";
inline constexpr const char* kSearchStatistic = "Filter Search";
// Contains the value of kResultListBody as literal text; it is not built from that constant.
inline constexpr const char* kNoResultList = "Failed to load mandatory component PRL Body";

// ---- Messages.
inline constexpr const char* kNoController = "The preset Browser Controller hasn't been created yet";

} // namespace Velkaro::JuceVelkaroLib::PresetBrowserViewNames
