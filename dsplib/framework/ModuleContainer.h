#pragma once

#include "basictools/Exception.h"
#include "dsplib/framework/Module.h"
#include "dsplib/framework/ModuleParameter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velkaro::dsp
{

namespace detail
{

// Storage of one container member, indexed by position so the same module
// class may appear more than once.
template <std::size_t I, class M> struct ContainerMemberSlot
{
    M mModule;

    ContainerMemberSlot() : mModule() {}

    template <class Tuple>
    ContainerMemberSlot(std::in_place_t, Tuple&& args)
        : ContainerMemberSlot(std::forward<Tuple>(args),
                              std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<Tuple>>>{})
    {
    }

private:
    template <class Tuple, std::size_t... J>
    ContainerMemberSlot(Tuple&& args, std::index_sequence<J...>)
        : mModule(std::get<J>(std::forward<Tuple>(args))...)
    {
    }
};

template <class Sequence, class... Members> struct ContainerMembers;

template <std::size_t... I, class... Members>
struct ContainerMembers<std::index_sequence<I...>, Members...> : ContainerMemberSlot<I, Members>...
{
    ContainerMembers() = default;

    template <class... Args>
    explicit ContainerMembers(std::in_place_t, Args&&... args)
        : ContainerMemberSlot<I, Members>(std::in_place, std::forward<Args>(args))...
    {
    }
};

} // namespace detail

// A fixed, ordered set of member modules behind one flat parameter index:
// member 1's parameters first, then member 2's, ..., then the container's own
// parameters. An own parameter may fan out to linked flat indices, which
// follow it in normalised terms. The container passes sample rate, reset and
// termination to its members in template order; processing the members is
// left to the subclass's ProcessImpl.
//
// Every member class declares `static constexpr uint32_t kParameterCount`;
// a container subclass used as a member declares its own
// (kMemberParameterCount + its own count). The constructor checks the
// members' counts against their declarations.
//
// Threading and allocation as for every Module: audio thread only; the own
// tables and links are built in constructors only.
template <class... Members> class ModuleContainer : public Module
{
public:
    static constexpr std::size_t kNumMembers = sizeof...(Members);

    // Flat index of each member's first parameter; the last entry is the
    // first own index.
    static constexpr std::array<uint32_t, kNumMembers + 1> kMemberOffsets = []
    {
        std::array<uint32_t, kNumMembers + 1> offsets{};
        const uint32_t counts[] = {kModuleParameterCount<Members>..., 0u};
        for (std::size_t i = 0; i < kNumMembers; ++i)
            offsets[i + 1] = offsets[i] + counts[i];
        return offsets;
    }();
    static constexpr uint32_t kMemberParameterCount = kMemberOffsets[kNumMembers];

    template <std::size_t I> using MemberType = std::tuple_element_t<I, std::tuple<Members...>>;

    // Members default-constructed.
    ModuleContainer(std::string name, uint32_t maxInputs, uint32_t maxOutputs,
                    const std::vector<std::string>& ownNames)
        : Module(std::move(name), maxInputs, maxOutputs)
    {
        BuildOwnTables(ownNames);
        CheckMemberCounts();
    }

    // Members constructed from one argument tuple each, in template order:
    // ModuleContainer(name, in, out, names, std::forward_as_tuple("LFO"), std::tuple<>{}).
    template <class... MemberArgs>
    requires(sizeof...(MemberArgs) == kNumMembers && kNumMembers > 0)
        ModuleContainer(std::string name, uint32_t maxInputs, uint32_t maxOutputs,
                        const std::vector<std::string>& ownNames, MemberArgs&&... memberArgs)
        : Module(std::move(name), maxInputs, maxOutputs),
          mMembers(std::in_place, std::forward<MemberArgs>(memberArgs)...)
    {
        BuildOwnTables(ownNames);
        CheckMemberCounts();
    }

    ~ModuleContainer() override = default;

    template <std::size_t I> MemberType<I>& GetMember() noexcept
    {
        return static_cast<detail::ContainerMemberSlot<I, MemberType<I>>&>(mMembers).mModule;
    }
    template <std::size_t I> const MemberType<I>& GetMember() const noexcept
    {
        return static_cast<const detail::ContainerMemberSlot<I, MemberType<I>>&>(mMembers).mModule;
    }

    // Members first (each by its own rule: accepted only up to its maximum,
    // then reset fully), then the container itself.
    void SetSampleRate(float rate) override
    {
        ForEachMember([rate](auto& member) { member.SetSampleRate(rate); });
        if (rate <= GetMaxSampleRate())
        {
            SetSampleRateImpl(rate);
            Reset(true);
        }
    }

    void Terminate() override
    {
        ForEachMember([](auto& member) { member.Terminate(); });
        TerminateImpl();
    }

    void Reset(bool full) noexcept override
    {
        ForEachMember([full](auto& member) { member.Reset(full); });
        ResetImpl(full);
        SetFirstBlock(true);
        if (full)
        {
            for (auto& flag : mOwnChanged)
                flag = 1;
            mAnyOwnChanged = !mOwnChanged.empty();
        }
    }

    // A member index goes to the member; an own index sets the record and
    // then each linked index in list order. An index nobody owns is ignored
    // and reported as false, so a caller can tell a lost value from a set one.
    bool SetParameter(uint32_t index, float normalized) noexcept override
    {
        bool result = false;
        if (VisitMember(index, [&](auto& member, uint32_t local)
                        { result = member.SetParameter(local, normalized); }))
            return result;
        const uint32_t own = index - kMemberParameterCount;
        if (index < kMemberParameterCount || own >= mOwnParameters.size())
            return false;
        if (mOwnParameters[own].UpdateNormalizedValue(normalized))
            FlagOwnChange(own);
        for (const uint32_t linked : mLinkedIndices[own])
            SetParameter(linked, normalized);
        return true;
    }

    // As SetParameter with a plain value; the linked indices receive the own
    // record's resulting normalised value.
    bool SetParameterPlain(uint32_t index, float plain) noexcept override
    {
        bool result = false;
        if (VisitMember(index, [&](auto& member, uint32_t local)
                        { result = member.SetParameterPlain(local, plain); }))
            return result;
        const uint32_t own = index - kMemberParameterCount;
        if (index < kMemberParameterCount || own >= mOwnParameters.size())
            return false;
        ModuleParameter& record = mOwnParameters[own];
        if (record.UpdatePlainValue(plain))
            FlagOwnChange(own);
        const float normalized = record.GetNormalizedValue();
        for (const uint32_t linked : mLinkedIndices[own])
            SetParameter(linked, normalized);
        return true;
    }

    // A member's or own record's normalised value (brought up to date when
    // stale); 0 for an index nobody owns.
    float GetParameter(uint32_t index) noexcept override
    {
        float value = 0.0f;
        if (VisitMember(index, [&](auto& member, uint32_t local) { value = member.GetParameter(local); }))
            return value;
        const uint32_t own = index - kMemberParameterCount;
        if (index >= kMemberParameterCount && own < mOwnParameters.size())
            value = mOwnParameters[own].GetNormalizedValue();
        return value;
    }

    // Container name and "_" (nothing when the name is empty), then the
    // member's full name or the own record's name; the bare prefix for an
    // index nobody owns.
    std::string GetParameterName(uint32_t index) const override
    {
        std::string name = GetName().empty() ? std::string() : GetName() + "_";
        std::string memberName;
        if (GetMemberParameterName(index, memberName))
            return name + memberName;
        const uint32_t own = index - kMemberParameterCount;
        if (index >= kMemberParameterCount && own < mOwnParameters.size())
            name += mOwnParameters[own].GetName();
        return name;
    }

    // A member's index: its member's full name for it, assigned to name, and
    // true. Any other index (an own record's, or none) leaves name as it is.
    bool GetMemberParameterName(uint32_t index, std::string& name) const
    {
        return VisitMember(index, [&](const auto& member, uint32_t local)
                           { name = member.GetParameterName(local); });
    }

    uint32_t GetParameterCount() const noexcept override
    {
        return kMemberParameterCount + static_cast<uint32_t>(mOwnParameters.size());
    }

    const ModuleParameter* FindParameterRecord(uint32_t index) const noexcept override
    {
        const ModuleParameter* record = nullptr;
        if (VisitMember(index, [&](const auto& member, uint32_t local)
                        { record = member.FindParameterRecord(local); }))
            return record;
        const uint32_t own = index - kMemberParameterCount;
        return index >= kMemberParameterCount && own < mOwnParameters.size() ? &mOwnParameters[own] : nullptr;
    }

    // Prepare (false: the block is skipped and the own flags stay), the
    // channel check, ProcessImpl, then the own change flags are cleared (the
    // members clear theirs in their own Process).
    bool Process(ProcessBlock& block) noexcept override
    {
        if (!Prepare(block))
            return false;
        bool result = false;
        if (AcceptsChannels(block))
        {
            result = ProcessImpl(block);
            SetFirstBlock(false);
        }
        ClearOwnChanges();
        return result;
    }

    // Re-shape a member's or own record (marked changed); for an own record
    // the same is repeated on every linked index. False for an index nobody
    // owns or a member that has no such set-up.
    bool SetParameterDiscrete(uint32_t index, uint32_t count, float start, float step)
    {
        bool result = false;
        if (VisitMember(index,
                        [&](auto& member, uint32_t local)
                        {
                            if constexpr (requires {
                                              member.SetParameterDiscrete(local, count, start, step);
                                          })
                            {
                                member.SetParameterDiscrete(local, count, start, step);
                                result = true;
                            }
                        }))
            return result;
        const uint32_t own = index - kMemberParameterCount;
        if (index < kMemberParameterCount || own >= mOwnParameters.size())
            return false;
        mOwnParameters[own].SetDiscrete(count, start, step);
        FlagOwnChange(own);
        for (const uint32_t linked : mLinkedIndices[own])
            SetParameterDiscrete(linked, count, start, step);
        return true;
    }
    bool SetStepped(uint32_t index, uint32_t count, float start, float step)
    {
        return SetParameterDiscrete(index, count, start, step);
    }

    // Throws the mapping's CException for an unknown kind.
    bool SetParameterMapping(uint32_t index, uint32_t kind, bool inverted, float min, float max,
                             float shapeA = 1.0f, float shapeB = 0.5f)
    {
        bool result = false;
        if (VisitMember(index,
                        [&](auto& member, uint32_t local)
                        {
                            if constexpr (requires {
                                              member.SetParameterMapping(local, kind, inverted, min, max,
                                                                         shapeA, shapeB);
                                          })
                            {
                                member.SetParameterMapping(local, kind, inverted, min, max, shapeA, shapeB);
                                result = true;
                            }
                        }))
            return result;
        const uint32_t own = index - kMemberParameterCount;
        if (index < kMemberParameterCount || own >= mOwnParameters.size())
            return false;
        mOwnParameters[own].SetMapping(kind, inverted, min, max, shapeA, shapeB);
        FlagOwnChange(own);
        for (const uint32_t linked : mLinkedIndices[own])
            SetParameterMapping(linked, kind, inverted, min, max, shapeA, shapeB);
        return true;
    }

    // Own parameters. Set-up calls belong in constructors (they allocate).
    uint32_t AddOwnParameter(ModuleParameter record)
    {
        mOwnParameters.push_back(std::move(record));
        mLinkedIndices.emplace_back();
        mOwnChanged.push_back(0);
        return static_cast<uint32_t>(mOwnParameters.size() - 1);
    }

    // Makes flat index `linked` follow own parameter `own`. Throws
    // CException for an own index or flat index that does not exist, and for
    // a link that would close a cycle (which would recurse without end).
    void AddLinkedIndex(uint32_t own, uint32_t linked)
    {
        if (own >= mOwnParameters.size() || linked >= GetParameterCount())
            ThrowCException("Linked parameter index out of range.");
        if (linked >= kMemberParameterCount && Reaches(linked - kMemberParameterCount, own))
            ThrowCException("Linked parameter would form a cycle.");
        mLinkedIndices[own].push_back(linked);
    }

    void SetLinkedIndices(uint32_t own, const std::vector<uint32_t>& linked)
    {
        if (own >= mOwnParameters.size())
            ThrowCException("Linked parameter index out of range.");
        mLinkedIndices[own].clear();
        for (const uint32_t index : linked)
            AddLinkedIndex(own, index);
    }

    const std::vector<uint32_t>& GetLinkedIndices(uint32_t own) const noexcept { return mLinkedIndices[own]; }
    uint32_t GetOwnParameterCount() const noexcept { return static_cast<uint32_t>(mOwnParameters.size()); }
    ModuleParameter& GetOwnParameterRecord(uint32_t own) noexcept { return mOwnParameters[own]; }
    const ModuleParameter& GetOwnParameterRecord(uint32_t own) const noexcept { return mOwnParameters[own]; }
    bool IsOwnParameterChanged(uint32_t own) const noexcept
    {
        return own < mOwnChanged.size() && mOwnChanged[own] != 0;
    }
    // One test, not a pass over the flags: an idle block asks it more than once.
    bool IsAnyOwnParameterChanged() const noexcept { return mAnyOwnChanged; }

protected:
    // The container's own release hook, run after every member's Terminate.
    virtual void TerminateImpl() {}
    // Reads the changed own parameters before a block; false skips it.
    virtual bool Prepare(ProcessBlock& block) noexcept = 0;

    void MarkOwnParameterChanged(uint32_t own) noexcept
    {
        if (own < mOwnChanged.size())
            FlagOwnChange(own);
    }

    // Calls f(member) for every member in template order.
    template <class F> void ForEachMember(F&& f)
    {
        ForEachMemberImpl(f, std::make_index_sequence<kNumMembers>{});
    }

    // Calls f(member, local index) for the member owning the flat index;
    // false when the index lies beyond the members.
    template <class F> bool VisitMember(uint32_t index, F&& f)
    {
        return VisitMemberImpl(*this, index, f, std::make_index_sequence<kNumMembers>{});
    }
    template <class F> bool VisitMember(uint32_t index, F&& f) const
    {
        return VisitMemberImpl(*this, index, f, std::make_index_sequence<kNumMembers>{});
    }

protected:
    // A block that changed nothing leaves the flags as they are. Process
    // clears them; a container whose block ends after Process clears the
    // flags of its last steps' sets again.
    void ClearOwnChanges() noexcept
    {
        if (!mAnyOwnChanged)
            return;
        for (auto& flag : mOwnChanged)
            flag = 0;
        mAnyOwnChanged = false;
    }

private:
    void FlagOwnChange(uint32_t own) noexcept
    {
        mOwnChanged[own] = 1;
        mAnyOwnChanged = true;
    }

    void BuildOwnTables(const std::vector<std::string>& ownNames)
    {
        mOwnParameters.reserve(ownNames.size());
        for (const std::string& ownName : ownNames)
            mOwnParameters.emplace_back(ownName);
        mLinkedIndices.resize(ownNames.size());
        mOwnChanged.assign(ownNames.size(), 0);
    }

    void CheckMemberCounts() const { CheckMemberCountsImpl(std::make_index_sequence<kNumMembers>{}); }
    template <std::size_t... I> void CheckMemberCountsImpl(std::index_sequence<I...>) const
    {
        const bool consistent =
            ((GetMember<I>().GetParameterCount() == kModuleParameterCount<MemberType<I>>)&&... && true);
        if (!consistent)
            ThrowCException("Container member parameter count differs from its declared count.");
    }

    template <class F, std::size_t... I> void ForEachMemberImpl(F& f, std::index_sequence<I...>)
    {
        (f(GetMember<I>()), ...);
    }

    template <class Self, class F, std::size_t... I>
    static bool VisitMemberImpl(Self& self, uint32_t index, F& f, std::index_sequence<I...>)
    {
        return ((index >= kMemberOffsets[I] && index < kMemberOffsets[I + 1]
                     ? (f(self.template GetMember<I>(), index - kMemberOffsets[I]), true)
                     : false) ||
                ... || false);
    }

    // Whether own parameter `from` reaches own parameter `target` through
    // links (itself included).
    bool Reaches(uint32_t from, uint32_t target) const
    {
        if (from == target)
            return true;
        for (const uint32_t linked : mLinkedIndices[from])
            if (linked >= kMemberParameterCount && Reaches(linked - kMemberParameterCount, target))
                return true;
        return false;
    }

    detail::ContainerMembers<std::index_sequence_for<Members...>, Members...> mMembers;
    std::vector<ModuleParameter> mOwnParameters;
    std::vector<std::vector<uint32_t>> mLinkedIndices;
    std::vector<uint8_t> mOwnChanged;
    // Whether any of mOwnChanged is set.
    bool mAnyOwnChanged = false;
};

} // namespace Velkaro::dsp
