/*
 * Translates a small on-screen matrix, whose rows pick a source and whose columns pick a
 * destination, into one engine amount for each source and destination pair. Create reads the
 * layout, registers the listeners and computes the first amounts; after that ParamChanged sends
 * each change to the row, column or cell handler. Cells showing the same pair are added up in
 * UpdateEngineAmount, and a pair that disappears from the matrix goes back to the neutral 0.5.
 * mRowSources and mColumnDestinations remember the last picks, which is how a handler knows the
 * pair being left.
 */
#include "wrapperlib/src/actions/ModMatrixManager.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Velkaro::WrapperLib
{

namespace
{

// missing: the refusal when the element lacks the attribute.
int MatrixCount(const rapidxml::xml_node<char>& node, const char* attribute, const char* missing)
{
    const auto* found = node.first_attribute(attribute);
    if (found == nullptr)
        ThrowCException(missing, {"Create"});
    // Text without digits reads as 0 and so gives an empty matrix rather than a refusal.
    const long long count = ActionUtils::ParseLeadingInteger(xml_tools::ValueOf(*found));
    // A negative count would wrap into a huge id range.
    if (count < 0 || count > ModMatrixManager::kMaxCount)
        ThrowCException(std::string("[ModMatrixManager] attribute ") + attribute +
                            " out of range: " + xml_tools::ValueOf(*found),
                        {"Create"});
    return static_cast<int>(count);
}

// missing: the refusal when the element lacks the child.
std::uint32_t MatrixFirstParam(const rapidxml::xml_node<char>& node, const char* child, const char* missing,
                               const ParamNameToId& nameToId)
{
    // The element names just the first parameter of a run. The others are reached by adding an
    // offset, so the ids of a run have to be consecutive.
    const auto* element = node.first_node(child);
    if (element == nullptr)
        ThrowCException(missing, {"Create"});
    const auto* param = element->first_attribute("param");
    if (param == nullptr)
        ThrowCException(std::string("[ModMatrixManager] attribute param missing in node ") + child,
                        {"Create"});
    return nameToId ? nameToId(xml_tools::ValueOf(*param)) : kUnknownParamId;
}

} // namespace

// Maps a normalised value to one of count + 1 choices, where 0 means nothing picked; callers
// subtract 1 to get an index, or -1 for none. With count 3, 0.5 x 4 gives choice 2, while 1.0 x 4
// gives 4 and is held at 3.
int ModMatrixManager::ChoiceOf(float value, int count) noexcept
{
    if (count + 1 <= 0)
        return 0;
    const float scaled = value * static_cast<float>(count + 1);
    // NaN, infinity and huge values count as nothing picked; converting them to an integer would
    // be undefined.
    if (!std::isfinite(scaled) || scaled >= 2147483648.0f || scaled <= -2147483648.0f)
        return 0;
    const long long k = static_cast<long long>(scaled);
    return k < 0 ? 0 : (k > count ? count : static_cast<int>(k));
}

ModMatrixManager* ModMatrixManager::Create(const void* nodePointer, const std::string&,
                                           ParamNameToId nameToId, IParamActionHost* controller,
                                           JuceVelkaroLib::DeclarativeUI::SShared&)
{
    const auto* node = static_cast<const rapidxml::xml_node<char>*>(nodePointer);
    if (node == nullptr)
        ThrowCException("[ModMatrixManager] no element", {"Create"});
    // Held by a unique_ptr until the end, so an exception on the way runs the destructor and takes
    // back the listeners already registered. The caller owns the released pointer.
    std::unique_ptr<ModMatrixManager> manager(new ModMatrixManager());
    manager->mRows = MatrixCount(*node, "nb-rows", "[ModMatrixManager] attribute nb-rows missing");
    manager->mColumns = MatrixCount(*node, "nb-cols", "[ModMatrixManager] attribute nb-cols missing");
    manager->mEngineSources =
        MatrixCount(*node, "engine-src", "[ModMatrixManager] attribute engine-src missing");
    manager->mEngineDestinations =
        MatrixCount(*node, "engine-dest", "[ModMatrixManager] attribute engine-dest missing");
    manager->mFirstAmount =
        MatrixFirstParam(*node, "first_amount", "[ModMatrixManager] node first_amount missing", nameToId);
    manager->mFirstSource =
        MatrixFirstParam(*node, "first_gui_src", "[ModMatrixManager] node first_gui_src missing", nameToId);
    manager->mFirstDestination =
        MatrixFirstParam(*node, "first_gui_dest", "[ModMatrixManager] node first_gui_dest missing", nameToId);
    manager->mFirstCell = MatrixFirstParam(*node, "first_gui_amount",
                                           "[ModMatrixManager] node first_gui_amount missing", nameToId);
    // -1 stands for no pick, so the first handler call for each row and column has no old pair to
    // reset.
    manager->mRowSources.assign(static_cast<std::size_t>(manager->mRows), -1);
    manager->mColumnDestinations.assign(static_cast<std::size_t>(manager->mColumns), -1);
    // Has to be set before the first listener is added, since the destructor needs it to remove
    // them again.
    manager->mController = controller;
    if (controller != nullptr)
    {
        // The amounts are written, never listened to: an unknown first amount
        // is refused here, or the ids after it would wrap round to the
        // slot's first parameters.
        controller->GetParamInterface(manager->mFirstAmount);
        const auto listen = [&](std::uint32_t id)
        {
            controller->GetParamInterface(id).AddListener(manager.get());
            // Noted only after AddListener has returned, so the list holds just the ids really
            // registered.
            manager->mListening.push_back(id);
        };
        for (int r = 0; r < manager->mRows; ++r)
        {
            listen(manager->mFirstSource + static_cast<std::uint32_t>(r));
            manager->OnGuiSrcChanged(
                r, manager->ReadValue(manager->mFirstSource + static_cast<std::uint32_t>(r)));
        }
        for (int c = 0; c < manager->mColumns; ++c)
        {
            listen(manager->mFirstDestination + static_cast<std::uint32_t>(c));
            manager->OnGuiDestChanged(
                c, manager->ReadValue(manager->mFirstDestination + static_cast<std::uint32_t>(c)));
        }
        // This pass settles the amounts. While the rows were handled, the remembered destinations
        // were all still -1, so the sums found no cell and wrote 0.5; now both lists are complete.
        const std::uint32_t cells = static_cast<std::uint32_t>(manager->mRows * manager->mColumns);
        for (std::uint32_t k = 0; k < cells; ++k)
        {
            listen(manager->mFirstCell + k);
            manager->UpdateEngineAmount(manager->mFirstCell + k);
        }
    }
    // Until here ParamChanged ignores notifications, because the remembered picks are only partly
    // filled.
    manager->mReady = true;
    return manager.release();
}

ModMatrixManager::~ModMatrixManager()
{
    for (const std::uint32_t id : mListening)
        ActionUtils::RemoveListenerQuietly(mController, id, this);
}

std::uint32_t ModMatrixManager::GetAmountParamId(int source, int destination) const
{
    if (source < 0 || source >= mEngineSources)
        ThrowCException("[ModMatrixManager] out of range src index.", {"GetAmountParamId"});
    if (destination < 0 || destination >= mEngineDestinations)
        ThrowCException("[ModMatrixManager] out of range dest index.", {"GetAmountParamId"});
    // Sources run fastest: with 8 engine sources, source 2 and destination 1 lie at offset 2 + 1 x
    // 8 = 10.
    return mFirstAmount + static_cast<std::uint32_t>(source + destination * mEngineSources);
}

// Cells run row by row, unlike the engine amounts: with 4 columns, row 1 and column 2 give offset
// 6. UpdateEngineAmount reverses this, so both must change together.
std::uint32_t ModMatrixManager::CellId(int row, int column) const
{
    return mFirstCell + static_cast<std::uint32_t>(row * mColumns + column);
}

float ModMatrixManager::ReadValue(std::uint32_t id)
{
    // Without a controller or parameter the value is 0, which ChoiceOf turns into nothing picked.
    BaseParameter* param = mController != nullptr ? mController->FindParameter(id) : nullptr;
    return param == nullptr ? 0.0f : ActionUtils::ReadFloat(param->GetValue());
}

// Cells are summed in plain units, as set by the descriptor's mapping, not as normalised values.
// mController must not be null here.
float ModMatrixManager::CellPlainValue(std::uint32_t cellId)
{
    const ParamDescriptor& descriptor = mController->GetDescriptorProxy().GetDescriptor(cellId);
    return descriptor.mMapping.NormalizedToPlain(ReadValue(cellId));
}

void ModMatrixManager::SetAmount(int source, int destination, float amount)
{
    ParamValue value(amount);
    mController->SetParamValue(ActionOrigin::kInternal, GetAmountParamId(source, destination), value);
}

// The origin is ignored, so preset loads and refreshes update the engine amounts just as user
// changes do.
void ModMatrixManager::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t)
{
    if (!mReady || mController == nullptr)
        return;
    const auto rows = static_cast<std::uint32_t>(mRows);
    const auto columns = static_cast<std::uint32_t>(mColumns);
    if (paramId >= mFirstSource && paramId - mFirstSource < rows)
        OnGuiSrcChanged(static_cast<int>(paramId - mFirstSource), ActionUtils::ReadFloat(value));
    else if (paramId >= mFirstDestination && paramId - mFirstDestination < columns)
        OnGuiDestChanged(static_cast<int>(paramId - mFirstDestination), ActionUtils::ReadFloat(value));
    else if (paramId >= mFirstCell && paramId - mFirstCell < rows * columns)
        UpdateEngineAmount(paramId);
}

// Replaces the row's remembered source, then visits each column with a destination to clear or
// re-add the old pair and to compute the new one. If rows 0 and 1 both show source 2 and row 0
// moves to 5, the amounts of source 2 are summed again from row 1 alone.
void ModMatrixManager::OnGuiSrcChanged(int row, float value)
{
    const int k = ChoiceOf(value, mEngineSources);
    const std::int32_t old = mRowSources[static_cast<std::size_t>(row)];
    mRowSources[static_cast<std::size_t>(row)] = k - 1;
    // Counted after the new pick is stored, so a row whose pick did not change counts itself and
    // is not reset.
    const int stillShown = static_cast<int>(std::count(mRowSources.begin(), mRowSources.end(), old));
    if (mColumns == 0 || mController == nullptr)
        return;
    for (int c = 0; c < mColumns; ++c)
    {
        const int j =
            ChoiceOf(ReadValue(mFirstDestination + static_cast<std::uint32_t>(c)), mEngineDestinations);
        if (j == 0)
            continue;
        // No row shows the old source any more, so no cell would ever correct its amount; it is
        // set to neutral here.
        if (old != -1 && stillShown == 0)
            SetAmount(old, j - 1, 0.5f);
        else if (stillShown > 0)
            for (int r = 0; r < mRows; ++r)
                if (mRowSources[static_cast<std::size_t>(r)] == old)
                    UpdateEngineAmount(CellId(r, c));
        if (k != 0)
            UpdateEngineAmount(CellId(row, c));
    }
}

// The same steps as OnGuiSrcChanged with the roles swapped: if column 0 leaves destination 1 and
// no other column shows it, the amount from each picked source to destination 1 returns to 0.5.
void ModMatrixManager::OnGuiDestChanged(int column, float value)
{
    const int j = ChoiceOf(value, mEngineDestinations);
    const std::int32_t old = mColumnDestinations[static_cast<std::size_t>(column)];
    mColumnDestinations[static_cast<std::size_t>(column)] = j - 1;
    const int stillShown =
        static_cast<int>(std::count(mColumnDestinations.begin(), mColumnDestinations.end(), old));
    if (mRows == 0 || mController == nullptr)
        return;
    for (int r = 0; r < mRows; ++r)
    {
        // The sources come from the parameters themselves; a row without one has no engine amount
        // to touch.
        const int k = ChoiceOf(ReadValue(mFirstSource + static_cast<std::uint32_t>(r)), mEngineSources);
        if (k == 0)
            continue;
        if (old != -1 && stillShown == 0)
            SetAmount(k - 1, old, 0.5f);
        else if (stillShown > 0)
            for (int c = 0; c < mColumns; ++c)
                if (mColumnDestinations[static_cast<std::size_t>(c)] == old)
                    UpdateEngineAmount(CellId(r, c));
        if (j != 0)
            UpdateEngineAmount(CellId(r, column));
    }
}

// Computes the amount for the pair this cell shows, not for the cell alone, so calling it for any
// cell of that pair gives the same result.
void ModMatrixManager::UpdateEngineAmount(std::uint32_t cellId)
{
    const auto cells = static_cast<std::uint32_t>(mRows * mColumns);
    if (cellId < mFirstCell || cellId - mFirstCell >= cells || mColumns == 0)
        return;
    const int row = static_cast<int>((cellId - mFirstCell) / static_cast<std::uint32_t>(mColumns));
    const int column = static_cast<int>((cellId - mFirstCell) % static_cast<std::uint32_t>(mColumns));
    const int s = ChoiceOf(ReadValue(mFirstSource + static_cast<std::uint32_t>(row)), mEngineSources) - 1;
    const int d =
        ChoiceOf(ReadValue(mFirstDestination + static_cast<std::uint32_t>(column)), mEngineDestinations) - 1;
    // A cell whose row or column has no pick belongs to no engine amount.
    if (s == -1 || d == -1)
        return;
    // The sum relies on the remembered picks, so a handler must store its new pick before calling
    // this.
    float sum = 0.0f;
    for (int r = 0; r < mRows; ++r)
        for (int c = 0; c < mColumns; ++c)
            if (mRowSources[static_cast<std::size_t>(r)] == s &&
                mColumnDestinations[static_cast<std::size_t>(c)] == d)
                sum += CellPlainValue(CellId(r, c));
    // Places a sum from -1 to 1 on the range 0 to 1, with 0.5 for no modulation: cells of 0.5 and
    // 0.25 give 0.875, and a sum of 1.5 gives 1.25, held at 1 below.
    const float amount = 0.5f + 0.5f * sum;
    // NaN needs its own test, because it fails both comparisons and would pass through the limits
    // unchanged.
    SetAmount(s, d, std::isnan(amount) ? 0.5f : (amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount)));
}

} // namespace Velkaro::WrapperLib
