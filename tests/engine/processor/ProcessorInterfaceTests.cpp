// The processor interface is one virtual table shared with separately built
// code: slot order, destructor slots and the data members' offsets are what
// the plug-in relies on.
#include "engine/processor/ProcessorInterface.h"

#include "engine/processor/ProcessorFactoryInterface.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <new>

using namespace Velkaro::Processor;

namespace
{

// Itanium C++ ABI: a pointer to a virtual member function holds
// 1 + the byte offset of its slot in the virtual table.
struct MemberFunctionPointer
{
    // Holds 1 plus 8 times the slot where pointers are 8 bytes wide, so slot 3 reads as 25. The
    // low bit marks the function as virtual, since a plain function's address is even.
    std::uintptr_t ptr;
    // Adjustment added to `this` before the call. It is zero while the function belongs to a class
    // that starts at the object's own address.
    std::ptrdiff_t adj;
};

// Finds the slot of a virtual function without calling it or needing an object, by reading the
// bits of the member pointer. For Init the pointer holds 25, and (25 - 1) / 8 gives slot 3.
template <typename Pmf> std::size_t SlotOf(Pmf pmf)
{
    static_assert(sizeof(Pmf) == sizeof(MemberFunctionPointer));
    const auto raw = std::bit_cast<MemberFunctionPointer>(pmf);
    // A function that lost its `virtual` would hold a code address here, and the division below
    // would turn it into a meaningless slot. The expectation only records the failure, so the
    // function still returns a number.
    EXPECT_EQ(raw.ptr & 1u, 1u) << "not a virtual function";
    EXPECT_EQ(raw.adj, 0);
    return (raw.ptr - 1) / sizeof(void*);
}

// Shared by all probes, and each probe that goes out of scope raises it. A test that reads it
// therefore has to set it to zero first.
int gDestroyed = 0;

// Answers every operation with a value nobody relies on; only its layout and
// destruction matter here.
class ProbeProcessor : public IProcessor_V5
{
public:
    ~ProbeProcessor() override { ++gDestroyed; }
    // Hands out the generation-5 record, the widest of the three that the object carries.
    ProcessorInfo* GetInfo() override { return &mInfoV5; }
    bool ProcessLegacy(VelkaroProcessData*) override { return false; }
    bool SetUp(const ProcessSetup*) override { return true; }
    bool Init(IProcessorHandler* handler) override
    {
        // Stored in the interface's own member, whose offset a test below pins to 32.
        mHandler = handler;
        return true;
    }
    bool Terminate() override { return true; }
    bool GetParameter(uint32_t, float*) override { return false; }
    bool SetParameter(uint32_t, float) override { return false; }
    bool GetParameterData(uint32_t, void*, uint32_t*) override { return false; }
    bool SetParameterData(uint32_t, const void*, uint32_t*) override { return false; }
    bool GetParameterName(uint32_t, ParameterInfo*) override { return false; }
    bool GetParameterInfo(uint32_t, uint32_t*, ParameterInfo*) override { return false; }
    uint32_t GetVersion() override { return 5; }
    uint32_t GetParameterCount() override { return 0; }
    bool AddEvent(const VelkaroMIDIPacket*) override { return true; }
    bool OnInit() override { return true; }
    bool BeginBlock() override { return true; }
    bool EndParameterChanges() override { return true; }
    bool GetOutputParameterChanges(ParamValueChange**, int32_t*) override { return false; }
    bool GetOutputNotifications(ParamDataChange**, int32_t*) override { return false; }
    bool GetOutputEvents(VelkaroMIDIPacket**, int32_t*) override { return false; }
    uint32_t GetBlockSize(float) override { return 44; }
    bool ProcessV3(VelkaroProcessData*) override { return false; }
    bool Process(VelkaroProcessData*) override { return true; }
    uint32_t GetLatency() override { return 44; }
    uint32_t GetExtraLatency() override { return 0; }
};

using VirtualTable = void* const*;

// The virtual table pointer is the first word of a polymorphic object in this ABI. Copying it out
// with memcpy avoids reading the object through an unrelated pointer type.
VirtualTable VirtualTableOf(const void* object)
{
    VirtualTable table;
    std::memcpy(&table, object, sizeof table);
    return table;
}

// Measures the distance on a live object, because offsetof is only guaranteed for standard-layout
// types and a class with virtual functions is not one.
std::size_t OffsetOf(const void* object, const void* member)
{
    return static_cast<std::size_t>(static_cast<const char*>(member) - static_cast<const char*>(object));
}

} // namespace

// Slots 13 and 14 are absent from the table because they hold the destructor pair, and C++ gives
// no way to take a destructor's address. Two tests below call those slots instead. Inserting or
// reordering a virtual function shifts every slot after it, so several rows fail together.
TEST(ProcessorInterface, OperationsOccupyTheirSharedSlots)
{
    struct Case
    {
        const char* name;
        std::size_t slot;
        std::size_t expected;
    };
    // The expected numbers are written out by hand. Deriving them from the declarations would let
    // a reordering pass unnoticed.
    const Case cases[] = {
        {"GetInfo", SlotOf(&IProcessor_V5::GetInfo), 0},
        {"ProcessLegacy", SlotOf(&IProcessor_V5::ProcessLegacy), 1},
        {"SetUp", SlotOf(&IProcessor_V5::SetUp), 2},
        {"Init", SlotOf(&IProcessor_V5::Init), 3},
        {"Terminate", SlotOf(&IProcessor_V5::Terminate), 4},
        {"UnnamedSlot5", SlotOf(&IProcessor_V5::UnnamedSlot5), 5},
        {"UnnamedSlot6", SlotOf(&IProcessor_V5::UnnamedSlot6), 6},
        {"GetParameter", SlotOf(&IProcessor_V5::GetParameter), 7},
        {"SetParameter", SlotOf(&IProcessor_V5::SetParameter), 8},
        {"GetParameterData", SlotOf(&IProcessor_V5::GetParameterData), 9},
        {"SetParameterData", SlotOf(&IProcessor_V5::SetParameterData), 10},
        {"GetParameterName", SlotOf(&IProcessor_V5::GetParameterName), 11},
        {"GetParameterInfo", SlotOf(&IProcessor_V5::GetParameterInfo), 12},
        {"GetVersion", SlotOf(&IProcessor_V5::GetVersion), 15},
        {"GetParameterCount", SlotOf(&IProcessor_V5::GetParameterCount), 16},
        {"UnnamedSlot17", SlotOf(&IProcessor_V5::UnnamedSlot17), 17},
        {"AddEvent", SlotOf(&IProcessor_V5::AddEvent), 18},
        {"OnInit", SlotOf(&IProcessor_V5::OnInit), 19},
        {"UnnamedSlot20", SlotOf(&IProcessor_V5::UnnamedSlot20), 20},
        {"UnnamedSlot21", SlotOf(&IProcessor_V5::UnnamedSlot21), 21},
        {"BeginBlock", SlotOf(&IProcessor_V5::BeginBlock), 22},
        {"EndParameterChanges", SlotOf(&IProcessor_V5::EndParameterChanges), 23},
        {"GetOutputParameterChanges", SlotOf(&IProcessor_V5::GetOutputParameterChanges), 24},
        {"GetOutputNotifications", SlotOf(&IProcessor_V5::GetOutputNotifications), 25},
        {"GetOutputEvents", SlotOf(&IProcessor_V5::GetOutputEvents), 26},
        {"GetBlockSize", SlotOf(&IProcessor_V5::GetBlockSize), 27},
        {"ProcessV3", SlotOf(&IProcessor_V5::ProcessV3), 28},
        {"Process", SlotOf(&IProcessor_V5::Process), 29},
        {"GetLatency", SlotOf(&IProcessor_V5::GetLatency), 30},
        {"GetExtraLatency", SlotOf(&IProcessor_V5::GetExtraLatency), 31},
        {"IProcessorHandler::LogMessage", SlotOf(&IProcessorHandler::LogMessage), 0},
        {"IProcessorHandler::DumpData", SlotOf(&IProcessorHandler::DumpData), 1},
        {"IProcessorFactory::GetInterfaceVersion", SlotOf(&IProcessorFactory::GetInterfaceVersion), 0},
        {"IProcessorFactory::CreateProcessor", SlotOf(&IProcessorFactory::CreateProcessor), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.slot, c.expected) << c.name;
    // GetExtraLatency is the last operation, so slot 31 plus one must equal the declared count.
    // This ties the constant to the real table when an operation is appended or removed.
    EXPECT_EQ(SlotOf(&IProcessor_V5::GetExtraLatency) + 1, kProcessorVirtualSlotCount);
}

// The probe overrides none of these functions, so the answers come from the bodies in the
// interface itself. An implementation that leaves them alone gives the same results.
TEST(ProcessorInterface, UnnamedSlotsAnswerTheirFixedResults)
{
    ProbeProcessor probe;
    IProcessor_V5& p = probe;
    EXPECT_TRUE(p.UnnamedSlot5());
    EXPECT_TRUE(p.UnnamedSlot6());
    EXPECT_EQ(p.UnnamedSlot17(), 0u);
    EXPECT_TRUE(p.UnnamedSlot20());
    EXPECT_EQ(p.UnnamedSlot21(), 0u);
}

TEST(ProcessorInterface, SlotFourteenDestroysAndReleasesTheProcessor)
{
    // What the plug-in does when it releases a processor: the deleting
    // destructor through the table. A leak or double free shows under ASan.
    gDestroyed = 0;
    // Has to come from plain `new`, because the deleting destructor passes the address to operator
    // delete.
    IProcessor* processor = new ProbeProcessor();
    // A virtual destructor takes two neighbouring entries in this ABI: first the one that only
    // destroys, then the one that also frees the memory. Either can be called as a plain function
    // that takes the object as its only argument.
    auto deleting = reinterpret_cast<void (*)(IProcessor*)>(VirtualTableOf(processor)[14]);
    deleting(processor);
    // Exactly one destruction: zero would mean the slot holds something else, two that the object
    // was destroyed twice.
    EXPECT_EQ(gDestroyed, 1);
}

TEST(ProcessorInterface, SlotThirteenDestroysWithoutReleasing)
{
    gDestroyed = 0;
    // The object lives in a local buffer, so slot 13 must not try to free it. Swapping the two
    // destructor slots would hand a stack address to operator delete.
    alignas(ProbeProcessor) unsigned char storage[sizeof(ProbeProcessor)];
    IProcessor* processor = new (storage) ProbeProcessor();
    auto complete = reinterpret_cast<void (*)(IProcessor*)>(VirtualTableOf(processor)[13]);
    complete(processor);
    EXPECT_EQ(gDestroyed, 1);
}

// The offsets follow from the sizes: 8 bytes of table pointer, 24 bytes of first record up to 32,
// an 8-byte handler pointer up to 40, then 28 bytes of generation-4 record up to 68.
TEST(ProcessorInterface, InformationRecordsAndHandlerSitAtTheirObjectOffsets)
{
    ProbeProcessor probe;
    EXPECT_EQ(OffsetOf(&probe, &probe.mInfo), 8u);
    EXPECT_EQ(OffsetOf(&probe, &probe.mHandler), 32u);
    EXPECT_EQ(OffsetOf(&probe, &probe.mInfoV4), 40u);
    EXPECT_EQ(OffsetOf(&probe, &probe.mInfoV5), 68u);
}

TEST(ProcessorInterface, ConstructionValuesFollowTheRecordGeneration)
{
    struct Expected
    {
        int32_t parameters;
        uint32_t out, in, auxOut, latency, version;
    };
    ProbeProcessor probe;
    // Generic because the three records have different types that share these six fields.
    const auto check = [](const auto& info, const Expected& e, const char* which)
    {
        EXPECT_EQ(info.mParameterNumber, e.parameters) << which;
        EXPECT_EQ(info.mOutputChannels, e.out) << which;
        EXPECT_EQ(info.mInputChannels, e.in) << which;
        EXPECT_EQ(info.mAuxOutputChannels, e.auxOut) << which;
        EXPECT_EQ(info.mLatency, e.latency) << which;
        EXPECT_EQ(info.mVersion, e.version) << which;
    };
    check(probe.mInfo, {0, 2, 0, 0, 44, 3}, "first record");
    check(probe.mInfoV4, {0, 2, 0, 0, 44, 4}, "generation-4 record");
    check(probe.mInfoV5, {0, 2, 0, 0, 44, 5}, "generation-5 record");
    // Checked apart from the rest because the first record ends after its version and has no such
    // field.
    EXPECT_EQ(probe.mInfoV4.mAuxInputChannels, 0u);
    EXPECT_EQ(probe.mInfoV5.mAuxInputChannels, 0u);
    EXPECT_FALSE(probe.mInfoV5.mOutputEventsInProcessData);
    EXPECT_EQ(probe.mHandler, nullptr);
}

TEST(ProcessorInterface, SetUpWriteBackOfOneGenerationLeavesTheOthersAlone)
{
    // The plug-in writes its copy with the new block size by raw offset:
    // 28 bytes at 40 for generation 4, 29 bytes at 68 for generation 5.
    struct Case
    {
        std::size_t offset;
        std::size_t bytes;
        uint32_t version;
    };
    const Case cases[] = {{40, kProcessorInfoSizeV4, 4}, {68, kProcessorInfoSizeV5, 5}};
    for (const auto& c : cases)
    {
        ProbeProcessor probe;
        // Latency 48 differs from the constructed 44, so the record that received the copy can be
        // told from the others.
        ProcessorInfo copy{12652, 2, 0, 0, 48, c.version, 0, false};
        // The length has to be the generation's own size. The generation-4 copy covers bytes 40 to
        // 67, and a single byte more would reach the generation-5 record at 68.
        std::memcpy(reinterpret_cast<unsigned char*>(&probe) + c.offset, &copy, c.bytes);
        const uint32_t v4Latency = probe.mInfoV4.mLatency;
        const uint32_t v5Latency = probe.mInfoV5.mLatency;
        EXPECT_EQ(c.version == 4 ? v4Latency : v5Latency, 48u) << "generation " << c.version;
        EXPECT_EQ(c.version == 4 ? v5Latency : v4Latency, 44u) << "generation " << c.version;
        EXPECT_EQ(probe.mInfo.mLatency, 44u);
        // The handler occupies bytes 32 to 39, directly before the generation-4 record, so a copy
        // placed too low would show here.
        EXPECT_EQ(probe.mHandler, nullptr);
        EXPECT_EQ(probe.mInfoV5.mVersion, 5u);
        EXPECT_EQ(probe.mInfoV4.mVersion, 4u);
    }
}

TEST(ProcessorInterface, GenerationsAreReachedByDynamicCast)
{
    auto probe = std::make_unique<ProbeProcessor>();
    IProcessor* processor = probe.get();
    EXPECT_NE(dynamic_cast<IProcessor_V2*>(processor), nullptr);
    EXPECT_NE(dynamic_cast<IProcessor_V4*>(processor), nullptr);
    // Equal addresses mean the cast moves nothing, so the byte offsets and table slots hold
    // whichever generation the pointer is typed as.
    EXPECT_EQ(static_cast<void*>(dynamic_cast<IProcessor_V4*>(processor)), static_cast<void*>(probe.get()));
}
