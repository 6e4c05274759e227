// How the handler answers an engine that fails it, and a caller that uses
// it out of order: the result, the state it is left in, and the line the
// log gets, word for word.
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"

#include "LoggedMessage.h"
#include "engine/processor/ProcessorFactoryInterface.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using namespace Velkaro::Processor;
using Velkaro::WrapperLib::PlugInHandler;

// What the engine below gets wrong.
struct Faults
{
    bool initFails = false;
    // Index 1 is the last of the default two parameters, so a fault there lets index 0 through
    // first. The default -1 matches neither of them.
    int32_t infoFailsAt = -1; // GetParameterInfo refuses this index
    int32_t parameterCount = 2;
    uint32_t blockSize = 32;
    // Both parameters are then called "Level" instead of "Level0" and "Level1", which is what
    // brings out the duplicate-name line.
    bool sameNames = false;
};

// A generation-3 engine that fails where it is told to and counts its
// set-ups.
class FailingEngine final : public IProcessor_V3
{
public:
    explicit FailingEngine(const Faults& faults) : mFaults(faults)
    {
        // The parameter count goes into the record as well as into GetParameterCount, so the two
        // sources agree whatever a case asks for, zero included.
        mRecord = ProcessorInfo{faults.parameterCount, 2, 0, 0, 44, 3, 0, false};
    }

    // The record is a member, so the pointer handed out stays good as long as the engine itself
    // lives.
    ProcessorInfo* GetInfo() override { return &mRecord; }
    bool ProcessLegacy(VelkaroProcessData*) override { return false; }
    bool SetUp(const ProcessSetup*) override
    {
        // Set-up succeeds whenever it is reached, so a false from SetUpProcessing is the handler's
        // own refusal, and a count of 0 shows that it refused before calling here.
        ++mSetUps;
        return true;
    }
    bool Init(IProcessorHandler* handler) override
    {
        mHandler = handler;
        return !mFaults.initFails;
    }
    bool Terminate() override { return true; }
    bool GetParameter(uint32_t, float*) override { return false; }
    bool SetParameter(uint32_t, float) override { return false; }
    bool GetParameterData(uint32_t, void*, uint32_t*) override { return false; }
    bool SetParameterData(uint32_t, const void*, uint32_t*) override { return false; }
    bool GetParameterName(uint32_t, ParameterInfo*) override { return false; }
    bool GetParameterInfo(uint32_t index, uint32_t* id, ParameterInfo* info) override
    {
        // The fault is signed so that -1 can stand for no fault; the index is cast to match. On a
        // refusal neither the id nor the info is written.
        if (static_cast<int32_t>(index) == mFaults.infoFailsAt)
            return false;
        *id = index;
        const std::string name = mFaults.sameNames ? "Level" : "Level" + std::to_string(index);
        std::strcpy(info->mName, name.c_str());
        return true;
    }
    uint32_t GetVersion() override { return 3; }
    uint32_t GetParameterCount() override { return static_cast<uint32_t>(mFaults.parameterCount); }
    bool AddEvent(const VelkaroMIDIPacket*) override { return true; }
    bool OnInit() override { return true; }
    bool BeginBlock() override { return true; }
    bool EndParameterChanges() override { return true; }
    bool GetOutputParameterChanges(ParamValueChange**, int32_t*) override { return false; }
    bool GetOutputNotifications(ParamDataChange**, int32_t*) override { return false; }
    bool GetOutputEvents(VelkaroMIDIPacket**, int32_t*) override { return false; }
    // The rate is ignored, so a case gets exactly the block size it names at the tests' 44100.
    uint32_t GetBlockSize(float) override { return mFaults.blockSize; }
    bool ProcessV3(VelkaroProcessData*) override { return true; }

    int mSetUps = 0;

private:
    Faults mFaults;
    ProcessorInfo mRecord;
};

// Makes engines that share one set of faults and remembers the last one made, so that a test can
// look inside an engine the handler otherwise hides from it.
class FailingFactory final : public IProcessorFactory
{
public:
    explicit FailingFactory(const Faults& faults) : mFaults(faults) {}
    uint32_t GetInterfaceVersion() override { return 3; }
    IProcessor* CreateProcessor() override
    {
        // The factory keeps this pointer for the tests but does not delete it, so it may be read
        // only while the engine is still alive; the tests read it with the handler still in scope.
        mCreated = new FailingEngine(mFaults);
        return mCreated;
    }

    // Stays null until an engine is asked for, so the tests assert on it before they read the
    // set-up count.
    FailingEngine* mCreated = nullptr;

private:
    Faults mFaults;
};

// The handler call whose answer a case checks. It also decides which calls come before it, in the
// switch of the test below.
enum class Step
{
    Initialize,
    SetUp,
    Terminate,
};

TEST(PlugInHandler, FailuresAnswerFalseAndSayWhyInTheirOwnWords)
{
    struct Case
    {
        const char* what;
        Faults faults;
        // The handler is then built on a null factory, and the case's faults play no part.
        bool noFactory;
        Step failing; // the steps before it are done first and succeed
        bool result;
        // Read twice: as the state expected at the end and, in the set-up rows, as whether
        // Initialize is called first. A set-up row with true therefore needs faults that let
        // Initialize succeed.
        bool initialized;
        const char* category;
        const char* head; // the message, or how it begins
        const char* tail; // how it ends; the whole message when head is empty
    };
    // "No parameters" and "repeated names" expect true: both are logged at level error, yet the
    // handler ends up initialized. The other rows answer false. "Repeated names" leaves the tail
    // empty, which accepts whatever follows the name in the message.
    const Case cases[] = {
        {"no processor",
         {},
         true,
         Step::Initialize,
         false,
         false,
         "process",
         "",
         "Processor has not been initialized"},
        {"init refused",
         {.initFails = true},
         false,
         Step::Initialize,
         false,
         false,
         "process",
         "",
         "Processor init failed"},
        {"parameter info refused",
         {.infoFailsAt = 1},
         false,
         Step::Initialize,
         false,
         false,
         "process",
         "",
         "ERROR : Processor Parameters info can not be accessed for idx 1"},
        {"no parameters",
         {.parameterCount = 0},
         false,
         Step::Initialize,
         true,
         true,
         "process",
         "assert fail  => inProcessor.GetInfo().mParameterNumber != 0\nat file : PlugInHandler +",
         "\nERROR : inProcessor.GetInfo().mParameterNumber empty !"},
        {"repeated names",
         {.sameNames = true},
         false,
         Step::Initialize,
         true,
         true,
         "process",
         "Duplicate param name: Level",
         ""},
        {"set up before init",
         {},
         false,
         Step::SetUp,
         false,
         false,
         "init",
         "",
         "PlugInHandler : audio engine not yet initialized"},
        {"block of 4096",
         {.blockSize = 4096},
         false,
         Step::SetUp,
         false,
         true,
         "process",
         "",
         "New buffer size (4096) is bigger than max allowed (4096)"},
        {"terminate before init",
         {},
         false,
         Step::Terminate,
         false,
         false,
         "process",
         "",
         "ERROR : Handler is not initialized, always call initialize first"},
    };
    Velkaro::Testing::TempRoot root("tavorin-handler");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared before the factory and the handler, so it is destroyed after them and still
        // there for anything the handler logs on its way out. The two categories are the ones the
        // rows look in.
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nprocess debug\ninit debug\n");
        FailingFactory factory(c.faults);
        PlugInHandler handler("failing", c.noFactory ? nullptr : &factory);
        bool result = false;
        switch (c.failing)
        {
        case Step::Initialize:
            result = handler.Initialize(nullptr, false);
            break;
        case Step::SetUp:
            // False for "set up before init", which goes straight to the set-up; true for "block
            // of 4096", where Initialize must succeed for the block size to be what is refused. A
            // failed ASSERT ends the whole test, not just this row.
            if (c.initialized)
                ASSERT_TRUE(handler.Initialize(nullptr, false));
            // The row that skips Initialize also expects an engine to exist after this call, so
            // making the engine must not be left to Initialize.
            result = handler.SetUpProcessing(ProcessSetup{44100.0f});
            // A refused set-up never reaches the engine.
            ASSERT_NE(factory.mCreated, nullptr);
            EXPECT_EQ(factory.mCreated->mSetUps, 0);
            break;
        case Step::Terminate:
            result = handler.Terminate();
            break;
        }
        EXPECT_EQ(result, c.result);
        // A refused Initialize must not leave the handler half initialized, and a refused set-up
        // must not take back an initialization that succeeded before it.
        EXPECT_EQ(handler.IsInitialized(), c.initialized);
        EXPECT_TRUE(Velkaro::WrapperLib::Testing::LoggedError(log, c.category, c.head, c.tail));
    }
}

// The engine's block must fit one 4096-float channel buffer: 4095 frames is
// the largest it may ask for, and a block of no frames is refused too. A
// taken size becomes the rebufferizer's and the engine is set up; a refused
// one leaves the rebufferizer and the engine as they were.
TEST(PlugInHandler, SetUpTakesEngineBlocksThatFitTheChannelBuffers)
{
    struct Case
    {
        uint32_t blockSize;
        bool taken;
    };
    // The rows step over the limit one frame at a time, 4094 to 4097, and take both sides of the
    // lower end, 0 and 1.
    const Case cases[] = {{4094, true}, {4095, true}, {4096, false}, {4097, false}, {1, true}, {0, false}};
    Velkaro::Testing::TempRoot root("tavorin-handler-block");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blockSize);
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nprocess debug\n");
        // The other faults keep their defaults, so Initialize succeeds and the block size alone
        // decides the outcome.
        FailingFactory factory(Faults{.blockSize = c.blockSize});
        PlugInHandler handler("block", &factory);
        ASSERT_TRUE(handler.Initialize(nullptr, false));
        // Taken after Initialize and before the set-up, so that a refusal is measured against the
        // size it had to leave alone rather than against a fixed number.
        const uint32_t before = handler.GetRebufferizer().GetBlockSize();
        EXPECT_EQ(handler.SetUpProcessing(ProcessSetup{44100.0f}), c.taken);
        ASSERT_NE(factory.mCreated, nullptr);
        // A taken set-up reaches the engine exactly once; a second call would fail this as surely
        // as none.
        EXPECT_EQ(factory.mCreated->mSetUps, c.taken ? 1 : 0);
        EXPECT_EQ(handler.GetRebufferizer().GetBlockSize(), c.taken ? c.blockSize : before);
        EXPECT_EQ(
            log.Contains("process", "notice",
                         "Changed rebufferized buffer size to " + std::to_string(c.blockSize) + " samples"),
            c.taken);
        // Both kinds of refusal share one wording, so the row of 0 expects "New buffer size (0) is
        // bigger than max allowed (4096)". A taken size must not log it.
        EXPECT_EQ(Velkaro::WrapperLib::Testing::LoggedError(log, "process", "",
                                                            "New buffer size (" +
                                                                std::to_string(c.blockSize) +
                                                                ") is bigger than max allowed (4096)"),
                  !c.taken);
    }
}

// What the engine writes to its handler's log lands in the "external"
// category at the level its type names.
TEST(PlugInHandler, EngineMessagesAreLoggedAtTheLevelTheirTypeNames)
{
    struct Case
    {
        int type;
        const char* level;
    };
    // Type 3 has no level of its own and is expected at notice, like 0.
    const Case cases[] = {{2, "error"}, {1, "warning"}, {0, "notice"}, {3, "notice"}};
    Velkaro::Testing::TempRoot root("tavorin-handler-messages");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nexternal debug\n");
        // Neither a factory nor an Initialize is needed for the handler to pass messages on.
        PlugInHandler handler("messages", nullptr);
        const std::string text = "engine says " + std::to_string(c.type);
        handler.LogMessage(text.c_str(), c.type);
        EXPECT_TRUE(log.Contains("external", c.level, text));
        // One message gives one line: nothing is logged twice, and building a handler without a
        // factory adds no line to this log.
        EXPECT_EQ(log.GetLines().size(), 1u);
    }
}

} // namespace
