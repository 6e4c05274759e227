/*
 * Builds an okcanceldialog from XML through the registered factory and checks how a click on OK
 * answers three typed names. Each case makes its own dialog, adds a text field already holding the
 * name, shows the dialog and clicks, then runs the message loop until the expected answer appears.
 * Two names are refused with a message, the third closes the dialog.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/jucevelkarolib/support/ToolkitFixture.h"
#include "tests/support/IgnoreXErrors.h"

namespace
{

using Velkaro::JuceVelkaroLib::OkCancelDialog;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry;

class ProjectNameDialogTest : public ToolkitTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The dialog's window needs atoms a bare X server lacks.
        Velkaro::Testing::IgnoreXErrors();
    }
};

// The name dialogs the GUI description makes check what is typed by the
// rules of project names; a name that fails keeps the dialog open with the
// rule's message.
TEST_F(ProjectNameDialogTest, TheGuisNameDialogsCheckTypedNamesByTheProjectRules)
{
    ComponentFactoryRegistry registry;
    Velkaro::JuceVelkaroLib::DeclarativeUI::RegisterLibraryComponentFactories(registry);
    const auto* entry = registry.Find("okcanceldialog");
    ASSERT_NE(entry, nullptr);
    const struct
    {
        const char* typed;
        const char* message;
    } cases[] = {
        {"a/b", "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
        {"", "Please enter a name for this config"},
        {"Good name (2)", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // RapidXML parses in place: it writes into this buffer and its nodes point into it. The
        // string is therefore writable, made anew for each case and declared before the document.
        std::string text = "<okcanceldialog window-title=\"Name\" label=\"Type a name\"/>";
        rapidxml::xml_document<char> document;
        document.parse<0>(text.data());
        Velkaro::JuceVelkaroLib::DeclarativeUI::SShared shared;
        auto built = entry->factory(document.first_node(), "name dialog", shared);
        // Borrowed pointer: built keeps the ownership, so dialog must not be used after the reset
        // below.
        auto* dialog = dynamic_cast<OkCancelDialog*>(built.get());
        ASSERT_NE(dialog, nullptr);
        dialog->AddTextField("name", "Name", c.typed);
        dialog->ShowModal();
        dialog->GetOkButton()->triggerClick();
        // triggerClick posts the click, so nothing has happened yet when it returns. A refusal is
        // awaited by its message, an acceptance by the dialog closing.
        EXPECT_TRUE(dialog_test::PumpUntil(
            [&]
            {
                return c.message != nullptr
                           ? dialog->GetDescriptionLabel().getText().toStdString() == c.message
                           : !dialog->IsShown();
            }))
            << "the click is answered";
        if (c.message != nullptr)
        {
            EXPECT_TRUE(dialog->IsShown());
            EXPECT_FALSE(dialog->GetOkButton()->isEnabled());
            EXPECT_EQ(dialog->GetDescriptionLabel().getText().toStdString(), c.message);
        }
        else
            EXPECT_FALSE(dialog->IsShown()) << "a good name closes the dialog";
        // Destroying the dialog before pumping lets messages left by its teardown run before the
        // next case builds another.
        built.reset();
        dialog_test::PumpMessages(10);
    }
}

} // namespace
