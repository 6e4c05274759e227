#pragma once

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "basictools/MultiThreadLoader.h"
#include "basictools/Resources.h"
#include "tests/support/TempRoot.h"
#include "tests/wrapperlib/WrapperLogLines.h"
#include "wrapperlib/src/contents/ContentLoader.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"

namespace wrapperlib_test
{

// A loader that reads a fixture as the main instrument (processors, MIDI CC
// helpers, mandatory controls) into an instrument table of its own, so that
// fixtures never meet each other's descriptors in the process-wide tables.
class FixtureLoader : public Velkaro::WrapperLib::ContentLoader
{
public:
    FixtureLoader(uint32_t instrument, bool main, bool testHost, std::vector<std::string> controllers,
                  Velkaro::WrapperLib::HostKind hostKind = Velkaro::WrapperLib::HostKind::Unknown)
        : ContentLoader(instrument, std::move(controllers)), mMain(main), mTestHost(testHost),
          mHostKind(hostKind)
    {
    }

protected:
    bool IsMainInstrument() const override { return mMain; }
    bool IsFrameworkTestHost() const override { return mTestHost; }
    Velkaro::WrapperLib::HostKind GetHostKind() const override { return mHostKind; }

private:
    bool mMain;
    bool mTestHost;
    Velkaro::WrapperLib::HostKind mHostKind;
};

struct FixtureOptions
{
    bool mMain = false;
    bool mTestHost = true;
    std::vector<std::string> mControllers;
    // The host application's name the read is given, and the host the
    // controller detects.
    std::string mHost;
    Velkaro::WrapperLib::HostKind mHostKind = Velkaro::WrapperLib::HostKind::Unknown;
    // Given to the loader as the call once the processors are listed.
    std::function<void()> mProcessorsListed;
};

// Contents files written into a private resources folder and read there.
class ContentFixture
{
public:
    // The log keeps the given categories ("category level" lines).
    explicit ContentFixture(const std::string& logCategories = "description debug\ngui error\ntiming error\n")
        : mRoot("tavorin-content"), mLog(logCategories)
    {
        CSingleton<Velkaro::Resources>::GetInstance()->AddNewResourcesPath(mRoot.GetPath().string());
        Velkaro::WrapperLib::ProcessorDescriptors* processors =
            CSingleton<Velkaro::WrapperLib::ProcessorDescriptors>::GetInstance();
        if (!processors->Contains("FixtureEngine"))
            processors->Add("./libfixture.so", "FixtureEngine", true);
    }

    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = mRoot.File(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    // The file of one processor ("FixtureEngine") around the given body.
    static std::string Contents(const std::string& body,
                                const std::string& rootAttributes = "version=\"1.0.0\"")
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode " + rootAttributes +
               ">\n<processor instance=\"FixtureEngine\" libname=\"fixture\" libpath=\".\"/>\n" + body +
               "\n</rootnode>\n";
    }

    // A fresh row of the process-wide tables: past every row another test
    // of the program has already filled, whatever order the tests run in.
    static uint32_t NextInstrument()
    {
        static std::atomic<uint32_t> next{100};
        const auto used = static_cast<uint32_t>(
            CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance()->GetCount());
        uint32_t candidate = next++;
        if (candidate < used)
        {
            candidate = used;
            next = used + 1;
        }
        return candidate;
    }

    int LoadText(const std::string& text, const FixtureOptions& options = {})
    {
        mInstrument = NextInstrument();
        const std::string path = Write("contents" + std::to_string(mInstrument) + ".xml", text);
        FixtureLoader loader(mInstrument, options.mMain, options.mTestHost, options.mControllers,
                             options.mHostKind);
        loader.SetProcessorsListedCall(options.mProcessorsListed);
        return loader.Load(path, options.mHost);
    }

    int Load(const std::string& body, const FixtureOptions& options = {})
    {
        return LoadText(Contents(body), options);
    }

    Velkaro::WrapperLib::ParameterDescriptors& Tables() const
    {
        return CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance()->GetAt(mInstrument);
    }

    const Velkaro::WrapperLib::ParamDescriptor& Param(const std::string& name) const
    {
        const auto id = Tables().GetIdByName(name);
        static const Velkaro::WrapperLib::ParamDescriptor none;
        return id ? Tables().GetDescriptor(*id) : none;
    }

    const LogLines& Log() const { return mLog; }
    bool Logged(const std::string& piece) const { return mLog.ContainsText(piece); }
    const std::filesystem::path& Folder() const { return mRoot.GetPath(); }

private:
    Velkaro::Testing::TempRoot mRoot;
    LogLines mLog;
    uint32_t mInstrument = 0;
};

} // namespace wrapperlib_test
