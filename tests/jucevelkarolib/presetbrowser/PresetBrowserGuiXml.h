#pragma once

// The preset browser's views as small GUI XML texts, for the view tests and
// the browser's benchmarks alike: a GUI of 600 x 400 with the message popup
// the views need, the search bar's suggestion box, the result list and its
// header, the browser window and the information panel.

#include <ios>
#include <sstream>
#include <string>

#include <juce_core/juce_core.h>

#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"

namespace BuilderTest
{

namespace Views = Velkaro::JuceVelkaroLib::PresetBrowserViewNames;

// The whole GUI file of a body: the root, the message popup, the body.
inline std::string ViewsGui(const std::string& body)
{
    return R"(<rootnode><components x="0" y="0" w="600" h="400">
<message-popup title="MessagePopup" x="0" y="0" w="300" h="150" hide="1">
  <button title="MessagePopup Title" x="10" y="10" w="280" h="20"/>
  <label title="MessagePopup Message" x="10" y="40" w="280" h="50"/>
  <button title="MessagePopup Buttons 1" x="10" y="110" w="80" h="30"/>
  <button title="MessagePopup Buttons 2" x="100" y="110" w="80" h="30"/>
</message-popup>
)" + body + "\n</components></rootnode>";
}

// The search bar's suggestion box and the result list, as the browser's
// GUI holds them.
inline constexpr juce::uint32 kSearchBoxBackground = 0xFF111111u;
inline constexpr juce::uint32 kSearchBoxText = 0xFF222222u;
inline constexpr juce::uint32 kSearchBoxHover = 0xFF3333FFu;
inline constexpr juce::uint32 kSearchItemBackground = 0xFF101010u;
inline constexpr juce::uint32 kSearchItemText = 0xFFCCCCCCu;
inline constexpr juce::uint32 kSearchItemActiveText = 0xFFFF0000u;

// The six zones of the box, each 50 high with its result container; they
// keep their size when the box takes the height of the visible zones.
inline std::string SearchBoxElement(const std::string& extra)
{
    std::string zones;
    const char* const rows[][2] = {{"Instrument Filter Zone", "Instrument Filter Result"},
                                   {"Type Filter Zone", "Type Filter Result"},
                                   {"Subtype Filter Zone", "Subtype Filter Result"},
                                   {"Style Filter Zone", "Style Filter Result"},
                                   {"Banks Filter Zone", "Banks Filter Result"},
                                   {"Designer Filter Zone", "Designer Filter Result"}};
    int y = 0;
    for (const auto& row : rows)
    {
        zones += std::string("<smartcomponent title=\"") + row[0] + "\" x=\"0\" y=\"" + std::to_string(y) +
                 "\" w=\"300\" h=\"50\" is-resizing=\"0\">" + "<smartcomponent title=\"" + row[1] +
                 "\" x=\"0\" y=\"0\" w=\"300\" h=\"50\" is-resizing=\"0\"/></smartcomponent>";
        y += 50;
    }
    std::ostringstream colours;
    colours << std::hex << std::uppercase << " bg-color=\"" << kSearchBoxBackground << "\" text-color=\""
            << kSearchBoxText << "\" hover-color=\"" << kSearchBoxHover << "\" item-bg-color=\""
            << kSearchItemBackground << "\" item-text-color=\"" << kSearchItemText
            << "\" item-text-color-active=\"" << kSearchItemActiveText << "\"";
    return std::string("<smartcomponent title=\"holder\" x=\"0\" y=\"100\" w=\"300\" h=\"300\"><") +
           Views::kSearchResultDialogElement + " title=\"" + Views::kSearchResultDialog +
           "\" x=\"0\" y=\"0\" w=\"300\" h=\"300\"" + colours.str() + " " + extra + ">" + zones + "</" +
           Views::kSearchResultDialogElement + "></smartcomponent>";
}

inline std::string SearchResultListElement()
{
    return std::string(
               R"(<zoomablecomponent title="PRL view" attached_comp="PRL Body" x="300" y="0" w="300" h="100")"
               R"( show-scrollbar="0"><)") +
           Views::kResultListElement +
           R"( title="PRL Body" check-bounds="0" x="0" y="0" w="300" h="100" title-color="FFFFFFFF")"
           R"( header-color="FF202020" bar-color="FF808080" font="Velkaro.ttf" fontsize-title="12" fontsize="12")"
           R"( scrollbar-width="6" row-height="20" bg-hover-color="FF303030" bg-active-color="FF505050")"
           R"( text-hover-color="FFEEEEEE" text-active-color="FFFFFF00" text-color-grey="FF999999")"
           R"( padding-x="0.05"/></zoomablecomponent>)";
}

inline constexpr const char* kResultListSettings =
    R"(title-color="FFFFFFFF" header-color="FF202020" bar-color="FF808080" font="Velkaro.ttf" fontsize-title="12"
       fontsize="12" scrollbar-width="6" row-height="20" bg-hover-color="FF303030" bg-active-color="FF505050"
       text-hover-color="FFEEEEEE" text-active-color="FFFFFF00" text-color-grey="FF999999" padding-x="0.05")";

// The header with its two buttons, over the list.
inline std::string WindowHeaderElement()
{
    return std::string("<") + Views::kResultListHeaderElement +
           R"( title="PRL Header" x="300" y="100" w="300" h="30" )" + kResultListSettings + ">" +
           R"(<button title="PRL Header Favorites Button" x="0" y="0" w="20" h="20"/>)" +
           R"(<button title="PRL Header Featured Button" x="0" y="0" w="20" h="20"/>)" + "</" +
           Views::kResultListHeaderElement + ">";
}

inline std::string WindowButtonElement(const char* name, int x)
{
    return std::string(R"(<button title=")") + name + R"(" x=")" + std::to_string(x) +
           R"(" y="380" w="20" h="20"/>)";
}

// A window named name with what its GUI usually holds: the search bar
// with its suggestion box, the list and its header, the mode buttons and
// a banks column.
inline std::string WindowElement(const std::string& name, bool withList = true)
{
    std::string body = std::string("<") + Views::kPresetBrowserElement + " title=\"" + name +
                       R"(" x="0" y="0" w="600" h="400">)";
    body += std::string("<") + Views::kPresetSearchBarElement + " title=\"" + Views::kSearchBar +
            R"(" x="0" y="0" w="300" h="30" editable="1" refresh-delay="30"/>)";
    body += SearchBoxElement("");
    if (withList)
        body += SearchResultListElement() + WindowHeaderElement();
    int x = 0;
    for (const char* button :
         {Views::kClearSearchBarButton, Views::kHomePageButton, Views::kMyBanksButton, Views::kFilterButton})
        body += WindowButtonElement(button, x += 20);
    body += std::string("<") + Views::kSmartFilledElement +
            R"( title="Packs Filter" x="300" y="300" w="300" h="20" item-h="20"/>)";
    return body + "</" + Views::kPresetBrowserElement + ">";
}

inline std::string InfoColumn(const std::string& title, int y)
{
    return std::string("<") + Views::kSmartFilledElement + " title=\"" + title + "\" x=\"0\" y=\"" +
           std::to_string(y) + R"(" w="300" h="40" item-h="20"/>)";
}

inline std::string InfoBox(const std::string& title, int y)
{
    return "<textbox title=\"" + title + "\" x=\"0\" y=\"" + std::to_string(y) + R"(" w="200" h="20"/>)";
}

// A selector as the browser's GUI declares it: a combo box of its text box
// (named title + " text") and its menu button.
inline std::string InfoCombobox(const std::string& title, const char* itemType, int y)
{
    return std::string("<") + Views::kBrowserComboboxElement + " title=\"" + title + "\" item-type=\"" +
           itemType + "\" x=\"0\" y=\"" + std::to_string(y) + R"(" w="200" h="20"><textbox title=")" + title +
           R"( text" x="0" y="0" w="180" h="20"/><button title=")" + title +
           R"( button" x="180" y="0" w="20" h="20"/></)" + Views::kBrowserComboboxElement + ">";
}

// The panel with every child it knows, the three characteristic sets and
// the result list beside it.
inline std::string InfoGui(bool withTags, bool comboSelectors = false)
{
    const std::string selectors = comboSelectors
                                      ? InfoCombobox(Views::kTypeSelector, Views::kComboItemTypes, 60) +
                                            InfoCombobox(Views::kPackSelector, Views::kComboItemPacks, 80)
                                      : InfoBox(Views::kTypeSelector, 60) + InfoBox(Views::kPackSelector, 80);
    std::string panel = std::string("<") + Views::kPresetViewerElement +
                        R"( title="info" x="300" y="0" w="300" h="400">)" + InfoBox(Views::kNameEditor, 0) +
                        InfoBox(Views::kSoundDesignerEditor, 20) + InfoBox(Views::kCommentsEditor, 40) +
                        selectors + "<button title=\"" + Views::kFavoriteSelector +
                        R"(" x="0" y="100" w="20" h="20"/>)" + InfoColumn(Views::kCharacteristicsView, 120);
    if (withTags)
        panel += InfoColumn(Views::kTagsView, 160) + InfoColumn(Views::kTagsSet, 200);
    panel += std::string("</") + Views::kPresetViewerElement + ">";
    return panel + InfoColumn(Views::kStylesSet, 160) + InfoColumn(Views::kGenresSet, 200) +
           InfoColumn(Views::kCharacteristicsSet, 240) +
           "<zoomablecomponent title=\"results view\" "
           R"(attached_comp="results" x="0" y="280" w="300" h="100" show-scrollbar="0"><)" +
           Views::kResultListElement + R"( title="results" check-bounds="0" x="0" y="0" w="300" h="100" )" +
           kResultListSettings + "/></zoomablecomponent>" +
           R"(<textbox title="searchbar" x="0" y="380" w="100" h="20"/>)";
}

} // namespace BuilderTest
