/*
 * Computes how far a slot's polyphony must be reduced for the current instrument and triggers the
 * writes that carry the result. Create fills a table of limits per instrument; SetInstrument drops
 * the old bindings, looks up the new row and binds its parameters by name. With a polyphony
 * parameter bound, each foreign change to a listened parameter leads to UpdatePolyphony, which
 * stores the limited value and writes the parameter again. Without one, the maximum goes to a
 * reserved parameter instead. The limiter's own origin marks its writes so that ParamChanged can
 * ignore them.
 */
#include "wrapperlib/src/actions/PolyLimiter.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace Velkaro::WrapperLib
{

// Gives one number per name, in the same order, so an item index can be used directly on the
// result. "8 voices" gives 8; "Mono" as the first item, with no processor values, gives 0 + 1 = 1.
std::vector<std::int32_t> PolyLimiter::ItemNumbers(const std::vector<std::string>& names,
                                                   const std::vector<std::int32_t>& processorValues)
{
    std::vector<std::int32_t> numbers;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // make a good number look out of range.
        errno = 0;
        char* end = nullptr;
        const long long number = std::strtoll(names[i].c_str(), &end, 10);
        // An end pointer still at the start means no digits were read. Numbers that do not fit 32
        // bits also take the fallback.
        if (end != names[i].c_str() && errno != ERANGE && number >= INT_MIN && number <= INT_MAX)
            numbers.push_back(static_cast<std::int32_t>(number));
        else
            numbers.push_back(
                (i < processorValues.size() ? processorValues[i] : static_cast<std::int32_t>(i)) + 1);
    }
    return numbers;
}

PolyLimiter* PolyLimiter::Create(const void* nodePointer, std::uint32_t slot, IParamActionHost* controller,
                                 JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const rapidxml::xml_node<char>*>(nodePointer);
    if (node == nullptr || controller == nullptr)
        ThrowCException("poly_limiter: no element or plug-in object", {kSource});
    // The slot passed in is the default; a slot_id attribute on the element overrides it.
    const std::uint64_t slotId =
        UIBuilderUtils::GetAttributeUInt("slot_id", node, nullptr, slot, shared.mNumericConstants);
    // Only three slots exist: a limiter for another would write nowhere.
    if (slotId >= IParamActionHost::kSlotCount)
        ThrowCException("poly_limiter: slot_id " + std::to_string(slotId) + " out of range (0 to 2)",
                        {kSource});
    std::unique_ptr<PolyLimiter> limiter(new PolyLimiter(controller, static_cast<std::uint32_t>(slotId)));
    for (const auto* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (xml_tools::NameOf(*child) != "instrument")
            continue;
        const std::string name =
            UIBuilderUtils::GetRequiredAttributeString("name", child, nullptr, shared.mTextConstants, "");
        const std::uint32_t id = JuceVelkaroLib::GetInstrumentIdFromName(name);
        if (id == 0)
            ThrowCException(std::string("poly_limiter") + ": Unknown instrument \"" + name + "\".",
                            {kSource});
        // A second element for the same instrument reuses this entry and overwrites all four
        // fields, so the last one counts.
        InstrumentVoiceLimits& limits = limiter->mTable[id];
        // A maximum of 0 or below switches the limiting off in UpdatePolyphony.
        limits.mMaxVoices =
            UIBuilderUtils::GetAttributeInt("max_voices", child, nullptr, 0, shared.mNumericConstants);
        limits.mPolyParamName =
            UIBuilderUtils::GetAttributeString("poly_param", child, nullptr, shared.mTextConstants, "");
        limits.mUnisonParamName =
            UIBuilderUtils::GetAttributeString("unison_param", child, nullptr, shared.mTextConstants, "");
        limits.mUnisonOnParamName =
            UIBuilderUtils::GetAttributeString("unison_on_param", child, nullptr, shared.mTextConstants, "");
    }
    // Must be set before the limiter is used, because both writing paths send this origin and
    // ParamChanged compares against it.
    limiter->mOwnOrigin = controller->TakeChangeOrigin();
    return limiter.release();
}

PolyLimiter::~PolyLimiter()
{
    UnlistenAll();
}

// Only a parameter that was found is recorded, so mListening holds just the ids that UnlistenAll
// has to withdraw.
void PolyLimiter::Listen(std::uint32_t id)
{
    if (BaseParameter* param = mController->FindParameter(id))
    {
        param->AddListener(this);
        mListening.insert(id);
    }
}

void PolyLimiter::UnlistenAll()
{
    for (const std::uint32_t id : mListening)
        ActionUtils::RemoveListenerQuietly(mController, id, this);
    mListening.clear();
}

float PolyLimiter::ReadValue(std::uint32_t id)
{
    BaseParameter* param = mController->FindParameter(id);
    return param == nullptr ? 0.0f : ActionUtils::ReadFloat(param->GetValue());
}

// Clears the binding and its numbers first, so a failed bind leaves nothing of the previous
// instrument behind. On success the id, the item numbers and the listener are set together.
bool PolyLimiter::BindParam(const std::string& name, std::optional<std::uint32_t>& binding,
                            std::vector<std::int32_t>& values)
{
    binding.reset();
    values.clear();
    if (name.empty())
        return false;
    const auto index = mController->GetDescriptorProxy().GetParamIdByName(mSlot, name);
    if (!index)
        return false;
    // Global ids give each slot a block of one million: index 37 in slot 2 becomes 2000037.
    const std::uint32_t id = mSlot * 1000000u + *index;
    const ParamDescriptor& descriptor = mController->GetDescriptorProxy().GetDescriptor(id);
    // Only a discrete parameter's items name numbers; one without items gives
    // no number to compare either: both stay unbound.
    if (!descriptor.mIsList || descriptor.GetItemCount() == 0)
    {
        GetLogger().Log("parameters", CLog::Error, "Polyphony parameter ", name, " in slot ", mSlot,
                        " should be discrete");
        return false;
    }
    binding = id;
    values = ItemNumbers(descriptor.GetItemNames(), descriptor.GetItemProcessorValues());
    Listen(id);
    return true;
}

// The old listeners are withdrawn before anything new is bound, so changes to the previous
// instrument's parameters no longer reach this limiter. Id 0 stops there, with nothing bound and
// nothing written.
void PolyLimiter::SetInstrument(std::uint32_t instrumentId)
{
    mCurrentInstrument = instrumentId;
    mPolyParam.reset();
    mUnisonParam.reset();
    mUnisonOnParam.reset();
    UnlistenAll();
    if (instrumentId == 0)
        return;
    const auto found = mTable.find(instrumentId);
    // An instrument the table does not list has no limit of its own.
    mMaxVoices = 0;
    if (found != mTable.end())
    {
        const InstrumentVoiceLimits& limits = found->second;
        BindParam(limits.mPolyParamName, mPolyParam, mPolyValues);
        BindParam(limits.mUnisonParamName, mUnisonParam, mUnisonValues);
        // The switch is read as on or off by a 0.5 threshold, so unlike the other two it needs no
        // item numbers and skips BindParam.
        if (!limits.mUnisonOnParamName.empty())
            if (const auto index =
                    mController->GetDescriptorProxy().GetParamIdByName(mSlot, limits.mUnisonOnParamName))
            {
                mUnisonOnParam = mSlot * 1000000u + *index;
                Listen(*mUnisonOnParam);
            }
        mMaxVoices = limits.mMaxVoices;
        if (mPolyParam)
        {
            // A value outside 0 to 1 makes the comparison in UpdatePolyphony fail, so the new
            // instrument's first result is written even if it equals the old one.
            mLimitedValue = -1.0f;
            UpdatePolyphony();
            return;
        }
    }
    // Reached when no polyphony parameter was bound, including for an instrument missing from the
    // table, which sends 0.
    std::int32_t reserved = -1;
    if (mController->GetReservedInternalParamId(kPolyLimiterReservedIndex, &reserved, mSlot))
    {
        // The factor is 1 / 512, so 16 voices are sent as 0.03125.
        ParamValue value(static_cast<float>(mMaxVoices) * 0.001953125f);
        mController->SetParamValue(static_cast<std::uint32_t>(mOwnOrigin),
                                   static_cast<std::uint32_t>(reserved), value);
    }
}

void PolyLimiter::ParamChanged(std::uint32_t, const ParamValue&, std::int32_t origin)
{
    // UpdatePolyphony writes a parameter this object listens to; skipping the own origin keeps
    // that write from starting another update.
    if (origin == mOwnOrigin)
        return;
    UpdatePolyphony();
}

// Works from the parameters' current values rather than from the change that triggered it, so the
// same code serves a new instrument and a change to any bound parameter.
void PolyLimiter::UpdatePolyphony()
{
    if (!mPolyParam || mPolyValues.empty())
        return;
    std::int32_t unison = 1;
    // Without a switch parameter, unison counts as on.
    const bool unisonOn = !mUnisonOnParam || ReadValue(*mUnisonOnParam) >= 0.5f;
    if (unisonOn && mUnisonParam && !mUnisonValues.empty())
    {
        const int k = ActionUtils::ItemIndexOf(ReadValue(*mUnisonParam), mUnisonValues.size());
        // A factor of 0 or below counts as 1: it would divide by nothing.
        unison = std::max(1, mUnisonValues[static_cast<std::size_t>(k)]);
    }
    const float p = ReadValue(*mPolyParam);
    const std::size_t n = mPolyValues.size();
    const int i = ActionUtils::ItemIndexOf(p, n);
    // Integer division rounds down, so the product stays within the maximum: 16 voices at unison 3
    // allow 5, and 5 x 3 = 15.
    const std::int32_t q = mMaxVoices / unison;
    float h = p;
    // Searches from the last item down and takes the first that fits, which is the highest when
    // the items ascend. With items 1, 2, 4, 8 and a quota of 5, a chosen 8 falls back to index 2,
    // so h = 2 / 3. If nothing fits, h stays 0, the first item.
    if (mMaxVoices > 0 && mPolyValues[static_cast<std::size_t>(i)] > q)
    {
        h = 0.0f;
        if (n > 1)
            for (std::size_t k = n; k-- > 0;)
                if (mPolyValues[k] <= q)
                {
                    h = static_cast<float>(k) / static_cast<float>(n - 1);
                    break;
                }
    }
    if (h == mLimitedValue)
        return;
    // Stored before the write, so code that asks for GetLimitedValue while the write is under way
    // gets the new value.
    mLimitedValue = h;
    // The parameter keeps the musician's choice: writing it again sends it
    // out, and on its way to the engine the limited value takes its place,
    // so lifting the limit later gives the chosen polyphony back.
    ParamValue value(p);
    mController->SetParamValue(static_cast<std::uint32_t>(mOwnOrigin), *mPolyParam, value);
}

} // namespace Velkaro::WrapperLib
