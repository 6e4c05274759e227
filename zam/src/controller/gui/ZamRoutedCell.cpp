/*
 * Presents one matrix cell as a single value although two places can supply it: the cell's own
 * parameter and the performance control of its source. Reads and writes first ask Locate which
 * source and destination the cell's current id stands for, then Reaches whether the control goes
 * there. Neither answer is stored, so both stay right when the cell's id changes.
 */
#include "zam/src/controller/gui/ZamRoutedCell.h"

#include <utility>

namespace Velkaro::Zam
{

const std::array<std::string, ZamRoutedCell::kSources>& ZamRoutedCell::SourceNames()
{
    static const std::array<std::string, kSources> names{"Velocity", "Keyboard", "AfterTouch", "PitchWheel",
                                                         "ModWheel"};
    return names;
}

ZamRoutedCell::ZamRoutedCell(std::unique_ptr<IParameterController> cell, std::uint32_t firstCellId,
                             Controls controls)
    : mCell(std::move(cell)), mFirstCellId(firstCellId), mControls(std::move(controls))
{
}

const std::vector<std::string>& ZamRoutedCell::GetItemNames()
{
    static const std::vector<std::string> none;
    return none;
}

bool ZamRoutedCell::Locate(std::size_t& source, int& destination) const
{
    const std::uint32_t id = mCell->GetParamId();
    // Ids run through the sources first: offset 13 is source 13 % 5 = 3 on destination 13 / 5 = 2.
    // The lower bound is tested first because the unsigned subtraction would wrap.
    if (id < mFirstCellId || id - mFirstCellId >= kSources * kDestinations)
        return false;
    const std::uint32_t offset = id - mFirstCellId;
    source = offset % kSources;
    destination = static_cast<int>(offset / kSources);
    return true;
}

bool ZamRoutedCell::Reaches(std::size_t source, int destination)
{
    return mControls[source].mDestination->GetItemIndex() == kFirstDestinationItem + destination;
}

float ZamRoutedCell::GetValue()
{
    std::size_t source = 0;
    int destination = 0;
    if (!Locate(source, destination))
        return mCell->GetValue();
    return Reaches(source, destination) ? mControls[source].mAmount->GetValue() : mCell->GetValue();
}

void ZamRoutedCell::SetValue(bool notify, float value)
{
    std::size_t source = 0;
    int destination = 0;
    if (!Locate(source, destination))
    {
        mCell->SetValue(notify, value);
        return;
    }
    SControl& control = mControls[source];
    if (!Reaches(source, destination))
    {
        // The cell's own route, beside a control that goes elsewhere (or
        // one it already holds): the cell takes the value.
        const int items = control.mDestination->GetItemCount();
        // Writing none never claims an idle control, and a control is only routed here if its list
        // holds an item for this destination.
        if (value == None() || control.mDestination->GetItemIndex() != 0 || mCell->GetValue() != None() ||
            items <= kFirstDestinationItem + destination)
        {
            mCell->SetValue(notify, value);
            return;
        }
        // Turns the item's index into a normalised value: destination 2 is item 10, which in a
        // list of 14 items is 10 / 13.
        control.mDestination->SetValue(notify, static_cast<float>(kFirstDestinationItem + destination) /
                                                   static_cast<float>(items - 1));
    }
    control.mAmount->SetValue(notify, value);
}

} // namespace Velkaro::Zam
