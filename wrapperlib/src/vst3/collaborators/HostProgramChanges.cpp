// The host's program list and the program changes it sends.
#include "wrapperlib/src/vst3/collaborators/HostProgramChanges.h"

#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace Velkaro::WrapperLib
{

using namespace Steinberg;

const std::vector<FactoryProgram>& HostProgramChanges::ListPrograms(const std::string& folder)
{
    mPrograms = ListFactoryPrograms(folder);
    return mPrograms;
}

std::optional<double> HostProgramChanges::InitProgramValue() const
{
    const auto init = std::find_if(mPrograms.begin(), mPrograms.end(),
                                   [](const FactoryProgram& program) { return program.mName == "Init"; });
    if (init == mPrograms.end() || mPrograms.size() < 2)
        return std::nullopt;
    return static_cast<double>(init - mPrograms.begin()) / static_cast<double>(mPrograms.size() - 1);
}

std::int32_t HostProgramChanges::FirstProgramChangeParam() const
{
    if (!mDescriptors.IsSlotMapped(0))
        return -1;
    std::int32_t first = mReserved.mVstIds[ReservedParamNames::kVstProgramChange0];
    // The contents loader names the channels' parameters "VST_ProgramChange"
    // + channel: the first one stands for the reserved entry when that name
    // is not there.
    std::uint32_t named = 0;
    if (first == -1 && mDescriptors.FindFullParamIdByName(0, "VST_ProgramChange0", named))
        first = static_cast<std::int32_t>(named);
    return first;
}

void HostProgramChanges::PublishProgramValue(double value)
{
    const std::int32_t first = FirstProgramChangeParam();
    std::int32_t channel = -1;
    for (auto tag = static_cast<std::uint32_t>(first); first >= 0 && IsProgramChangeParam(tag, channel);
         ++tag)
        if (VstParam* param = FindHostParam(tag))
            param->PublishHostValue(value);
}

bool HostProgramChanges::IsProgramChangeParam(std::uint32_t tag, std::int32_t& channel) const
{
    if (ParameterIds::IsInternal(tag) || !mDescriptors.IsSlotMapped(0) ||
        tag >= mDescriptors.GetVstParamCount(0))
        return false;
    const std::int32_t first = FirstProgramChangeParam();
    if (first == -1 || tag < static_cast<std::uint32_t>(first))
        return false;
    if ((mDescriptors.GetDescriptor(tag).mVstFlags & ParamDescriptor::kVstIsProgramChange) == 0)
        return false;
    channel = static_cast<std::int32_t>(tag) - first;
    return true;
}

bool HostProgramChanges::TakeProgramValue(std::uint32_t tag, double value)
{
    VstParam* program = FindHostParam(tag);
    if (program == nullptr)
        return true;
    const std::size_t count = mPrograms.size();
    const bool same =
        ProgramNumberOfValue(program->GetPublishedNormalized(), count) == ProgramNumberOfValue(value, count);
    // Every channel's parameter reads as the program chosen on any of them:
    // a host writing back all of them after a change on one loads nothing.
    PublishProgramValue(value);
    if (same && !mBankSelected.exchange(false, std::memory_order_acq_rel))
        return false;
    SetBankSelected(false);
    return true;
}

void HostProgramChanges::RefreshAudioTags()
{
    const std::int32_t first = FirstProgramChangeParam();
    std::uint32_t count = 0;
    std::int32_t channel = -1;
    while (first >= 0 && IsProgramChangeParam(static_cast<std::uint32_t>(first) + count, channel))
        ++count;
    mAudioTagCount.store(0, std::memory_order_release);
    mAudioFirstTag.store(count > 0 ? first : -1, std::memory_order_release);
    mAudioTagCount.store(count, std::memory_order_release);
    const KeptValues* kept = mKept.load(std::memory_order_acquire);
    if (kept == nullptr || kept->mCount < mHostParams.size())
    {
        auto table = std::make_unique<KeptValues>();
        table->mCount = mHostParams.size();
        table->mEntries = ZeroedArray<std::uint64_t>(table->mCount);
        mKept.store(table.get(), std::memory_order_release);
        mKeptTables.push_back(std::move(table));
    }
}

std::uint64_t HostProgramChanges::RequestFromAudio(std::uint32_t tag, float value, std::uint64_t stamp,
                                                   bool applied) noexcept
{
    std::uint64_t none = kNoStamp;
    mRequestStamp.compare_exchange_strong(none, stamp, std::memory_order_acq_rel);
    // The audio thread alone makes requests: this one's number is known
    // before it is made.
    const std::uint64_t number = mRequested.load(std::memory_order_acquire) + 1;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    mLatestApplied.store(applied, std::memory_order_release);
    mLatestNumber.store(number, std::memory_order_release);
    mAudioLatest.store((static_cast<std::uint64_t>(tag) << 32) | bits, std::memory_order_release);
    if (!mAudioRequests.push(AudioRequest{tag, value, applied, number}))
        mAudioOverflow.store(true, std::memory_order_release);
    return mRequested.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void HostProgramChanges::PublishAudioChoice(std::int32_t channelFilter)
{
    bool factoryList = mPresets != nullptr && mPresets->HasPresetBrowserController() && mPrograms.size() >= 2;
    if (factoryList)
    {
        JuceVelkaroLib::PresetBrowserController& browser = mPresets->GetPresetBrowserController();
        if (browser.HasPlaylistController() && browser.ReadPlaylistsNow(std::chrono::milliseconds(0)))
        {
            const JuceVelkaroLib::PlaylistController& playlists = browser.GetPlaylistController();
            const std::int32_t current = playlists.GetCurrentPlaylistIndex();
            factoryList =
                !(current >= 0 && static_cast<std::size_t>(current) < playlists.GetPlaylists().size() &&
                  !playlists.GetPlaylists()[static_cast<std::size_t>(current)].mEntries.empty());
        }
    }
    mAudioChannelFilter.store(channelFilter, std::memory_order_release);
    mFactoryListChooses.store(factoryList, std::memory_order_release);
}

const EngineProgram* HostProgramChanges::PreparedOnceLoaded(std::uint32_t tag, float value) const noexcept
{
    if (!mFactoryListChooses.load(std::memory_order_acquire) ||
        mBankChoosesPlaylist.load(std::memory_order_acquire))
        return nullptr;
    const std::int64_t first = mAudioFirstTag.load(std::memory_order_acquire);
    const std::int32_t filter = mAudioChannelFilter.load(std::memory_order_acquire);
    if (first < 0 || !IsAudioProgramTag(tag) || filter < 0 ||
        (filter != 0 && filter != static_cast<std::int64_t>(tag) - first + 1))
        return nullptr;
    if (!ChangesProgram(tag, value))
        return nullptr;
    return mPrepared.Find(ProgramNumberOfValue(value, mPrograms.size()));
}

bool HostProgramChanges::TakeOverRoad() noexcept
{
    // Each side announces itself before it looks at the other (both in one
    // total order): of a road load and a program handed over at once, at
    // least one sees the other, and never does neither give way.
    mTakenOver.store(mRequested.load(std::memory_order_acquire) + 1, std::memory_order_seq_cst);
    return mRoadLoad.load(std::memory_order_seq_cst) <= ServedCount();
}

bool HostProgramChanges::ClaimRoadLoad(std::uint64_t number) noexcept
{
    mRoadLoad.store(number, std::memory_order_seq_cst);
    return mTakenOver.load(std::memory_order_seq_cst) <= number;
}

bool HostProgramChanges::ChangesProgram(std::uint32_t tag, float value) const noexcept
{
    const VstParam* program = FindHostParam(tag);
    if (program == nullptr || mBankSelected.load(std::memory_order_acquire))
        return true;
    const std::size_t count = mPrograms.size();
    const std::int32_t asked = ProgramNumberOfValue(value, count);
    // In a run of changes the parameter may still read one the message
    // thread has not followed past: what the blocks handed over plays.
    if (const std::int32_t playing = mHandedOver.load(std::memory_order_acquire); playing >= 0)
        return playing != asked;
    // The controller side chose it, and the parameter reads it, but no
    // block has handed it over yet.
    if (IsToldChoice(value))
        return true;
    return ProgramNumberOfValue(program->GetPublishedNormalized(), count) != asked;
}

void HostProgramChanges::NoteProgramHandedOver(float value) noexcept
{
    mHandedOver.store(ProgramNumberOfValue(value, mPrograms.size()), std::memory_order_release);
}

bool HostProgramChanges::PlaysHandedOver(std::uint32_t tag, float value) const noexcept
{
    if (!IsAudioProgramTag(tag) || mBankSelected.load(std::memory_order_acquire))
        return false;
    const std::int32_t playing = mHandedOver.load(std::memory_order_acquire);
    return playing >= 0 && playing == ProgramNumberOfValue(value, mPrograms.size());
}

void HostProgramChanges::MarkServed(std::uint64_t upTo) noexcept
{
    // A request made after the told choice has been acted on: its load
    // came (or a later program replaced it).
    if (ToldChoiceWaits() && upTo > mToldAfter.load(std::memory_order_relaxed))
        ForgetToldChoice();
    std::uint64_t served = mServed.load(std::memory_order_acquire);
    while (served < upTo && !mServed.compare_exchange_weak(served, upTo, std::memory_order_acq_rel))
    {
    }
}

bool HostProgramChanges::IsToldChoice(float value) const noexcept
{
    const float told = mToldChoice.load(std::memory_order_acquire);
    return told >= 0.0f &&
           ProgramNumberOfValue(told, mPrograms.size()) == ProgramNumberOfValue(value, mPrograms.size());
}

void HostProgramChanges::ExpectEcho(double value)
{
    constexpr std::size_t kMostEchoes = 256;
    if (mEchoes.size() >= kMostEchoes)
        mEchoes.pop_front();
    mEchoes.emplace_back(ProgramNumberOfValue(value, mPrograms.size()), std::chrono::steady_clock::now());
}

bool HostProgramChanges::TakeEcho(double value)
{
    const auto now = std::chrono::steady_clock::now();
    while (!mEchoes.empty() && now - mEchoes.front().second > kEchoWindow)
        mEchoes.pop_front();
    const std::int32_t program = ProgramNumberOfValue(value, mPrograms.size());
    const auto found = std::find_if(mEchoes.begin(), mEchoes.end(),
                                    [program](const auto& echo) { return echo.first == program; });
    if (found == mEchoes.end())
        return false;
    mEchoes.erase(mEchoes.begin(), std::next(found));
    return true;
}

void HostProgramChanges::ShowProgramOfRestoredPreset(const JuceVelkaroLib::PresetDataId& id)
{
    ForgetProgramHandedOver();
    if (mPrograms.size() < 2)
        return;
    const auto found = std::find_if(mPrograms.begin(), mPrograms.end(),
                                    [&](const FactoryProgram& program)
                                    { return program.mName == id.mName && program.mPack == id.mPackName; });
    if (found == mPrograms.end())
        return;
    PublishProgramValue(static_cast<double>(found - mPrograms.begin()) /
                        static_cast<double>(mPrograms.size() - 1));
}

tresult HostProgramChanges::SelectProgram(float value, bool engineHoldsIt)
{
    if (mPresets == nullptr)
        return kResultOk;
    try
    {
        mPresets->IncrementUsageStatistic("Preset", "CC Program Change");
        if (!mPresets->HasPresetBrowserController())
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        // Hosts send program p of the program list they were shown as
        // p / (count - 1).
        const std::int32_t program = ProgramNumberOfValue(value, mPrograms.size());
        // The program counts the presets of the current playlist (the bank
        // a bank select chose) when it has entries.
        JuceVelkaroLib::PresetBrowserController& browser = mPresets->GetPresetBrowserController();
        // Soon after the instance starts, the playlists are read only once
        // the preset index is built: the program waits for them.
        if (browser.HasPlaylistController() && !browser.ReadPlaylistsNow(kPlaylistsWait))
            GetLogger().Log("preset", CLog::Warning, "Program ", program,
                            " from the host before the playlists were read");
        if (browser.HasPlaylistController())
        {
            JuceVelkaroLib::PlaylistController& playlists = browser.GetPlaylistController();
            const std::int32_t current = playlists.GetCurrentPlaylistIndex();
            if (current >= 0 && static_cast<std::size_t>(current) < playlists.GetPlaylists().size() &&
                !playlists.GetPlaylists()[static_cast<std::size_t>(current)].mEntries.empty())
            {
                playlists.SelectByProgramNumber(program);
                return kResultOk;
            }
        }
        // Otherwise it is the factory preset the host's program list shows
        // at that place; one past the list changes nothing.
        if (program < 0 || static_cast<std::size_t>(program) >= mPrograms.size())
            return kResultOk;
        const FactoryProgram& chosen = mPrograms[static_cast<std::size_t>(program)];
        GetLogger().Log("preset", CLog::Notice, "Program ", program, " from the host: ", chosen.GetTitle());
        // The engine may hold this preset already (engineHoldsIt): its
        // load then only follows it, and the next one, however this one
        // ends, is a whole load again.
        struct HeldLoad
        {
            PresetManager& mPresets;
            HeldLoad(PresetManager& presets, bool held) : mPresets(presets)
            {
                mPresets.SetEngineHoldsNextLoad(held);
            }
            ~HeldLoad() { mPresets.SetEngineHoldsNextLoad(false); }
            HeldLoad(const HeldLoad&) = delete;
            HeldLoad& operator=(const HeldLoad&) = delete;
        } held(*mPresets, engineHoldsIt);
        JuceVelkaroLib::PresetLoader& loader = mPresets->GetPresetLoader();
        if (loader.InitPresetToLoad(0, chosen.mPath, 0, 0) != JuceVelkaroLib::PresetLoader::kLoadable ||
            !loader.LoadPendingPreset())
        {
            GetLogger().Log("preset", CLog::Error, "The factory preset ", chosen.mPath, " did not load");
            return kResultFalse;
        }
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", error.what(), "\n",
                        "at file : ", "HostProgramChanges", ":", __LINE__, "\n");
        return kResultFalse;
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "program change from the host: unknown exception");
        return kResultFalse;
    }
    return kResultOk;
}

} // namespace Velkaro::WrapperLib
