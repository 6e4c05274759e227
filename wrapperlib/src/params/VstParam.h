#pragma once

#include "wrapperlib/src/params/BaseParameter.h"

#include "basictools/math/mapping/ParamMapping.h"

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Velkaro::WrapperLib
{

// A host-visible parameter: what the host reads of it (title, units, step
// count, flags, default, text conversions) and the plug-in's parameter object
// in one.
//
// The host's ParameterInfo is made when asked for, from the description the
// parameter shares with the same parameter of the process's other instances:
// an instrument has some fifteen thousand of these per instance, and three
// fixed 128-unit titles each would be most of the object. The unit text the
// host sees is one string per process for every parameter with that unit
// (made once, never changed or freed).
//
// The normalised value the host reads is published atomically as well, so
// getParamNormalized on a host thread never reads a value half-written by the
// message thread. It is always inside 0..1.
class VstParam final : public Steinberg::FObject, public BaseParameter
{
public:
    VstParam(std::uint32_t id, bool isList, const std::string& displayName, const std::string& units,
             std::int32_t vstFlags, float defaultValue, const std::vector<std::string>& items,
             Steinberg::Vst::UnitID unitId, const MappingTools::ParamMapping& mapping);
    // A parameter as described (one of an instrument's shared table).
    VstParam(std::uint32_t id, ParameterDescriptionHold description);

    // BaseParameter
    const ParamValue& GetValue() override;
    void SetValue(const ParamValue& value, std::int32_t source) override;
    void SetName(const std::string& name) override;
    void SetDefaultValue(float value) override;

    // The host's view of the parameter.
    Steinberg::Vst::ParameterInfo GetInfo() const;
    std::int32_t GetFlags() const noexcept { return GetDescription().mVstFlags; }
    Steinberg::Vst::UnitID GetUnitId() const noexcept { return GetDescription().mUnitId; }
    std::int32_t GetStepCount() const noexcept;
    // The parameter chooses one of names (a host's program list) rather than
    // one of its own items: the host sees one step a name, value k / (n - 1)
    // reads and types as names[k], and a value between two steps as the
    // nearer one. Fewer than two names keep its own items. Message thread,
    // before the host reads the parameter.
    void ChooseAmong(const std::vector<std::string>& names);
    // The unit as the host shows it ("s" for a two-unit time display).
    const std::u16string& GetHostUnits() const noexcept { return *GetDescription().mHostUnits; }
    // The default the host restores on a reset, inside 0..1; it follows
    // SetDefaultValue.
    double GetHostDefault() const noexcept
    {
        const Changes* changes = FindChanges();
        return changes != nullptr && changes->mHostDefault ? *changes->mHostDefault
                                                           : ClampNormalized(GetDefaultValue());
    }
    void SetHostDefault(double value);

    // The stored normalised value (message thread).
    Steinberg::Vst::ParamValue getNormalized() const noexcept { return mNormalized; }
    // Stores a value clamped to 0..1; true when it changed.
    bool setNormalized(Steinberg::Vst::ParamValue value);
    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const;
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const;

    void SetMapping(const MappingTools::ParamMapping& mapping);
    const MappingTools::ParamMapping& GetMapping() const noexcept
    {
        const Changes* changes = FindChanges();
        return changes != nullptr && changes->mMapping ? *changes->mMapping : GetDescription().mMapping;
    }
    // The value last stored, readable from any thread.
    double GetPublishedNormalized() const noexcept { return mPublished.load(std::memory_order_acquire); }
    // Any thread: publishes a host value ahead of the message thread's
    // setNormalized.
    void PublishHostValue(double value) noexcept
    {
        mPublished.store(ClampNormalized(value), std::memory_order_release);
    }
    // Any thread: publishes a host value that waits for the message thread
    // to apply it (a QueuedApply). Until it is applied, nothing else the
    // message thread stores is published over it: the host reads what it
    // set, and the apply's store is what it then reads.
    void PublishQueuedHostValue(double value) noexcept
    {
        mPublished.store(ClampNormalized(value), std::memory_order_release);
        mWaitingPublishes.fetch_add(1, std::memory_order_acq_rel);
    }
    // Message thread: the queued host values were dropped unapplied; the
    // parameter reads what it holds again.
    void ForgetQueuedHostValues() noexcept;

    // Message thread, while it lives: the parameter applies a host value
    // published with PublishQueuedHostValue, the newest one as the apply
    // starts. What the apply stores is published (over that value, then
    // over its own last) unless the host has published a newer value since:
    // that one stays what the host reads, and waits for its own apply.
    // A scope: applies end on the thread they began on, the innermost
    // first; those under way on a thread (of any parameter) are a list of
    // that thread's, so a parameter keeps nothing of them.
    class QueuedApply
    {
    public:
        explicit QueuedApply(VstParam& param) noexcept;
        ~QueuedApply();
        QueuedApply(const QueuedApply&) = delete;
        QueuedApply& operator=(const QueuedApply&) = delete;

    private:
        friend class VstParam;

        // The applies of this thread's list that are the parameter's take
        // `count` host values off their cover: no longer waiting, they were
        // applied or forgotten.
        static void Uncover(const VstParam& param, std::uint32_t count) noexcept;

        VstParam& mParam;
        // The host values waiting as the apply began, less those applied or
        // forgotten since: a store is published while exactly these wait (no
        // host value came since it began), and they are applied as it ends.
        // Read as signed, below 1 when it has nothing left to apply.
        mutable std::uint32_t mCovers;
        const QueuedApply* mOuter;
    };

    // Values outside 0..1 and NaN never reach the host: NaN becomes 0.
    static double ClampNormalized(double value) noexcept;
    // A value kept in one unit and shown in another: a mix kept as a
    // fraction and shown in "%", a fine tune kept in semitones and shown in
    // "ct". The factor from the kept value to the shown one, 1 for the rest.
    static double DisplayScaleOf(const std::string& units,
                                 const MappingTools::ParamMapping& mapping) noexcept;
    // A unit as a musician reads it after a value, in the host and the
    // editor alike: an angle as "\u00b0", a two-unit time by its first unit;
    // empty for a pan, whose text names its side.
    static std::string ShownUnitText(const std::string& units);
    // The text of a plain value of such a unit, as the host shows it (a pan
    // as its side, "L 50", "C", "R 100"); empty for the other units.
    static std::string ScaledValueText(double plain, const std::string& units,
                                       const MappingTools::ParamMapping& mapping);

    OBJ_METHODS(VstParam, Steinberg::FObject)

private:
    void Publish(double value) noexcept;
    // The names the host reads and types: those chosen among, else the items.
    const std::vector<std::string>& HostItems() const noexcept;
    const std::vector<std::string>* Choices() const noexcept
    {
        const Changes* changes = FindChanges();
        return changes != nullptr ? changes->mChoices : nullptr;
    }

    // Packed: the count into the room the base leaves, then the values.
    // How many host values were published to wait for an apply and are
    // neither applied nor forgotten yet: while any waits, a store is not
    // published over it (an apply's store excepted, QueuedApply).
    std::atomic<std::uint32_t> mWaitingPublishes{0};
    std::atomic<double> mPublished{0.0};
    double mNormalized{0.0};
};

} // namespace Velkaro::WrapperLib
