/*
 * Checks how a module manager turns slot parameters into visible, placed modules and announces the
 * changes. A value given to mBuilder->Change selects a module for a slot; the manager then moves
 * or hides children, writes to other slot parameters and emits ModuleChanged. BuildManager
 * connects that signal to mAnnounced, so tests compare announcements there and parameter writes in
 * mTable.log, clearing both before the step they look at.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/effects/ModuleManager.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ModuleManager;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
using Announcements = std::vector<std::pair<int, int>>;

// Two slots (ids 60 and 61, three items each) over three 100-pixel modules
// in a 400-pixel manager; item 0 is the empty slot.
class ModuleManagerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // With three items, 0.4 selects index 1 and 0.7 selects index 2.
        for (const std::uint32_t id : {60u, 61u})
            mTable.parameters[id] = WidgetParam{"slot" + std::to_string(id), {"none", "one", "two"}, 0.0f};
    }

    ModuleManager* BuildManager()
    {
        const bool built =
            Build(R"(<modulemanager title="mm" x="0" y="0" w="400" h="100" empty-index="0">)"
                  R"(<multiple_params param="60"/><multiple_params param="61"/>)"
                  R"(<smartcomponent title="m0" x="0" y="10" w="100" h="80"/>)"
                  R"(<smartcomponent title="m1" x="0" y="10" w="100" h="80"/>)"
                  R"(<smartcomponent title="m2" x="0" y="10" w="100" h="80"/></modulemanager>)");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        auto* manager = built ? Widget<ModuleManager>("mm") : nullptr;
        if (manager != nullptr)
        {
            // Connected after the build, so announcements made during it are not recorded. The
            // any_cast needs the exact pointer type of the signal and throws on any other.
            UI::SignalSlotEntry entry;
            EXPECT_TRUE(manager->GetSignal("ModuleChanged", entry));
            boost::any_cast<UI::SignalOf<UI::e_void_int_int>*>(entry.value)
                ->connect([this](int module, int shown) { mAnnounced.emplace_back(module, shown); });
        }
        return manager;
    }

    SmartComponent* Module(int i) const { return Component("m" + std::to_string(i)); }

    // Pairs of module index and 1 for shown or 0 for hidden, in the order they were emitted.
    Announcements mAnnounced;
};

TEST_F(ModuleManagerTest, ChoosingAModuleMovesItToItsSlotAndEmptiesItsOldSlot)
{
    ModuleManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetModuleCount(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Module(i)->isVisible()) << "no slot holds module " << i;

    mBuilder->Change(60, 0.7f);
    EXPECT_TRUE(Module(2)->isVisible());
    EXPECT_EQ(Module(2)->getX(), 0);
    EXPECT_EQ(Module(2)->getY(), 10) << "only x moves";
    EXPECT_EQ(mAnnounced, (Announcements{{2, 1}}));

    mTable.log.clear();
    mAnnounced.clear();
    mBuilder->Change(61, 0.7f);
    // Module 2 was in slot 0, so taking it into slot 1 sets parameter 60 back to the empty item.
    EXPECT_EQ(mTable.log.front(), "set 60 0.000") << "a module lives in one slot";
    EXPECT_EQ(manager->GetSlotModule(0), 0);
    EXPECT_EQ(manager->GetSlotModule(1), 2);
    EXPECT_TRUE(Module(2)->isVisible());
    // Slot 1 of two starts at half the width of 400.
    EXPECT_EQ(Module(2)->getX(), 200);

    mAnnounced.clear();
    mBuilder->Change(61, 0.0f);
    EXPECT_FALSE(Module(2)->isVisible()) << "the empty item hides what the slot showed";
    EXPECT_EQ(mAnnounced, (Announcements{{2, 0}}));

    // The GUI built: one announcement per module.
    mBuilder->Change(60, 0.4f);
    mAnnounced.clear();
    manager->InitAfterAllGUILoaded(mRoot.get());
    // Every module is reported in index order, hidden ones included, so a listener starts with the
    // complete state.
    EXPECT_EQ(mAnnounced, (Announcements{{0, 0}, {1, 1}, {2, 0}}));
}

TEST_F(ModuleManagerTest, IndexesThatNameNoModuleChangeNothing)
{
    // The fourth item has to be added before the build; it gives the list an index 3 that no
    // module matches.
    mTable.parameters[61].items = {"none", "one", "two", "three"};
    ModuleManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr);
    mBuilder->Change(60, 0.4f);
    mAnnounced.clear();
    mTable.log.clear();
    mBuilder->Change(61, 0.9f); // item 3 with three modules
    // The slot keeps its earlier module, and the module in slot 0 is neither moved nor announced.
    EXPECT_EQ(manager->GetSlotModule(1), 0);
    EXPECT_TRUE(mAnnounced.empty());
    EXPECT_TRUE(mTable.log.empty());
    manager->OnParameterChanged(999);
    EXPECT_TRUE(mAnnounced.empty()) << "not a slot parameter";
}

TEST_F(ModuleManagerTest, OneSlotIsRefused)
{
    // The param attribute supplies a single slot parameter, and the build fails with a message
    // instead of making a manager.
    EXPECT_FALSE(Build(R"(<modulemanager title="one" x="0" y="0" w="40" h="10" param="60"/>)"));
    EXPECT_NE(
        mBuilder->GetLastError().find("Module Manager - This component must contain at least two modules"),
        std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace
