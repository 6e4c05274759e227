// A matrix cell as the routing editor's manager reads and writes it: what the
// source's performance control gives the cell's destination, else the cell's
// own route, and a write that edits that control where it goes (or routes
// it here when it goes nowhere) and is otherwise the cell's own route.

#include "zam/src/controller/gui/ZamRoutedCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Zam
{
namespace
{
using JuceVelkaroLib::DeclarativeUI::IParameterController;

constexpr std::uint32_t kFirstCell = 100;
constexpr int kDestItems = 17;
constexpr float kNone = 0.5f;

// A parameter's controller: its id, value, item count, and the writes made.
class CFake final : public IParameterController
{
public:
    CFake(std::uint32_t id, int items, float value) : mId(id), mItems(items), mValue(value) {}

    float GetValue() override { return mValue; }
    int GetItemCount() override { return mItems; }
    int GetItemIndex() override
    {
        return mItems < 2 ? 0 : static_cast<int>(mValue * static_cast<float>(mItems - 1) + 0.5f);
    }
    const std::vector<std::string>& GetItemNames() override { return mNames; }
    const std::string& GetDisplayName() override { return mName; }
    std::string GetValueText() override { return {}; }
    void SetValue(bool, float value) override
    {
        mValue = value;
        ++mWrites;
    }
    std::uint32_t GetParamId() const override { return mId; }
    MappingTools::ParamMapping GetMapping() override { return {-1.0f, 1.0f}; }

    std::uint32_t mId;
    int mItems;
    float mValue;
    int mWrites = 0;

private:
    std::vector<std::string> mNames;
    std::string mName;
};

float Item(int item)
{
    return static_cast<float>(item) / static_cast<float>(kDestItems - 1);
}

struct SFixture
{
    SFixture()
    {
        auto own = std::make_unique<CFake>(kFirstCell, 0, kNone);
        cell = own.get();
        ZamRoutedCell::Controls controls;
        for (std::size_t s = 0; s < ZamRoutedCell::kSources; ++s)
        {
            auto a = std::make_unique<CFake>(200 + s, 0, kNone);
            auto d = std::make_unique<CFake>(300 + s, kDestItems, 0.0f);
            amount[s] = a.get();
            dest[s] = d.get();
            controls[s].mAmount = std::move(a);
            controls[s].mDestination = std::move(d);
        }
        routed = std::make_unique<ZamRoutedCell>(std::move(own), kFirstCell, std::move(controls));
    }

    // The manager points the cell at source s of destination d.
    void PointAt(std::uint32_t s, std::uint32_t d) { cell->mId = kFirstCell + d * 5 + s; }

    CFake* cell = nullptr;
    CFake* amount[ZamRoutedCell::kSources]{};
    CFake* dest[ZamRoutedCell::kSources]{};
    std::unique_ptr<ZamRoutedCell> routed;
};

TEST(ZamRoutedCell, ReadsWhatTheControlGivesTheCellsDestination)
{
    SFixture f;
    // Aftertouch (source 2) goes to FX2 MOD 1 (destination 2, item 10).
    f.amount[2]->mValue = 0.8f;
    f.dest[2]->mValue = Item(10);
    const struct
    {
        std::uint32_t source;
        std::uint32_t destination;
        float shown;
    } cases[] = {
        {2, 2, 0.8f},  // the control's own destination
        {2, 3, kNone}, // another destination of the same source
        {1, 2, kNone}, // another source, which goes nowhere
    };
    for (const auto& c : cases)
    {
        f.PointAt(c.source, c.destination);
        EXPECT_FLOAT_EQ(f.routed->GetValue(), c.shown)
            << "source " << c.source << ", destination " << c.destination;
        EXPECT_EQ(f.routed->GetParamId(), f.cell->mId);
    }
    // A route of the cell's own, where the control does not go, is read.
    f.cell->mValue = 0.3f;
    f.PointAt(2, 3);
    EXPECT_FLOAT_EQ(f.routed->GetValue(), 0.3f);
    f.PointAt(2, 2);
    EXPECT_FLOAT_EQ(f.routed->GetValue(), 0.8f) << "the control's amount where it goes";
}

TEST(ZamRoutedCell, AWriteEditsTheControlWhereItGoesElseTheCellsOwnRoute)
{
    // No modulation on the control's destination: its amount goes to none.
    {
        SFixture f;
        f.amount[0]->mValue = 0.7f;
        f.dest[0]->mValue = Item(8);
        f.PointAt(0, 0);
        f.routed->SetValue(false, kNone);
        EXPECT_FLOAT_EQ(f.amount[0]->mValue, kNone);
        EXPECT_FLOAT_EQ(f.dest[0]->mValue, Item(8)) << "the control still goes there";
        EXPECT_EQ(f.cell->mWrites, 0);
    }
    // On a destination the control does not reach, the write is the
    // cell's own route (no modulation clears it), and the control keeps
    // the destination it drives.
    for (const float value : {kNone, 0.9f})
    {
        SFixture f;
        f.amount[4]->mValue = 0.7f;
        f.dest[4]->mValue = Item(3);
        f.cell->mValue = 0.2f;
        f.PointAt(4, 5);
        f.routed->SetValue(false, value);
        EXPECT_EQ(f.amount[4]->mWrites + f.dest[4]->mWrites, 0) << value;
        EXPECT_FLOAT_EQ(f.cell->mValue, value);
        EXPECT_FLOAT_EQ(f.routed->GetValue(), value);
    }
    // A control that goes nowhere stays so while the cell holds a route.
    {
        SFixture f;
        f.cell->mValue = 0.2f;
        f.PointAt(1, 0);
        f.routed->SetValue(false, 0.9f);
        EXPECT_EQ(f.amount[1]->mWrites + f.dest[1]->mWrites, 0);
        EXPECT_FLOAT_EQ(f.cell->mValue, 0.9f);
    }
    // An amount there: the control is routed to it with that amount.
    {
        SFixture f;
        f.PointAt(3, 5);
        f.routed->SetValue(false, 0.25f);
        EXPECT_EQ(f.dest[3]->GetItemIndex(), 13);
        EXPECT_FLOAT_EQ(f.amount[3]->mValue, 0.25f);
        EXPECT_FLOAT_EQ(f.routed->GetValue(), 0.25f);
    }
    // An id past the matrix is the cell's own.
    {
        SFixture f;
        f.cell->mId = kFirstCell + 30;
        f.cell->mValue = 0.9f;
        EXPECT_FLOAT_EQ(f.routed->GetValue(), 0.9f);
        f.routed->SetValue(false, 0.1f);
        EXPECT_FLOAT_EQ(f.cell->mValue, 0.1f);
        for (const CFake* control : f.amount)
            EXPECT_EQ(control->mWrites, 0);
    }
}

} // namespace
} // namespace Velkaro::Zam
