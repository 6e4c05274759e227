/*
 * Works out the cells of a zone's modulation matrix and the two edges of its amplifier's window
 * from the zone's settings, and shows them as parameter values. Create resolves inputs and
 * outputs, notes in mCells which cells are derived and listens to both kinds. ParamChanged runs
 * the whole of Derive again on a relevant change. Derive routes the controls first, then adds the
 * voice amounts and the velocity amounts, because both add to what the routes left in a cell.
 * mLast keeps the derived values so that unchanged ones are not written again, unless mShowAll is
 * set.
 */
#include "zam/src/controller/ZoneModulationAmounts.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"

#include "engine/params/DerivedVoiceValues.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Velkaro::Zam
{

namespace
{

namespace Derived = Processor::DerivedVoiceValues;

// The zone's matrix as the engine numbers it: 14 sources per destination,
// the first 3 sources and 4 destinations audio-rate.
constexpr std::uint32_t kSources = 14;
constexpr std::uint32_t kAudioSources = 3;
constexpr std::uint32_t kAudioDestinations = 4;
// Entry(4, 3) is 4 * 14 + 3 = 59. The source must stay below 14, or the index falls into the next
// destination's row. The highest entry, Entry(19, 13) = 279, is the last one below kEntryCount.
constexpr std::uint32_t Entry(std::uint32_t destination, std::uint32_t source)
{
    return destination * kSources + source;
}
// Each group counts from one in the names: entry 59 splits into destination 4 and source 3 and
// gives Modulations_ControlDst1_ControlSrc1_Amount, while entry 15 gives
// Modulations_AudioDst2_AudioSrc2_Amount.
std::string CellName(std::uint32_t entry)
{
    const std::uint32_t destination = entry / kSources;
    const std::uint32_t source = entry % kSources;
    return "Modulations_" +
           (destination < kAudioDestinations
                ? "AudioDst" + std::to_string(destination + 1)
                : "ControlDst" + std::to_string(destination + 1 - kAudioDestinations)) +
           "_" +
           (source < kAudioSources ? "AudioSrc" + std::to_string(source + 1)
                                   : "ControlSrc" + std::to_string(source + 1 - kAudioSources)) +
           "_Amount";
}

// Voice amounts 13..19 of the voice settings: their names, the matrix cell
// each sets and whether its range is bipolar (the others run 0..1).
struct AmountRow
{
    const char* mName;
    std::uint32_t mEntry;
    bool mBipolar;
};
// The order matters beyond this table: kDepthAmount holds row numbers, and Derive takes rows 0 and
// 1 for the window. A row that moves has to be followed there.
constexpr AmountRow kAmountRows[ZoneModulationAmounts::kAmountCount] = {
    {"LFOVCAAmt", Entry(4, 0), false},
    {"VelVCAAmt", Entry(4, 3), false},
    {"Vibrato", Entry(0, 0), false},
    {"FilterEnvAmt", Entry(1, 1), true},
    {"KeyboardFilterAmt", Entry(14, 5), false},
    {"LFOFilterAmt", Entry(1, 0), false},
    {"VelFilterAmt", Entry(1, 3), false},
};
// The destination steps that add a control to a voice amount's depth
// (vibrato, LFO to filter, LFO to amplifier), and the amount each reaches.
constexpr std::int32_t kFirstDepth = 14;
constexpr std::int32_t kLastDepth = 16;
// Indexed by the step minus kFirstDepth: step 14 reaches row 2 (Vibrato), step 15 row 5
// (LFOFilterAmt) and step 16 row 0 (LFOVCAAmt).
constexpr std::size_t kDepthAmount[3] = {2, 5, 0};
constexpr std::int32_t kWindowStep = 5;
// Also the factor that turns a destination's normalized value into its step: 0.3125 * 16 = 5, the
// window step.
constexpr std::int32_t kLastStep = 16;

// The performance controls: shared names, the zone's amount and destination
// records, their matrix source, whether they act both ways on the window.
struct ControlRow
{
    const char* mShared;
    const char* mPosition; // nullptr: only a playing voice has one
    std::uint32_t mSource;
    bool mBipolar;
    // Low end of the position's plain range, whose high end is 1; unused where mPosition is
    // nullptr.
    float mPositionMin;
};
// No two controls share a source, so no two set the same cell and Derive can assign instead of
// adding. The keyboard has to stay row 1, which ControlCell tests by number.
constexpr ControlRow kControlRows[ZoneModulationAmounts::kControlCount] = {
    {"Velocity", nullptr, 3, false, 0.0f},        {"Keyboard", nullptr, 4, true, 0.0f},
    {"AfterTouch", "Aftertouch", 8, false, 0.0f}, {"PitchWheel", "PitchBend", 7, true, -1.0f},
    {"ModWheel", "ModWheel", 6, false, 0.0f},
};
// Matrix destination of each routing step 1..7.
constexpr std::uint32_t kStepDestinations[8] = {0, 18, 6, 1, 2, 4, 15, 19};

// The cell a control routed to a step sets, or -1.
std::int32_t ControlCell(std::size_t control, std::int32_t step)
{
    // Step 0 and the steps from 8 up set no cell. This also keeps the table below from being read
    // out of bounds.
    if (step < 1 || step > 7)
        return -1;
    if (control == 1 && step == 3) // the keyboard drives the filter through its frequency
        return static_cast<std::int32_t>(Entry(14, 5));
    // Velocity on step 2 gives destination 6 and source 3, entry 87. That is the cell of
    // VelVCAEnvAttackAmt too, so Derive adds the two there.
    return static_cast<std::int32_t>(Entry(kStepDestinations[step], kControlRows[control].mSource));
}

// The velocity amounts of the zone's own and the cells they set.
struct VelocityRow
{
    const char* mName;
    std::uint32_t mEntry;
    float mMin;
};
constexpr VelocityRow kVelocityRows[ZoneModulationAmounts::kVelocityRowCount] = {
    {"VelFilterQAmt", Entry(2, 3), 0.0f},
    {"VelFilterEnvAttackAmt", Entry(10, 3), -1.0f},
    {"AlternateVCAPanAmt", Entry(5, 9), -1.0f},
    {"VelVCAEnvAttackAmt", Entry(6, 3), -1.0f},
};

// The negated comparison sends NaN to lo instead of letting it through. If hi lies below lo, the
// result is lo.
float ClampTo(float value, float lo, float hi)
{
    if (!(value >= lo))
        return lo;
    if (!(value <= hi))
        return hi > lo ? hi : lo;
    return value;
}

} // namespace

using WrapperLib::IParamActionHost;
using WrapperLib::ParamValue;

ZoneModulationAmounts* ZoneModulationAmounts::Create(const rapidxml::xml_node<char>& node,
                                                     const std::string& name,
                                                     WrapperLib::ParamNameToId nameToId,
                                                     IParamActionHost* controller,
                                                     JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (controller == nullptr || !nameToId)
        ThrowCException("[ZoneModulationAmounts] no plug-in object [" + name + "]", {"Create"});
    const long long number =
        ZoneNumberOf(node, shared, kSource, __LINE__, "zone_modulation_amounts", "ZoneModulationAmounts");
    const std::string prefix = "KeyboardZone" + std::to_string(number) + "_";
    // With needed set to false, as for the matrix cells, a missing or non-float parameter gives
    // kUnknownParamId instead of a throw, so a zone may lack some cells.
    const auto resolve = [&](const std::string& param, bool needed = true)
    {
        const std::uint32_t id = nameToId(param);
        if (id == WrapperLib::kUnknownParamId ||
            !controller->GetDescriptorProxy().GetDescriptor(id).mDefaultValue.IsFloat())
        {
            if (needed)
                ThrowCException("[ZoneModulationAmounts] not a float parameter: " + param, {"Create"});
            return WrapperLib::kUnknownParamId;
        }
        return id;
    };
    std::unique_ptr<ZoneModulationAmounts> amounts(new ZoneModulationAmounts(controller));
    ZoneModulationAmounts& a = *amounts;
    a.mLink = resolve(prefix + "Link");
    a.mInputs.push_back(a.mLink);
    for (std::size_t k = 0; k < kAmountCount; ++k)
    {
        // For zone 2 the Vibrato row reads GlobalParams_Vibrato, KeyboardZone2_Offsets_Vibrato and
        // KeyboardZone2_Owned_Vibrato. All three are inputs whatever the link says, since the link
        // can change later.
        a.mAmounts[k] = {resolve(std::string("GlobalParams_") + kAmountRows[k].mName),
                         resolve(prefix + "Offsets_" + kAmountRows[k].mName),
                         resolve(prefix + "Owned_" + kAmountRows[k].mName)};
        a.mInputs.insert(a.mInputs.end(),
                         {a.mAmounts[k].mShared, a.mAmounts[k].mOffset, a.mAmounts[k].mOwned});
    }
    for (std::size_t c = 0; c < kControlCount; ++c)
    {
        const std::string control = kControlRows[c].mShared;
        Control& route = a.mControls[c];
        route.mAmount = resolve(control + "ControlAmount");
        route.mEnable = resolve(control + "ControlEnableZone" + std::to_string(number));
        route.mDestination = resolve(control + "ControlDest");
        if (kControlRows[c].mPosition != nullptr)
            route.mPosition = resolve(prefix + kControlRows[c].mPosition);
        for (const std::uint32_t id : {route.mAmount, route.mEnable, route.mDestination, route.mPosition})
            if (id != WrapperLib::kUnknownParamId)
                a.mInputs.push_back(id);
    }
    for (std::size_t r = 0; r < kVelocityRowCount; ++r)
    {
        a.mVelocityRows[r] = resolve(prefix + kVelocityRows[r].mName);
        a.mInputs.push_back(a.mVelocityRows[r]);
    }
    a.mCells.assign(kEntryCount, WrapperLib::kUnknownParamId);
    for (std::uint32_t entry = 0; entry < kEntryCount; ++entry)
        a.mCells[entry] = resolve(prefix + CellName(entry), false);
    a.mWindowUpper = resolve(prefix + "VCA_VCAMaxMod");
    a.mWindowLower = resolve(prefix + "VCA_VCAMinMod");
    // The shown values are listened to as well: a stale read-back or state
    // value is put back at once.
    std::vector<bool> derived(kEntryCount, false);
    for (const AmountRow& row : kAmountRows)
        derived[row.mEntry] = true;
    for (const VelocityRow& row : kVelocityRows)
        derived[row.mEntry] = true;
    for (std::size_t c = 0; c < kControlCount; ++c)
        for (std::int32_t step = 1; step <= 7; ++step)
            if (const std::int32_t cell = ControlCell(c, step); cell >= 0)
                derived[static_cast<std::size_t>(cell)] = true;
    // A cell that no setting drives loses its id here, so it is neither listened to nor written,
    // and ParamChanged does not take it for a shown one.
    for (std::uint32_t entry = 0; entry < kEntryCount; ++entry)
        if (!derived[entry])
            a.mCells[entry] = WrapperLib::kUnknownParamId;
        else if (a.mCells[entry] != WrapperLib::kUnknownParamId)
            a.mInputs.push_back(a.mCells[entry]);
    a.mInputs.insert(a.mInputs.end(), {a.mWindowUpper, a.mWindowLower});
    // Listening starts only after every needed name has resolved, so a throw above leaves nothing
    // registered.
    for (const std::uint32_t id : a.mInputs)
        a.Listen(id);
    a.Derive();
    return amounts.release();
}

void ZoneModulationAmounts::ParamChanged(std::uint32_t paramId, const ParamValue&, std::int32_t origin)
{
    if (IsWriting())
        return;
    const bool shown = paramId == mWindowUpper || paramId == mWindowLower ||
                       std::find(mCells.begin(), mCells.end(), paramId) != mCells.end();
    // A new value of a cell or window edge is left standing unless its origin calls for putting it
    // back.
    if (shown && !mEngineValues.PutsBack(origin))
        return;
    // The parameter has moved away while mLast still holds the derived value, so the comparison in
    // Derive would find nothing to do. Showing everything writes it back.
    mShowAll = mShowAll || shown;
    Derive();
}

float ZoneModulationAmounts::Plain(std::uint32_t id, float min, float max)
{
    return Derived::LinearPlain(min, max, mEngineValues.Of(id));
}

void ZoneModulationAmounts::Derive()
{
    // As the engine routes the controls, then links the voice amounts and
    // adds the velocity amounts, before each block.
    std::array<float, kEntryCount> cells{};
    // Marks the cells whose value this run knows; the others are not shown at the end, whatever
    // matrix holds for them.
    std::array<bool, kEntryCount> written{};
    std::array<float, kControlCount> amounts{};
    std::array<std::int32_t, kControlCount> steps{};
    float upper = 0.0f;
    float lower = 0.0f;
    for (std::size_t c = 0; c < kControlCount; ++c)
    {
        const Control& route = mControls[c];
        const float shared = Plain(route.mAmount, -1.0f, 1.0f);
        amounts[c] =
            ClampTo(Derived::ZoneControlAmount(mEngineValues.Of(route.mEnable) > 0.5f, shared), -1.0f, 1.0f);
        // The destination's item is its step.
        const WrapperLib::ParamValue& item = mController->GetParamInterface(route.mDestination).GetValue();
        const std::int32_t items = kLastStep;
        // Rounding lets a value slightly below 5/16 still give step 5. A value that is no float
        // counts as step 0, which routes nowhere.
        steps[c] = item.IsFloat()
                       ? static_cast<std::int32_t>(std::lround(ClampTo(item.GetFloat(), 0.0f, 1.0f) * items))
                       : 0;
        // Marks the cells of all seven steps, not just the chosen one. The others keep a routed
        // amount of 0, so moving a control from step 4 to step 6 takes its amount out of the old
        // cell.
        for (std::int32_t step = 1; step <= 7; ++step)
            if (const std::int32_t cell = ControlCell(c, step); cell >= 0)
            {
                written[static_cast<std::size_t>(cell)] = true;
                if (step == steps[c])
                    cells[static_cast<std::size_t>(cell)] = amounts[c];
            }
        if (steps[c] == kWindowStep)
        {
            // A control that swings both ways widens both edges: the pitch wheel at -0.4 adds 0.4
            // above and -0.4 below. The mod wheel at -0.4 moves only the lower edge.
            upper += kControlRows[c].mBipolar ? std::fabs(amounts[c]) : std::max(amounts[c], 0.0f);
            lower += kControlRows[c].mBipolar ? -std::fabs(amounts[c]) : std::min(amounts[c], 0.0f);
        }
    }
    // A depth that a playing voice's velocity or key moves is the engine's
    // alone to tell: it is left as the engine shows it.
    std::array<float, 3> depths{};
    std::array<bool, 3> voiceDepths{};
    for (std::size_t c = 0; c < kControlCount; ++c)
        if (steps[c] >= kFirstDepth && steps[c] <= kLastDepth)
        {
            const auto d = static_cast<std::size_t>(steps[c] - kFirstDepth);
            if (mControls[c].mPosition == WrapperLib::kUnknownParamId)
            {
                // Velocity and keyboard have no position parameter, so the whole depth counts as
                // unknown, even if another control adds a known part to it.
                voiceDepths[d] = true;
                continue;
            }
            // A pitch wheel position of 0.25 normalized is -0.5 plain; with an amount of 0.6 it
            // adds -0.3. Controls on the same depth add up, and the sum is clamped only together
            // with the voice amount.
            const float position =
                ClampTo(Plain(mControls[c].mPosition, kControlRows[c].mPositionMin, 1.0f), -1.0f, 1.0f);
            depths[d] += position * amounts[c];
        }

    // The sums go into a copy, so cells keeps the bare routed amounts for both loops below.
    std::array<float, kEntryCount> matrix = cells;
    bool windowKnown = true;
    const bool linked = mEngineValues.IsOn(mLink);
    for (std::size_t k = 0; k < kAmountCount; ++k)
    {
        const AmountRow& row = kAmountRows[k];
        const float min = row.mBipolar ? -1.0f : 0.0f;
        float extra = 0.0f;
        bool depth = false;
        bool known = true;
        for (std::size_t d = 0; d < 3; ++d)
            if (kDepthAmount[d] == k)
            {
                extra = depths[d];
                depth = true;
                known = !voiceDepths[d];
            }
        // The three amounts with a depth stop at their own minimum, 0; the rest may be pulled
        // below it by a route. With an own amount of 0.3, a depth of -0.8 gives 0, while a routed
        // -0.8 gives -0.5.
        const float lo = depth ? min : -1.0f;
        const float hi = 1.0f;
        // Linked, the sum is clamped before depth and route are added: 0.8 shared with an offset
        // of 0.5 counts as 1, so a route of -0.2 then gives 0.8, not 1.
        const float own =
            linked ? ClampTo(Plain(mAmounts[k].mShared, min, 1.0f) + Plain(mAmounts[k].mOffset, -1.0f, 1.0f),
                             min, 1.0f)
                   : Plain(mAmounts[k].mOwned, min, 1.0f);
        matrix[row.mEntry] = ClampTo(own + extra + cells[row.mEntry], lo, hi);
        // An unknown depth withholds the cell, which keeps the value the engine showed last.
        written[row.mEntry] = known;
        // The window is built from rows 0 and 1 only, so an unknown vibrato or filter depth does
        // not hold it back.
        windowKnown = windowKnown && (known || (k != 0 && k != 1));
    }
    const float lfoWindow = matrix[kAmountRows[0].mEntry];
    const float velocityWindow = matrix[kAmountRows[1].mEntry];
    // With no control on the window step, an LFO amount of 0.2 and a velocity amount of 0.5 give
    // an upper edge of 0.7 and a lower edge of -0.2: the LFO swings both ways, velocity only to
    // the side of its sign.
    upper += std::fabs(lfoWindow) + std::max(velocityWindow, 0.0f);
    lower += -std::fabs(lfoWindow) + std::min(velocityWindow, 0.0f);
    for (std::size_t r = 0; r < kVelocityRowCount; ++r)
    {
        const VelocityRow& row = kVelocityRows[r];
        // These amounts are the zone's own whether it is linked or not, so mLink plays no part.
        // The route is added after the clamp.
        matrix[row.mEntry] =
            ClampTo(Plain(mVelocityRows[r], row.mMin, 1.0f), -1.0f, 1.0f) + cells[row.mEntry];
        written[row.mEntry] = true;
    }

    // Only what changed since the last derivation is shown again, unless a
    // shown value itself changed.
    const auto show = [this](std::uint32_t id, float& last, float value)
    {
        // An exact comparison is enough, as unchanged inputs give the same float again. On the
        // first run mShowAll is set, so a derived value equal to the initial 0 in mLast is still
        // shown.
        if (!mShowAll && last == value)
            return;
        last = value;
        // Cells and window edges are numbers, never lists.
        ShowNumber(id, value);
    };
    // Both tests are needed: a derived cell may have no parameter in this zone, and one with a
    // parameter may be unknown in this run.
    for (std::uint32_t entry = 0; entry < kEntryCount; ++entry)
        if (written[entry] && mCells[entry] != WrapperLib::kUnknownParamId)
            show(mCells[entry], mLast[entry], Derived::LinearNormalized(-1.0f, 1.0f, matrix[entry]));
    // The edges are shown together or not at all. Over the range -10..10, an upper edge of 0.7
    // becomes 0.535 and a lower edge of -0.2 becomes 0.49.
    if (windowKnown)
    {
        show(mWindowUpper, mLastUpper, Derived::LinearNormalized(-10.0f, 10.0f, upper));
        show(mWindowLower, mLastLower, Derived::LinearNormalized(-10.0f, 10.0f, lower));
    }
    // Cleared only after the last show, since the lambda reads it on each call.
    mShowAll = false;
}

} // namespace Velkaro::Zam
