// The product's GUI files that an editor other than the main one reads in
// part or not at all: the names are those the GUI descriptions write, compared
// exactly.

#include "wrapperlib/src/gui/PluginElementFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"

#include <gtest/gtest.h>

namespace
{

using Registry = Velkaro::JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry;

// A file name as it is handed to the lookup, and the option the registry must answer with.
struct IncludeCase
{
    const char* filename;
    unsigned options;
};

TEST(PluginElementFactories, IncludedFilesOutsideTheMainEditorAreReadAsTheirNamesSay)
{
    Registry registry;
    // Has to come before the lookups, which read the options this call enters.
    Velkaro::WrapperLib::RegisterPluginComponentFactories(registry);
    // The first two files are skipped as a whole, the next thirteen lose only their actions. Names
    // that look alike can differ: gui-tuto-instrument-view-generated.xml is in the first group,
    // gui-tuto-generated.xml in the second. The last three rows match no entry and get
    // kIncludeReadEverywhere; a leading "./" is enough to lose the option that the plain gui-macro
    // name has.
    const IncludeCase cases[] = {
        {"gui_xml/gui-tuto-instrument-view-generated.xml", Registry::kSkippedOutsideMainEditor},
        {"gui_xml/gui-macro-generated.xml", Registry::kSkippedOutsideMainEditor},
        {"gui_xml/gui-preset-info-generated.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gui-side-panel-generated.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gui-about-generated.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gen7-tutorial-generated.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gui-tuto-generated.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gui-preset-browser-generated.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gui-preset-browser-common-generated.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gui-preset-browser-with-info-generated.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gui-toolbar-generated.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gui-bottom-toolbar-generated.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gui-preset-browser-common-overriden.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gui-preset-browser-with-info-overriden.xml", Registry::kActionsSkippedOutsideMainEditor},
        {"gui_xml/gui-preset-info-overriden.xml", Registry::kActionsSkippedOutsideMainEditor},
        // No normalisation of the path, no other letter case.
        {"./gui_xml/gui-macro-generated.xml", Registry::kIncludeReadEverywhere},
        {"gui_xml/GUI-toolbar-generated.xml", Registry::kIncludeReadEverywhere},
        {"gui_xml/gui-main-generated.xml", Registry::kIncludeReadEverywhere},
    };
    // A mismatch does not stop the loop, so one run reports each wrong name.
    for (const IncludeCase& c : cases)
        EXPECT_EQ(registry.FindIncludeOptions(c.filename), c.options) << c.filename;
}

} // namespace
