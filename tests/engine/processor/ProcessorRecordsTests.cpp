// The boundary records are read by byte offset on the other side of the
// library boundary: each field must occupy exactly its bytes.
#include "engine/processor/ProcessorRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Velkaro::Processor;

namespace
{

// One row of a layout table. Offset and width are literal numbers rather than offsetof and sizeof,
// so a changed declaration disagrees with the row instead of moving along with it.
template <typename Record> struct FieldCase
{
    const char* name;
    std::size_t offset;
    std::size_t width;
    // A plain function pointer is enough, because the lambdas made by FIELD capture nothing.
    void (*fill)(Record&); // sets every byte of the field to 0xFF
};

// Builds a row from a member name, which also becomes the label in failure messages. The fill uses
// the member's real size while the row states the expected width, so a field widened from 4 to 8
// bytes marks 4 bytes too many and fails.
#define FIELD(Record, member, offset, width)                                                                 \
    FieldCase<Record>                                                                                        \
    {                                                                                                        \
#member, offset, width, [](Record & r) { std::memset(&r.member, 0xFF, sizeof(r.member)); }           \
    }

// Fills one field of a zeroed record and checks that exactly the expected
// bytes changed.
template <typename Record> void ExpectFieldsAtTheirBytes(const std::vector<FieldCase<Record>>& cases)
{
    for (const auto& c : cases)
    {
        alignas(Record) unsigned char bytes[sizeof(Record)];
        // Padding is cleared along with the fields, so a stray write into a gap would show as
        // well.
        std::memset(bytes, 0, sizeof bytes);
        auto* record = reinterpret_cast<Record*>(bytes);
        c.fill(*record);
        // Walks the whole record, not just the field. For mPlaying at offset 168 with width 1,
        // byte 168 must read 0xFF, while the gap at 169 to 171 and all other bytes stay zero.
        for (std::size_t i = 0; i < sizeof(Record); ++i)
        {
            const bool inside = i >= c.offset && i < c.offset + c.width;
            EXPECT_EQ(bytes[i], inside ? 0xFF : 0x00) << c.name << " byte " << i;
        }
    }
}

} // namespace

// Rows skip the padding. mLegacyPlaying ends at byte 13 but mOutputs starts at 16, because a
// pointer needs 8-byte alignment.
TEST(ProcessorRecords, ProcessDataFieldsSitAtTheSharedByteOffsets)
{
    using R = VelkaroProcessData;
    // The last field ends at byte 188, and the size rounds up to 192 for the 8-byte alignment of
    // the pointers.
    EXPECT_EQ(sizeof(R), 192u);
    ExpectFieldsAtTheirBytes<R>({
        FIELD(R, mLegacyOffline, 0, 4),
        FIELD(R, mLegacySampleRate, 4, 4),
        FIELD(R, mLegacyTempo, 8, 4),
        FIELD(R, mLegacyPlaying, 12, 1),
        FIELD(R, mOutputs, 16, 8),
        FIELD(R, mInputs, 24, 8),
        FIELD(R, mInputChannelCount, 32, 4),
        FIELD(R, mOutputChannelCount, 36, 4),
        FIELD(R, mFrameCount, 40, 4),
        FIELD(R, mEventCount, 48, 4),
        FIELD(R, mEvents, 56, 8),
        FIELD(R, mParamChangeCount, 64, 4),
        FIELD(R, mParamChanges, 72, 8),
        FIELD(R, mDataChangeCount, 80, 4),
        FIELD(R, mDataChanges, 88, 8),
        FIELD(R, mOutputParamChangeCount, 96, 4),
        FIELD(R, mOutputParamChanges, 104, 8),
        FIELD(R, mOutputNotificationCount, 112, 4),
        FIELD(R, mOutputNotifications, 120, 8),
        FIELD(R, mOutputEventCount, 128, 4),
        FIELD(R, mOutputEvents, 136, 8),
        FIELD(R, mAuxOutputs, 144, 8),
        FIELD(R, mAuxOutputChannelCount, 152, 4),
        FIELD(R, mOffline, 156, 4),
        FIELD(R, mSampleRate, 160, 4),
        FIELD(R, mTempo, 164, 4),
        FIELD(R, mPlaying, 168, 1),
        FIELD(R, mSongPosition, 172, 4),
        FIELD(R, mSideChainInputs, 176, 8),
        FIELD(R, mSideChainInputChannelCount, 184, 4),
    });
}

TEST(ProcessorRecords, InformationRecordFieldsSitAtTheSharedByteOffsets)
{
    using R = ProcessorInfo;
    ExpectFieldsAtTheirBytes<R>({
        FIELD(R, mParameterNumber, 0, 4),
        FIELD(R, mOutputChannels, 4, 4),
        FIELD(R, mInputChannels, 8, 4),
        FIELD(R, mAuxOutputChannels, 12, 4),
        FIELD(R, mLatency, 16, 4),
        FIELD(R, mVersion, 20, 4),
        FIELD(R, mAuxInputChannels, 24, 4),
        FIELD(R, mOutputEventsInProcessData, 28, 1),
    });
}

TEST(ProcessorRecords, InformationRecordSizeFollowsTheGeneration)
{
    struct Case
    {
        uint32_t version;
        std::size_t bytes;
    };
    // Each size is the end of the last field that the generation knows: 8 + 4 = 12 after the input
    // channels, 20 + 4 = 24 after the version, 24 + 4 = 28 after the auxiliary inputs and 28 + 1 =
    // 29 after the flag. The 29 leaves out any padding at the end.
    const Case cases[] = {{1, 12}, {2, 24}, {3, 24}, {4, 28}, {5, 29}};
    for (const auto& c : cases)
        EXPECT_EQ(ProcessorInfoSize(c.version), c.bytes) << "generation " << c.version;
    // The shorter forms the interface classes carry are prefixes of the full one.
    EXPECT_EQ(sizeof(ProcessorInfoV3), ProcessorInfoSize(3));
    // Field order matters here as well as size, since a shorter record is read as the beginning of
    // the full one. New fields can only go at the end.
    EXPECT_EQ(sizeof(ProcessorInfoV4), ProcessorInfoSize(4));
}

TEST(ProcessorRecords, ChangeAndPacketFieldsSitAtTheSharedByteOffsets)
{
    // These records travel as arrays with a count, so their size is also the step from one element
    // to the next. An extra byte would misplace every element after the first.
    EXPECT_EQ(sizeof(ParamValueChange), 12u);
    ExpectFieldsAtTheirBytes<ParamValueChange>({
        FIELD(ParamValueChange, mId, 0, 4),
        FIELD(ParamValueChange, mSampleOffset, 4, 4),
        FIELD(ParamValueChange, mValue, 8, 4),
    });
    // Bytes 4 to 7 are padding that puts the 8-byte size on its alignment.
    EXPECT_EQ(sizeof(ParamDataChange), 24u);
    ExpectFieldsAtTheirBytes<ParamDataChange>({
        FIELD(ParamDataChange, mId, 0, 4),
        FIELD(ParamDataChange, mSize, 8, 8),
        FIELD(ParamDataChange, mData, 16, 8),
    });
    // The two reserved fields name the filler bytes, so the rows cover all 16 bytes without a gap.
    EXPECT_EQ(sizeof(VelkaroMIDIPacket), 16u);
    ExpectFieldsAtTheirBytes<VelkaroMIDIPacket>({
        FIELD(VelkaroMIDIPacket, mData, 0, 3),
        FIELD(VelkaroMIDIPacket, mReserved0, 3, 1),
        FIELD(VelkaroMIDIPacket, mSampleOffset, 4, 4),
        FIELD(VelkaroMIDIPacket, mSize, 8, 4),
        FIELD(VelkaroMIDIPacket, mReserved1, 12, 4),
    });
}

TEST(ProcessorRecords, ParameterInfoAndSetUpFieldsSitAtTheSharedByteOffsets)
{
    // Two gaps lie inside, at 268 to 271 and 276 to 279. The final 8-byte field ends at 288, so
    // nothing is added after it.
    EXPECT_EQ(sizeof(ParameterInfo), 288u);
    ExpectFieldsAtTheirBytes<ParameterInfo>({
        FIELD(ParameterInfo, mName, 0, 256),
        FIELD(ParameterInfo, mMin, 256, 4),
        FIELD(ParameterInfo, mMax, 260, 4),
        FIELD(ParameterInfo, mValuesNb, 264, 4),
        FIELD(ParameterInfo, mKind, 272, 4),
        FIELD(ParameterInfo, mDataSize, 280, 8),
    });
    EXPECT_EQ(sizeof(ProcessSetup), 4u);
    ExpectFieldsAtTheirBytes<ProcessSetup>({FIELD(ProcessSetup, mSampleRate, 0, 4)});
}
