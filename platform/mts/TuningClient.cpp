/*
 * Loads the tuning library, registers as its client and turns its frequency tables into semitone
 * offsets. The constructor resolves the entry points once and the queries call through them; apart
 * from the registration entry, one may be missing and is tested before use. Both note queries ask
 * HasMaster first, clamp their arguments and fall back to a neutral answer, false or 0, when there
 * is nothing to ask.
 */
#include "platform/mts/TuningClient.h"

#include <dlfcn.h>

#include <cmath>
#include <exception>

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace Velkaro::Mts
{

namespace
{

constexpr const char* kCategory = "init";
constexpr int kHighestNote = 127;
constexpr int kHighestChannel = 15;
constexpr double kReferenceHz = 440.0;
constexpr int kReferenceNote = 69;

char ClampNote(int note) noexcept
{
    return static_cast<char>(note < 0 ? 0 : (note > kHighestNote ? kHighestNote : note));
}

char ClampChannel(int channel) noexcept
{
    return static_cast<char>(channel < 0 ? 0 : (channel > kHighestChannel ? kHighestChannel : channel));
}

template <typename F> F Resolve(void* handle, const char* name) noexcept
{
    return reinterpret_cast<F>(::dlsym(handle, name));
}

void LogNoMaster(const std::string& libraryName, const std::string& reason) noexcept
{
    // Most systems have no tuning master installed: that is a normal start,
    // worth one line, not a warning.
    try
    {
        GetLogger().Log(kCategory, CLog::Info, "[MTS] no tuning master library ", libraryName, ": ", reason);
    }
    catch (const std::exception&)
    {
    }
}

} // namespace

TuningClient::TuningClient(const std::string& libraryName)
{
    // "libMTS.so" and "/opt/libMTS.so" pass; "lib/libMTS.so" is refused, as is an empty name.
    if (libraryName.empty() || (libraryName[0] != '/' && libraryName.find('/') != std::string::npos))
    {
        LogNoMaster(libraryName, "refusing an empty or relative library path");
        return;
    }
    ::dlerror();
    // RTLD_NOW makes an unresolved function fail the open here instead of at a later call from a
    // query.
    void* handle = ::dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* message = ::dlerror();
        LogNoMaster(libraryName, message != nullptr ? message : "cannot be opened");
        return;
    }
    const auto registerClient = Resolve<VoidFunction>(handle, "MTS_RegisterClient");
    if (registerClient == nullptr)
    {
        ::dlclose(handle);
        LogNoMaster(libraryName, "it offers no MTS_RegisterClient");
        return;
    }

    // Set only once the registration entry is found, so a handle that is not null means there is a
    // registration to undo and a library to close.
    mHandle = handle;
    mDeregister = Resolve<VoidFunction>(handle, "MTS_DeregisterClient");
    mHasMaster = Resolve<BoolFunction>(handle, "MTS_HasMaster");
    mShouldFilterNote = Resolve<FilterFunction>(handle, "MTS_ShouldFilterNote");
    mShouldFilterNoteMultiChannel =
        Resolve<FilterChannelFunction>(handle, "MTS_ShouldFilterNoteMultiChannel");
    mGetTuningTable = Resolve<TableFunction>(handle, "MTS_GetTuningTable");
    mGetMultiChannelTuningTable = Resolve<ChannelTableFunction>(handle, "MTS_GetMultiChannelTuningTable");
    mUseMultiChannelTuning = Resolve<ChannelFlagFunction>(handle, "MTS_UseMultiChannelTuning");
    registerClient();
}

TuningClient::~TuningClient()
{
    if (mHandle == nullptr)
        return;
    // Deregistering comes before dlclose because the function lives in the library being closed.
    if (mDeregister != nullptr)
        mDeregister();
    ::dlclose(mHandle);
    mHandle = nullptr;
}

bool TuningClient::HasMaster() const noexcept
{
    return mHasMaster != nullptr && mHasMaster();
}

bool TuningClient::ShouldFilterNote(int note, int channel) const noexcept
{
    if (!HasMaster())
        return false;
    const char n = ClampNote(note);
    if (mShouldFilterNoteMultiChannel != nullptr)
        return mShouldFilterNoteMultiChannel(n, ClampChannel(channel));
    return mShouldFilterNote != nullptr && mShouldFilterNote(n);
}

const double* TuningClient::TableFor(char channel) const noexcept
{
    // A channel's own table counts only when the library says that channel uses one; a null table
    // falls through to the common one.
    if (mUseMultiChannelTuning != nullptr && mGetMultiChannelTuningTable != nullptr &&
        mUseMultiChannelTuning(channel))
        if (const double* table = mGetMultiChannelTuningTable(channel))
            return table;
    return mGetTuningTable != nullptr ? mGetTuningTable() : nullptr;
}

double TuningClient::RetuningInSemitones(int note, int channel) const noexcept
{
    if (!HasMaster())
        return 0.0;
    const char n = ClampNote(note);
    const double* table = TableFor(ClampChannel(channel));
    if (table == nullptr)
        return 0.0;
    const double hz = table[static_cast<unsigned char>(n)];
    // A zero, negative or non-finite entry has no pitch: playing the note
    // untuned beats sending a NaN down the voice.
    if (!(hz > 0.0) || !std::isfinite(hz))
        return 0.0;
    // Note 57 is 12 below the reference, so equal is 220 Hz; a table entry of 440 Hz then gives 12
    // * log2(2) = 12 semitones up.
    const double equal = kReferenceHz * std::exp2(static_cast<double>(n - kReferenceNote) / 12.0);
    const double semitones = 12.0 * std::log2(hz / equal);
    // A tiny entry can round to zero in the division, and its logarithm is then minus infinity.
    return std::isfinite(semitones) ? semitones : 0.0;
}

} // namespace Velkaro::Mts
