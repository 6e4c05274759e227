/*
 * Common ground for the builder tests: a check for the text of a thrown CException, and a builder
 * that runs without a plug-in behind it. TestBuilder looks parameters up in its own table and
 * hands out FakeController objects that read and write the table's entries directly. A test
 * therefore fills mParameters before building, and later finds in the same entry what the widgets
 * wrote.
 */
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
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "tests/jucevelkarolib/support/ToolkitFixture.h"

namespace BuilderTest
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;
using Velkaro::JuceVelkaroLib::DeclarativeUI::UIBuilder;
using Node = rapidxml::xml_node<char>;

// Spelled as the messages print it, with DeclarativeUI in capitals and no extension, unlike the
// include paths. ExpectFailure compares it character by character.
inline constexpr const char* kUtilsSource = "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils";
inline constexpr const char* kBuilderSource = "jucevelkarolib/src/DeclarativeUI/UIBuilder";

using ToolkitTest::Fixture;
using ToolkitTest::TestRoot;
using ToolkitTest::WriteFile;
using ToolkitTest::Xml;

// The call must throw a CException whose text is message + "(" + file + ":"
// + a line number + ")".
inline void ExpectFailure(const std::function<void()>& call, const std::string& message,
                          const std::string& file)
{
    try
    {
        call();
        ADD_FAILURE() << "no exception; expected: " << message;
    }
    catch (const Velkaro::CException& error)
    {
        const std::string text = error.what();
        const std::string prefix = message + "(";
        // A fatal assertion leaves only this helper, so the calling test carries on with its next
        // check.
        ASSERT_EQ(text.substr(0, prefix.size()), prefix) << text;
        // A file given by the compiler may be absolute or relative to the
        // build folder (a compiler cache rewrites it): only its tail counts.
        const std::size_t colon = text.rfind(':');
        ASSERT_NE(colon, std::string::npos) << text;
        // Ensures that the last colon lies behind the message; otherwise the subtraction below
        // would wrap around.
        ASSERT_GE(colon, prefix.size()) << text;
        const std::string where = text.substr(prefix.size(), colon - prefix.size());
        EXPECT_TRUE(where == file || (where.size() > file.size() && where.ends_with(file) &&
                                      where[where.size() - file.size() - 1] == '/'))
            << text;
        const std::string rest = text.substr(colon + 1);
        ASSERT_FALSE(rest.empty());
        EXPECT_EQ(rest.back(), ')') << text;
        // The first character that is no digit must be the closing bracket at the very end, as in
        // "367)".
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
    // Called after each SetValue, as a listener of the parameter would be.
    std::function<void()> onSetValue;
};

// Keeps a reference, so the parameter must outlive the controller; controllers of the same
// parameter see each other's writes.
class FakeController : public IParameterController
{
public:
    explicit FakeController(FakeParameter& parameter) : mParameter(parameter) {}

    float GetValue() override { return mParameter.value; }
    int GetItemCount() override { return static_cast<int>(mParameter.items.size()); }
    int GetItemIndex() override
    {
        const int count = GetItemCount();
        // Must come before the clamp, whose upper limit would be -1 for an empty list, below its
        // lower limit.
        if (count < 1)
            return 0;
        // With four items, 0.5 gives index 2, and 1.0 gives 4, which is clamped to 3.
        return std::clamp(static_cast<int>(mParameter.value * static_cast<float>(count)), 0, count - 1);
    }
    const std::vector<std::string>& GetItemNames() override { return mParameter.items; }
    const std::string& GetDisplayName() override { return mParameter.displayName; }
    std::string GetValueText() override { return mParameter.valueText; }
    void SetValue(bool, float value) override
    {
        // Value and count are updated before the callback runs, so the callback sees the new
        // state. The value text stays as the test set it.
        mParameter.value = value;
        ++mParameter.setValueCalls;
        if (mParameter.onSetValue)
            mParameter.onSetValue();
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
        // An id that is not in the table gives a null controller.
        const auto found = mParameters.find(id);
        if (found == mParameters.end())
            return nullptr;
        return std::make_unique<FakeController>(found->second);
    }

    // Controllers refer to entries in place; a std::map does not move them when others are added,
    // but erasing one leaves its controller dangling.
    std::map<std::uint32_t, FakeParameter> mParameters;
    bool mSoundDesign = false;
    // Unset gives the builder a null pointer, whereas an empty vector gives a valid pointer to an
    // empty list.
    std::optional<std::vector<std::string>> mProductIds;

protected:
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    const std::vector<std::string>* GetPresetBrowserProductIds() const override
    {
        return mProductIds ? &*mProductIds : nullptr;
    }
};

} // namespace BuilderTest
