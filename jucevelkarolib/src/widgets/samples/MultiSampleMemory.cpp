/*
 * Keeps decoded samples in memory, one slot per path parameter, and reloads a slot when its
 * parameter changes. OnParameterChanged reads the path from the bound controller, records it in
 * mPaths, decodes the file through the shared mFile into mSamples and then tells the slot's
 * listeners, even after a failed load, which leaves the slot empty. Bindings, listeners, samples
 * and paths all share the slot index. RefusalOf judges a file by similar channel and length rules
 * without touching a slot, and both routes take their texts from the same helper functions.
 */
#include "jucevelkarolib/src/widgets/samples/MultiSampleMemory.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"

namespace Velkaro::JuceVelkaroLib
{
namespace
{

// Whether path names a WAV file, by its extension in any case.
bool IsWavName(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".wav";
}

} // namespace

using DeclarativeUI::SmartComponent;

MultiSampleMemory::MultiSampleMemory(DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<std::uint32_t>& paramIds, std::int64_t memoryIndex,
                                     std::uint64_t maxDurationMs, SmartComponent* rootComponent)
    : IViewControlled(generator, paramIds, nullptr), mMaxDurationMs(maxDurationMs), mMemoryIndex(memoryIndex),
      mSlotCount(paramIds.size()), mRootComponent(rootComponent)
{
    // Slots read their paths as raw data from the controller, so a parameter without a controller,
    // or with one that is not data, is refused before any slot exists.
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        if (GetBinding(i).controller == nullptr || !GetBinding(i).controller->IsData())
            ThrowCException("MultiSampleMemory : each sample path param must be a data.", {kSource, 28});
    // These vectors get their final size here, which lets the other methods index them with any
    // slot below mSlotCount.
    mListeners.resize(mSlotCount);
    mSamples.resize(mSlotCount);
    mPaths.resize(mSlotCount);
}

MultiSampleMemory::~MultiSampleMemory()
{
    // Each set is copied because a listener may remove itself inside the call, which would
    // invalidate the loop's iterator. mMemory is cleared only after the call, so the listener can
    // still reach this object during it, and must itself still exist when it returns. One
    // registered in several slots is told once for each set it is still in.
    for (auto& listeners : mListeners)
        for (Listener* listener : std::set<Listener*>(listeners))
        {
            listener->OnMemoryDeleted();
            listener->mMemory = nullptr;
        }
    mFile.Close();
}

MultiSampleMemory::Settings MultiSampleMemory::ReadSettings(const rapidxml::xml_node<char>& node,
                                                            DeclarativeUI::SShared& shared)
{
    const std::string element = xml_tools::NameOf(node);
    const std::string title =
        UIBuilderUtils::GetRequiredAttributeString("title", &node, nullptr, shared.mTextConstants, element);
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(node, title, shared);
    // One slot is made per id, so the length of this list fixes the slot count.
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    Settings settings;
    settings.paramIds = std::move(ids);
    settings.memoryIndex = UIBuilderUtils::GetRequiredAttributeInt(
        "memory-index", &node, nullptr, shared.mNumericConstants, 2147483647, title);
    settings.maxDurationMs = UIBuilderUtils::GetAttributeUInt(
        "max-duration", &node, nullptr, kDefaultMaxDurationMs, shared.mNumericConstants);
    return settings;
}

std::unique_ptr<DeclarativeUI::BuilderObject> MultiSampleMemory::Create(const rapidxml::xml_node<char>& node,
                                                                        DeclarativeUI::SShared& shared)
{
    const Settings settings = ReadSettings(node, shared);
    return std::make_unique<MultiSampleMemory>(shared.mGenerator, settings.paramIds, settings.memoryIndex,
                                               settings.maxDurationMs, shared.mRootView);
}

// Registering twice has no further effect, and a slot out of range is ignored. The listener's own
// mSlot is not set here, yet TellListeners compares it: it has to name the same slot or kAllSlots
// for calls to arrive.
void MultiSampleMemory::AddListener(Listener* listener, std::uint64_t slot)
{
    if (listener == nullptr)
        return;
    if (slot == kAllSlots)
        for (auto& listeners : mListeners)
            listeners.insert(listener);
    else if (slot < mSlotCount)
        mListeners[slot].insert(listener);
}

// The pointer serves only as a key and is not dereferenced. Erasing an absent listener does
// nothing, so kAllSlots also removes one registered for a single slot.
void MultiSampleMemory::RemoveListener(Listener* listener, std::uint64_t slot)
{
    if (slot == kAllSlots)
        for (auto& listeners : mListeners)
            listeners.erase(listener);
    else if (slot < mSlotCount)
        mListeners[slot].erase(listener);
}

// Walks a copy of the set but looks each listener up in the live set before touching it, so one
// removed by an earlier callback, and perhaps destroyed, is skipped. A listener added during the
// round is not called until the next one.
void MultiSampleMemory::TellListeners(std::uint64_t slot)
{
    // A listener may leave from inside its call.
    for (Listener* listener : std::set<Listener*>(mListeners[slot]))
        if (mListeners[slot].count(listener) != 0 &&
            (listener->mSlot == slot || listener->mSlot == kAllSlots))
            listener->OnSampleChanged(slot);
}

std::string MultiSampleMemory::PathNamedBy(std::uint64_t slot)
{
    const std::vector<std::uint8_t> data = GetBinding(slot).controller->GetData();
    // Read by the data's size; padding after a terminator is not the path.
    std::string path(data.begin(), data.end());
    // Cuts at the first zero byte: the seven bytes of "a.wav" followed by two zeros give a path of
    // length 5. Without the cut, comparisons with stored paths would also see the padding.
    if (const std::size_t nul = path.find('\0'); nul != std::string::npos)
        path.resize(nul);
    return path;
}

// Compares paths, not audio. A path stays recorded when its load fails, so true means that the
// parameters' current paths have been taken up, not that each slot holds a sample.
bool MultiSampleMemory::HoldsWhatItsParametersName()
{
    for (std::uint64_t slot = 0; slot < mSlotCount; ++slot)
        if (PathNamedBy(slot) != mPaths[slot])
            return false;
    return true;
}

void MultiSampleMemory::OnParameterChanged(std::uint32_t paramId)
{
    std::uint64_t slot = 0;
    while (slot < mSlotCount && GetBinding(slot).paramId != paramId)
        ++slot;
    // The search ran off the end: the id belongs to no slot here.
    if (slot == mSlotCount)
        return;
    const std::string path = PathNamedBy(slot);
    if (path.empty())
    {
        // Clearing a slot that is already clear tells nobody. A path that is not empty is loaded
        // again even when it equals the old one.
        if (mPaths[slot].empty())
            return;
        mPaths[slot].clear();
        mSamples[slot] = MemorySampleData();
        TellListeners(slot);
        return;
    }
    mPaths[slot] = path;
    std::string error;
    if (!LoadSample(path, mSamples[slot], error))
    {
        // An empty error means the file did not open or has no frames; the slot is then emptied
        // without a message.
        if (!error.empty())
            ShowError(error);
        // The slot no longer holds the sample its parameter names.
        mSamples[slot] = MemorySampleData();
    }
    TellListeners(slot);
}

// Writes to sample only after every test has passed, so a failed load leaves it as it was and the
// caller has to clear it. On false, error holds the reason, or stays as passed in when the file
// did not open or has no frames.
bool MultiSampleMemory::LoadSample(const std::string& path, MemorySampleData& sample, std::string& error)
{
    // mFile is reused for every load, so it is closed on each way out, thrown exceptions included.
    // As closer is declared outside the try block, closing comes after the error text has been
    // taken from the file.
    struct Closer
    {
        SndFile& file;
        ~Closer() { file.Close(); }
    } closer{mFile};
    try
    {
        if (!mFile.Open(path, SFM_READ, nullptr) || mFile.GetFrames() < 1)
            return false;
        const int channels = mFile.GetChannels();
        error = ChannelsRefusal(path, channels);
        if (!error.empty())
            return false;
        const auto rate = static_cast<float>(mFile.GetSampleRate());
        simd::AlignedFloatVector left;
        simd::AlignedFloatVector right;
        // A short read keeps what was delivered; a refused one has nothing.
        if (!mFile.ReadAll(left, right, mMaxDurationMs) && left.empty())
        {
            error = ReadFailure(path, mFile.GetReadError());
            return false;
        }
        // Length is judged by the frames delivered, not by the header's count, so a file that
        // breaks off early can still fall below the minimum. For example, 22050 frames at 44100 Hz
        // are 500 ms.
        const auto frames = static_cast<std::uint64_t>(left.size());
        const float lengthMs = static_cast<float>(frames) / (rate * 0.001f);
        error = LengthRefusal(path, lengthMs, mMinDurationMs);
        if (!error.empty())
            return false;
        sample.mChannels = channels;
        sample.mSampleRate = rate;
        sample.mFrames = frames;
        sample.mLeft = std::move(left);
        // A mono sample keeps its right channel empty, so code reading mRight has to look at
        // mChannels first.
        sample.mRight = channels == 2 ? std::move(right) : simd::AlignedFloatVector();
        return true;
    }
    catch (const std::exception& exception)
    {
        error = DescribeLoadFailure(path, &exception);
    }
    catch (...)
    {
        error = DescribeLoadFailure(path, nullptr);
    }
    return false;
}

std::string MultiSampleMemory::DescribeLoadFailure(const std::string& path, const std::exception* exception)
{
    // Null stands for a thrown object that is not a std::exception and so carries no text of its
    // own.
    if (exception != nullptr)
        return ReadFailure(path, exception->what());
    return "An unknown error occured when trying to load the sample " + path +
           ". It is possible that you are trying to load a file too heavy for your system.";
}

std::string MultiSampleMemory::ReadFailure(const std::string& path, const std::string& reason)
{
    return "The following error occured when trying to load the sample " + path + ": " + reason;
}

std::string MultiSampleMemory::ChannelsRefusal(const std::string& path, int channels)
{
    // As in the other refusal functions, an empty string means accepted. A count of 0 is refused
    // too.
    if (channels == 1 || channels == 2)
        return {};
    return path + " has " + std::to_string(channels) +
           " channels: only mono and stereo samples can be loaded.";
}

std::string MultiSampleMemory::LengthRefusal(const std::string& path, double lengthMs,
                                             std::uint64_t minimumMs)
{
    // The minimum itself is accepted: with a minimum of 100, a length of 100.0 passes and 99.9 is
    // refused.
    if (lengthMs >= static_cast<double>(minimumMs))
        return {};
    return path + " length is less than " + std::to_string(minimumMs) + "ms.";
}

// Returns the reason a file would be turned down, or an empty string when there is nothing to
// object to. The tests run from cheap to costly: header values first, then a short read of the
// opening, and a longer read only when the opening delivers nothing.
std::string MultiSampleMemory::RefusalOf(const std::string& path)
{
    try
    {
        SndFile file;
        if (!file.Open(path, SFM_READ, nullptr))
        {
            // A WAV the sound-file library cannot open is damaged (cut off in
            // its header, or not sound at all); other kinds may be read
            // otherwise, and a missing file is the missing samples' business.
            std::error_code ignored;
            // The error_code overload answers false instead of throwing when the lookup fails, so
            // a missing file falls through to the empty answer.
            if (IsWavName(path) && std::filesystem::is_regular_file(path, ignored))
                return ReadFailure(path, file.GetErrorText());
            return {};
        }
        if (std::string refusal = ChannelsRefusal(path, file.GetChannels()); !refusal.empty())
            return refusal;
        const int rate = file.GetSampleRate();
        // The rate is the divisor in the length computations below.
        if (rate <= 0)
            return {};
        // A negative frame count is taken as zero length. With valid values, 441 frames at 44100
        // Hz give 10 ms.
        if (std::string refusal = LengthRefusal(
                path, static_cast<double>(std::max<std::int64_t>(0, file.GetFrames())) * 1000.0 / rate,
                kMinDurationMs);
            !refusal.empty())
            return refusal;
        // A header can pass while the audio behind it is damaged: the file's
        // opening frames, a little more than the shortest sample, tell
        // whether a load would keep enough of it.
        simd::AlignedFloatVector left;
        simd::AlignedFloatVector right;
        // Frames that were delivered settle the matter, even if the read then failed: their number
        // is measured against the minimum again, because the header may promise more than can be
        // read.
        if (file.ReadAll(left, right, 2 * kMinDurationMs) || !left.empty())
            return LengthRefusal(path, static_cast<double>(left.size()) * 1000.0 / rate, kMinDurationMs);
        // Nothing of its opening reads: read as a load reads it, for the
        // reason a load gives.
        if (!file.Open(path, SFM_READ, nullptr))
            return ReadFailure(path, file.GetErrorText());
        if (file.ReadAll(left, right, kDefaultMaxDurationMs) || !left.empty())
            return LengthRefusal(path, static_cast<double>(left.size()) * 1000.0 / rate, kMinDurationMs);
        return ReadFailure(path, file.GetReadError());
    }
    catch (const std::exception& exception)
    {
        // An exception while probing becomes a refusal in the same words LoadSample uses.
        return DescribeLoadFailure(path, &exception);
    }
    catch (...)
    {
        return DescribeLoadFailure(path, nullptr);
    }
}

void MultiSampleMemory::ShowErrorIn(MessagePopup& popup, const std::string& error)
{
    popup.Reset();
    popup.SetTitle("Error");
    popup.SetMessage(error);
    popup.Show("sample error");
}

void MultiSampleMemory::ShowError(const std::string& error)
{
    // The popup is searched for at the first error and then remembered, so it has to outlive this
    // object's use of it. A search that finds none is repeated at the next error; until one
    // succeeds nothing is shown.
    if (mMessagePopup == nullptr && mRootComponent != nullptr)
        mMessagePopup = dynamic_cast<MessagePopup*>(mRootComponent->FindChild(MessagePopup::kName, true, 0));
    if (mMessagePopup != nullptr)
        ShowErrorIn(*mMessagePopup, error);
}

} // namespace Velkaro::JuceVelkaroLib
