#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "basictools/Exception.h"
#include "basictools/Resources.h"
#include "jucevelkarolib/src/DeclarativeUI/IParameterController.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelkarolib/src/VColour.h"
#include "jucevelkarolib/src/VFont.h"
#include "jucevelkarolib/src/VLookAndFeel.h"
#include "jucevelkarolib/src/VelkaroImageManager.h"

namespace BuilderTest
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;
using Velkaro::JuceVelkaroLib::DeclarativeUI::UIBuilder;
using Node = rapidxml::xml_node<char>;

inline constexpr const char* kUtilsSource = "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils";
inline constexpr const char* kBuilderSource = "jucevelkarolib/src/DeclarativeUI/UIBuilder";

// One temporary root per test program, set before any singleton reads the
// special folders, so nothing touches the real home.
inline const fs::path& TestRoot()
{
    static const fs::path root = [] {
        fs::path path = fs::temp_directory_path() /
                        ("tavorin-builder-" + std::to_string(static_cast<long long>(::getpid())));
        fs::remove_all(path);
        fs::create_directories(path);
        ::setenv("TAVORIN_ROOT", path.c_str(), 1);
        static const std::string* const removeAtExit = new std::string(path.string());
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(*removeAtExit, ignored);
        });
        return path;
    }();
    return root;
}

inline void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A parsed XML text kept alive with its document.
struct Xml
{
    explicit Xml(const std::string& text) : mText(text + '\0') { mDocument.parse<0>(mText.data()); }
    const Node* Root() const { return mDocument.first_node(); }

    std::string mText;
    rapidxml::xml_document<char> mDocument;
};

// The call must throw a CException whose text is message + "(" + file + ":"
// + a line number + ")".
inline void ExpectFailure(const std::function<void()>& call, const std::string& message, const std::string& file)
{
    try
    {
        call();
        ADD_FAILURE() << "no exception; expected: " << message;
    }
    catch (const Velkaro::CException& error)
    {
        const std::string text = error.what();
        const std::string prefix = message + "(" + file + ":";
        ASSERT_EQ(text.substr(0, prefix.size()), prefix) << text;
        const std::string rest = text.substr(prefix.size());
        ASSERT_FALSE(rest.empty());
        EXPECT_EQ(rest.back(), ')') << text;
        EXPECT_EQ(rest.find_first_not_of("0123456789"), rest.size() - 1) << text;
    }
}

// A parameter as the plug-in side would show it to the builder.
struct FakeParameter
{
    std::string displayName;
    std::vector<std::string> items;
    float value = 0.0f;
    std::string valueText;
    int setValueCalls = 0;
};

class FakeController : public IParameterController
{
public:
    explicit FakeController(FakeParameter& parameter) : mParameter(parameter) {}

    float GetValue() override { return mParameter.value; }
    int GetItemCount() override { return static_cast<int>(mParameter.items.size()); }
    int GetItemIndex() override
    {
        const int count = GetItemCount();
        if (count < 1)
            return 0;
        return std::clamp(static_cast<int>(mParameter.value * static_cast<float>(count)), 0, count - 1);
    }
    const std::vector<std::string>& GetItemNames() override { return mParameter.items; }
    const std::string& GetDisplayName() override { return mParameter.displayName; }
    std::string GetValueText() override { return mParameter.valueText; }
    void SetValue(bool, float value) override
    {
        mParameter.value = value;
        ++mParameter.setValueCalls;
    }

private:
    FakeParameter& mParameter;
};

// A builder whose parameters are a table by decimal id.
class TestBuilder : public UIBuilder
{
public:
    explicit TestBuilder(SmartComponent* root = nullptr, int slot = 0) : UIBuilder(root, slot) {}

    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled*) override
    {
        const auto found = mParameters.find(id);
        if (found == mParameters.end())
            return nullptr;
        return std::make_unique<FakeController>(found->second);
    }

    std::map<std::uint32_t, FakeParameter> mParameters;
    bool mSoundDesign = false;
    std::optional<std::vector<std::string>> mProductIds;

protected:
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    const std::vector<std::string>* GetPresetBrowserProductIds() const override
    {
        return mProductIds ? &*mProductIds : nullptr;
    }
};

// The toolkit is up, each test has a fresh resources folder, and the
// appearance singletons are destroyed before the toolkit goes down.
class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        mResources = TestRoot() / ("resources-" + std::to_string(++counter));
        fs::create_directories(mResources);
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(mResources.string());
    }

    void TearDown() override
    {
        CSingleton<Velkaro::JuceVelkaroLib::VLookAndFeel>::DestroyInstance();
        CSingleton<Velkaro::JuceVelkaroLib::VFont>::DestroyInstance();
        CSingleton<Velkaro::JuceVelkaroLib::VColour>::DestroyInstance();
        CSingleton<Velkaro::JuceVelkaroLib::VelkaroImageManager>::DestroyInstance();
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    fs::path mResources;
};

} // namespace BuilderTest
