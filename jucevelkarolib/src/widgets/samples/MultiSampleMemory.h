#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "basictools/AlignedAllocator.h"
#include "jucevelkarolib/src/declarativeui/BuilderObject.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "sndfile/SndFile.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

class MessagePopup;

// The audio of one slot: no sample (0 channels), mono or stereo frames.
struct MemorySampleData
{
    std::int32_t mChannels = 0;
    float mSampleRate = 44100.0f;
    std::uint64_t mFrames = 0;
    simd::AlignedFloatVector mLeft;
    simd::AlignedFloatVector mRight;
};

// Holds, in the editor, the audio of the samples a set of sample-path
// parameters name, one slot per parameter, so that views can draw them. A
// change of a parameter reads its file again (at most max-duration of it)
// and tells the slot's listeners; a file that cannot be shown empties the
// slot, so no view goes on drawing a sample that is no longer chosen. Made
// by the top-level element "multi_sample_memory" and owned by the builder;
// it draws nothing. GUI message thread only: files are read synchronously
// inside the parameter notification.
class MultiSampleMemory : public DeclarativeUI::BuilderObject, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/samples/MultiSampleMemory";
    // A listener's slot value that listens to every slot.
    static constexpr std::uint64_t kAllSlots = ~std::uint64_t{0};
    static constexpr std::uint64_t kDefaultMaxDurationMs = 6000;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnSampleChanged(std::uint64_t slot) = 0;
        virtual void OnMemoryDeleted() = 0;

        std::uint64_t mSlot = kAllSlots;
        // Null once the memory is gone.
        MultiSampleMemory* mMemory = nullptr;
    };

    // Throws CException when a parameter holds no data.
    MultiSampleMemory(DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<std::uint32_t>& paramIds, std::int64_t memoryIndex,
                      std::uint64_t maxDurationMs, DeclarativeUI::SmartComponent* rootComponent);
    ~MultiSampleMemory() override;

    // What a memory's element says: "title" (required), "param",
    // "memory-index" (required, at most 2147483647) and "max-duration"
    // (milliseconds, 0 for no limit, 6000 by default). Throws CException on
    // a missing or bad attribute.
    struct Settings
    {
        std::vector<std::uint32_t> paramIds;
        std::int64_t memoryIndex = 0;
        std::uint64_t maxDurationMs = kDefaultMaxDurationMs;
    };
    static Settings ReadSettings(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared);

    // The factory of the element "multi_sample_memory" (ReadSettings).
    static std::unique_ptr<DeclarativeUI::BuilderObject> Create(const rapidxml::xml_node<char>& node,
                                                                DeclarativeUI::SShared& shared);

    // slot kAllSlots adds to every slot; a slot past the end is ignored.
    void AddListener(Listener* listener, std::uint64_t slot);
    void RemoveListener(Listener* listener, std::uint64_t slot);

    std::int64_t GetMemoryIndex() const noexcept { return mMemoryIndex; }
    std::uint64_t GetSlotCount() const noexcept { return mSlotCount; }
    std::uint64_t GetMaxDurationMs() const noexcept { return mMaxDurationMs; }
    const MemorySampleData& GetSample(std::uint64_t slot) const { return mSamples.at(slot); }
    const std::string& GetPath(std::uint64_t slot) const { return mPaths.at(slot); }

    void OnParameterChanged(std::uint32_t paramId) override;
    // Every slot holds what its parameter names now (a file that cannot be
    // shown held as the empty slot it leaves): false while a change of a
    // path has not been read yet, and a view would still draw the sample
    // before it.
    bool HoldsWhatItsParametersName();

    // Reads the file into sample; false with error set when it cannot be
    // shown (error left empty for a file that cannot be opened at all).
    virtual bool LoadSample(const std::string& path, MemorySampleData& sample, std::string& error);

    // Why the instrument cannot play the file at path (the message a load of
    // it shows: its channels, a length below the shortest sample, audio that
    // cannot be read), or empty when it can, when it is missing, or when it
    // is of a kind the sound-file library does not open (a subclass may read
    // those). Read from the file's header and its opening frames.
    static std::string RefusalOf(const std::string& path);
    // Shows a sample's error in the editor's message popup, as a load that
    // fails shows it.
    static void ShowErrorIn(MessagePopup& popup, const std::string& error);

protected:
    // The error a load shows when reading the file threw; null for an
    // exception of unknown type.
    static std::string DescribeLoadFailure(const std::string& path, const std::exception* exception);
    // The error a load shows when the file's audio could not be read, and why.
    static std::string ReadFailure(const std::string& path, const std::string& reason);
    // The refusal of a file of that many channels, or empty when it plays.
    static std::string ChannelsRefusal(const std::string& path, int channels);
    // The refusal of a sample of that length, or empty when it is long enough.
    static std::string LengthRefusal(const std::string& path, double lengthMs, std::uint64_t minimumMs);

    // The shortest sample the instrument plays.
    static constexpr std::uint64_t kMinDurationMs = 1;

    SndFile mFile;
    std::uint64_t mMaxDurationMs;
    std::uint64_t mMinDurationMs = kMinDurationMs;

private:
    // The path the slot's parameter holds: its data up to a terminator.
    std::string PathNamedBy(std::uint64_t slot);
    void TellListeners(std::uint64_t slot);
    void ShowError(const std::string& error);

    std::int64_t mMemoryIndex;
    std::uint64_t mSlotCount;
    std::vector<std::set<Listener*>> mListeners;
    std::vector<MemorySampleData> mSamples;
    std::vector<std::string> mPaths;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mRootComponent;
    juce::Component::SafePointer<MessagePopup> mMessagePopup;
};

} // namespace Velkaro::JuceVelkaroLib
