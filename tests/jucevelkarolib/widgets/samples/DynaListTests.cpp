/*
 * Tests a list widget that clones a hidden template row, names each copy after its index and lays
 * the copies out in a column or a grid. BuildList creates the list from XML; items then come and
 * go through direct calls or through the slots other widgets would connect to. Clones carry the
 * template's attributes, children and internal connections with them. The layout tests compute
 * positions from item sizes and padding, and the list's own height follows from the same sum.
 */
#include "jucevelkarolib/src/widgets/samples/DynaList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::DynaList;
using Velkaro::JuceVelkaroLib::DynaListItemAttribute;
using WidgetTest::SmartComponent;

// Records the names of the components it watched as they are destroyed.
class DeletionRecorder : public UI::ISmartComponentListener
{
public:
    DeletionRecorder() : ISmartComponentListener("recorder") {}
    // Required by the interface; clicks play no part in these tests.
    void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentBeingDeleted(SmartComponent* component) override
    {
        // Copies the name during the callback, because the component is gone afterwards and a
        // stored pointer could not be read.
        deleted.push_back(component->getName().toStdString());
    }
    std::vector<std::string> deleted;
};

class DynaListTest : public WidgetTest::WidgetFixture
{
protected:
    // A list "list" of the given attributes whose template Row holds a
    // toggle button Btn and a label Label, the button's status opening or
    // closing the label of its own row.
    DynaList* BuildList(const std::string& attributes, const std::string& listWidth = "200",
                        const std::string& signals = R"(<signals><connect src="Btn" signal="ToggleStatus" )"
                                                     R"(dest="Label" slot="OpenOrClose"/></signals>)")
    {
        // The row is 50 by 20 in the XML, and the grid and stacking numbers of the tests build on
        // that. The signals text stands inside the list and uses the template's names, from which
        // the list derives the connections of each copy.
        const std::string xml =
            R"(<dynalist title="list" template-comp="Row" x="10" y="0" w=")" + listWidth + R"(" h="100" )" +
            attributes + ">" + signals +
            R"(<smartcomponent title="Row" x="0" y="0" w="50" h="20" bg-color="FF102030" check-bounds="0">)"
            R"(<button title="Btn" x="0" y="0" w="10" h="10"/>)"
            R"(<smartcomponent title="Label" x="10" y="0" w="40" h="10" text="hi">)"
            R"(<graphics><line title="rule" x1="0" x2="40" y1="5" y2="5"/></graphics>)"
            R"(</smartcomponent></smartcomponent></dynalist>)";
        if (!Build(xml))
        {
            // Kept in the fixture so that a test can print the reason when it gets a null list.
            mError = mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<DynaList>("list");
    }

    // Overrides the template's height of 20 for a single new item.
    static std::vector<DynaListItemAttribute> Height(int h) { return {{"", "h", UI::AttributeValue(h)}}; }

    static void CallVoidSlot(SmartComponent& component, const std::string& name)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(component.GetSlot(name, entry)) << name;
        // The cast has to name the stored type exactly, otherwise any_cast throws. That is why the
        // slot with an int argument has a helper of its own.
        boost::any_cast<std::function<void()>>(entry.value)();
    }
    static void CallResize(SmartComponent& component, int count)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(component.GetSlot("Resize", entry));
        boost::any_cast<std::function<void(int)>>(entry.value)(count);
    }

    std::string mError;
};

TEST_F(DynaListTest, ItemsAreNamedCopiesOfTheHiddenTemplate)
{
    DynaList* list = BuildList(R"(initial-nb-elem="3")");
    ASSERT_NE(list, nullptr) << mError;
    ASSERT_EQ(list->GetItemCount(), 3u);
    // The template remains a child of the list but is never shown; only its copies are.
    EXPECT_FALSE(list->GetTemplate()->isVisible());
    for (std::size_t i = 0; i < 3; ++i)
    {
        const std::string prefix = std::to_string(i);
        SmartComponent* item = list->GetItem(i);
        // The index goes in front of every name in the copy, giving "0Row", "0Btn" and "0Label".
        // This keeps names unique, so a child can be looked up for one particular item.
        EXPECT_EQ(item->getName().toStdString(), prefix + "Row");
        EXPECT_TRUE(item->isVisible());
        EXPECT_EQ(item->GetBackgroundColour().getARGB(), 0xFF102030u) << "reflected attributes are copied";
        EXPECT_NE(dynamic_cast<Button*>(item->FindChild(prefix + "Btn", false, 0)), nullptr)
            << "a button stays a button";
        SmartComponent* label = item->FindChild(prefix + "Label", false, 0);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getHeight(), 10);
        // Drawings belong to the copy as well, not only child components and attributes.
        ASSERT_EQ(label->GetDrawableImages().size(), 1u);
        EXPECT_EQ(label->GetDrawableImages()[0]->GetTitle(), "rule");
        EXPECT_EQ(label->getParentComponent(), item);
    }
    // An index just past the end gives null.
    EXPECT_EQ(list->GetItem(3), nullptr);
}

TEST_F(DynaListTest, ConnectionsAreRepeatedInsideEachItemOnly)
{
    DynaList* list = BuildList(R"(initial-nb-elem="2")");
    ASSERT_NE(list, nullptr) << mError;
    auto* button = dynamic_cast<Button*>(list->GetItem(1)->FindChild("1Btn", false, 0));
    ASSERT_NE(button, nullptr);
    SmartComponent* label0 = list->GetItem(0)->FindChild("0Label", false, 0);
    SmartComponent* label1 = list->GetItem(1)->FindChild("1Label", false, 0);
    // The label starts out visible, so switching on changes nothing to see. Switching off is the
    // step that proves the connection.
    button->SetToggleState(true);
    button->SetToggleState(false);
    EXPECT_FALSE(label1->isVisible()) << "item 1's button closed item 1's label";
    EXPECT_TRUE(label0->isVisible()) << "item 0 is untouched";
}

TEST_F(DynaListTest, VerticalLayoutStacksVisibleItemsWithPadding)
{
    DynaList* list = BuildList(R"(padding="4")");
    ASSERT_NE(list, nullptr) << mError;
    EXPECT_EQ(list->getHeight(), 4) << "an empty list is pad high";
    for (int h : {20, 30, 10})
        list->EmplaceBack(Height(h));
    // Each item starts one padding below the one before: 4, then 4 + 20 + 4 = 28, then 28 + 30 + 4
    // = 62. The last item and the closing padding give the height, 62 + 10 + 4 = 76.
    EXPECT_EQ(list->GetItem(0)->getY(), 4);
    EXPECT_EQ(list->GetItem(1)->getY(), 28);
    EXPECT_EQ(list->GetItem(2)->getY(), 62);
    EXPECT_EQ(list->getHeight(), 76);
    EXPECT_EQ(list->getX(), 10) << "the list keeps its position";

    list->GetItem(1)->setVisible(false);
    // Hiding an item is followed by an explicit layout here. The hidden one takes neither height
    // nor padding, so item 2 moves up to 28 and the list ends at 28 + 10 + 4 = 42.
    list->Relayout(0);
    EXPECT_EQ(list->GetItem(2)->getY(), 28);
    EXPECT_EQ(list->getHeight(), 42);

    // An item that grows pushes the ones below it.
    list->GetItem(1)->setVisible(true);
    list->Relayout(0);
    // No Relayout call follows, as the list reacts to the new size by itself: item 1 moves to 4 +
    // 40 + 4 = 48 and item 2 to 48 + 30 + 4 = 82.
    list->GetItem(0)->setSize(list->GetItem(0)->getWidth(), 40);
    EXPECT_EQ(list->GetItem(1)->getY(), 48);
    EXPECT_EQ(list->GetItem(2)->getY(), 82);

    // Widening the list stretches every item and announces the height.
    std::vector<int> heights;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(list->GetSignal("HeightChanged", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
        ->connect([&](int h) { heights.push_back(h); });
    // Only the width changes, from 200 to 300, yet the height is announced again. The last
    // announced value has to match the real height.
    list->setSize(300, list->getHeight());
    for (std::size_t i = 0; i < list->GetItemCount(); ++i)
        EXPECT_EQ(list->GetItem(i)->getWidth(), 300) << i;
    ASSERT_FALSE(heights.empty());
    EXPECT_EQ(heights.back(), list->getHeight());
}

TEST_F(DynaListTest, GridLayoutWrapsRows)
{
    struct Case
    {
        const char* name;
        const char* listWidth;
        std::vector<juce::Point<int>> positions;
    };
    // At a width of 120 two items of 50 fit, at x = 5 and x = 5 + 50 + 5 = 60. The third would
    // start at 115 and end at 165, so it goes to y = 5 + 20 + 5 = 30. At a width of 30 no item
    // fits and each gets its own row.
    const Case cases[] = {
        // The third item wraps below the second (5 + 5 + its height 20).
        {"wraps", "120", {{5, 5}, {60, 5}, {5, 30}}},
        // A first item wider than the list stays on the first row.
        {"narrow", "30", {{5, 5}, {5, 30}, {5, 55}}},
    };
    for (const Case& c : cases)
    {
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        DynaList* list = BuildList(R"(padding="5" display="grid" initial-nb-elem="3")", c.listWidth);
        ASSERT_NE(list, nullptr) << mError;
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(list->GetItem(i)->getPosition(), c.positions[i]) << c.name << " " << i;
        // The last row's top plus the item height 20 and the bottom padding 5, so 55 for the wide
        // list and 80 for the narrow one.
        EXPECT_EQ(list->getHeight(), 5 + c.positions.back().y + 20) << c.name;
    }
}

TEST_F(DynaListTest, SlotsGrowAndShrinkFromTheBack)
{
    DynaList* list = BuildList(R"(padding="2" initial-nb-elem="3")");
    ASSERT_NE(list, nullptr) << mError;
    DeletionRecorder recorder;
    for (std::size_t i = 0; i < 3; ++i)
        list->GetItem(i)->AddListener(&recorder);

    CallResize(*list, 1);
    // Shrinking removes the last item first, and the recorded order shows it.
    EXPECT_EQ(recorder.deleted, (std::vector<std::string>{"2Row", "1Row"}));
    ASSERT_EQ(list->GetItemCount(), 1u);
    EXPECT_EQ(list->getHeight(), 2 + 20 + 2);

    CallVoidSlot(*list, "EmplaceBack");
    ASSERT_EQ(list->GetItemCount(), 2u);
    // The name comes from the current position, so "1Row" is used again after the earlier item of
    // that name was deleted. Its y is 2 + 20 + 2 = 24.
    EXPECT_EQ(list->GetItem(1)->getName().toStdString(), "1Row");
    EXPECT_EQ(list->GetItem(1)->getY(), 24);

    CallVoidSlot(*list, "DeleteBack");
    CallVoidSlot(*list, "DeleteBack");
    EXPECT_EQ(list->GetItemCount(), 0u);
    // The list is already empty here, and a further delete has to be ignored.
    CallVoidSlot(*list, "DeleteBack");
    EXPECT_EQ(list->getHeight(), 2) << "deleting from an empty list leaves it pad high";

    // A negative count empties the list instead of asking for billions of items.
    CallResize(*list, 2);
    EXPECT_EQ(list->GetItemCount(), 2u);
    CallResize(*list, -1);
    EXPECT_EQ(list->GetItemCount(), 0u);
}

TEST_F(DynaListTest, PaddingFollowsTheGuiScaleTruncated)
{
    DynaList* list = BuildList(R"(padding="3")");
    ASSERT_NE(list, nullptr) << mError;
    UI::RenderContext context;
    context.scale = 1.5f;
    list->SetRenderContext(&context);
    // 3 * 1.5 is 4.5, which is cut to 4 and not rounded up to 5.
    EXPECT_EQ(list->GetScaledPadding(), 4);
    list->EmplaceBack();
    EXPECT_EQ(list->GetItem(0)->getY(), 4);
    // The context is a local variable and ends with this test, while the list lives on until the
    // fixture is torn down, so the list has to let go of the pointer first.
    list->SetRenderContext(nullptr);
}

TEST_F(DynaListTest, BadDefinitionsFailTheBuild)
{
    // In this row Label is a child of Row and so a grandchild of the list, which is what makes it
    // unusable as a template in the second case.
    const std::string row = R"(<smartcomponent title="Row" x="0" y="0" w="50" h="20">)"
                            R"(<smartcomponent title="Label" x="0" y="0" w="5" h="5"/></smartcomponent>)";
    struct Case
    {
        std::string xml;
        const char* message;
    };
    // A missing source is reported as "0Elsewhere", with the prefix of item 0 that initial-nb-elem
    // asks for. A missing destination is looked up in the template, so it fails without any items.
    // In the fifth case both ends exist and only the pairing of signal and slot is refused. The
    // last message starts with the connect element instead of the list's title.
    const Case cases[] = {
        {R"(<dynalist title="l" x="0" y="0" w="60" h="30">)" + row + "</dynalist>",
         "l: Attribute (template-comp) required not defined"},
        {R"(<dynalist title="l" template-comp="Label" x="0" y="0" w="60" h="30">)" + row + "</dynalist>",
         "l: can't find template_comp 'Label'. Must be a direct child of l."},
        {R"(<dynalist title="l" template-comp="Row" x="0" y="0" w="60" h="30" initial-nb-elem="1">)"
         R"(<signals><connect src="Elsewhere" signal="MouseDownVoid" dest="Label" slot="OpenComponentVoid"/>)"
         "</signals>" +
             row + "</dynalist>",
         "l: can't find signal src 0Elsewhere"},
        {R"(<dynalist title="l" template-comp="Row" x="0" y="0" w="60" h="30">)"
         R"(<signals><connect src="Row" signal="MouseDownVoid" dest="Nowhere" slot="OpenComponentVoid"/>)"
         "</signals>" +
             row + "</dynalist>",
         "l: can't find signal dest Nowhere in template Row"},
        {R"(<dynalist title="l" template-comp="Row" x="0" y="0" w="60" h="30">)"
         R"(<signals><connect src="Row" signal="MouseDownVoid" dest="Label" slot="OpenOrClose"/>)"
         "</signals>" +
             row + "</dynalist>",
         "l: can't connect Row.MouseDownVoid to Label.OpenOrClose"},
        {R"(<dynalist title="l" template-comp="Row" x="0" y="0" w="60" h="30">)"
         R"(<signals><connect src="Row" signal="MouseDownVoid" dest="Label"/></signals>)" +
             row + "</dynalist>",
         "connect: Attribute (slot) required not defined"},
    };
    for (const Case& c : cases)
    {
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        EXPECT_FALSE(Build(c.xml)) << c.message;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

} // namespace
