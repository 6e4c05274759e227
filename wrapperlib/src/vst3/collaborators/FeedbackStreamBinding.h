#pragma once

#include <cstdint>

namespace Velkaro::WrapperLib
{

class ControllerProcessingObjects;
class IFeedbackStream;
class IParamManager;
class InstrumentParamDescProxy;

// The stream parameters of a slot bound to the engine's feedback rings: each
// parameter whose "stream" attribute names a ring holds that ring's address
// in the first bytes of its value (null: none), which the widgets that draw
// the engine's output read. Message thread.
class FeedbackStreamBinding
{
public:
    // params reads and sets the stream parameters' values; processing holds
    // the process-data manager and its rings (none before initialize).
    FeedbackStreamBinding(const InstrumentParamDescProxy& descriptors, IParamManager& params,
                          const ControllerProcessingObjects& processing)
        : mDescriptors(descriptors), mParams(params), mProcessing(processing)
    {
    }

    FeedbackStreamBinding(const FeedbackStreamBinding&) = delete;
    FeedbackStreamBinding& operator=(const FeedbackStreamBinding&) = delete;

    // Binds every stream parameter of the slot to the engine feedback ring
    // its "stream" attribute names (nothing for a stream beyond the slot's
    // rings). Throws CException when two parameters name the same stream,
    // std::out_of_range for a slot without descriptor tables.
    void SetupStreams(std::uint32_t slot);
    // Gives a slot new feedback rings: stream parameters bound to rings that
    // go are unbound first, then all are bound to the new ones.
    void ResizeFeedbackStreams(std::uint32_t slot, std::uint32_t count, float sampleRate);

private:
    // Puts a ring's address (null: none) into a stream parameter's value.
    void BindStreamParam(std::uint32_t id, IFeedbackStream* stream);

    const InstrumentParamDescProxy& mDescriptors;
    IParamManager& mParams;
    const ControllerProcessingObjects& mProcessing;
};

} // namespace Velkaro::WrapperLib
