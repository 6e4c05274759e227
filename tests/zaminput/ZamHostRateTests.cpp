// A host that runs the instrument above the rates its engine supports
// (above 96 kHz): the editor, as it opens, warns that the sound can be
// degraded; the warning's Ok, clicked with the server's pointer, closes it,
// and once the host runs at a supported rate the editor opens without it.

#include "tests/zaminput/ZamHostedEditorFixture.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <string>

namespace Velkaro::ZamInputTests
{
namespace
{
using ZamTests::OnMessageThread;

constexpr const char* kWarning =
    "This audio engine doesn't support sample rates higher than 96kHz. The sound can be degraded.";

struct SRateRow
{
    const char* mLabel;
    double mRate;
    bool mWarned;
};

void PrintTo(const SRateRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamHostRate : public CZamHostedEditor, public testing::WithParamInterface<SRateRow>
{
protected:
    void RunAt(double rate)
    {
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512, rate};
        OnMessageThread(
            [&]
            {
                mController->setActive(false);
                ASSERT_EQ(mController->setupProcessing(setup), Steinberg::kResultOk);
                ASSERT_EQ(mController->setActive(true), Steinberg::kResultOk);
            });
    }

    // The message the editor's popup shows; empty while it is hidden.
    std::string ShownMessage(JuceVelkaroLib::MessagePopup*& popup)
    {
        std::string shown;
        OnMessageThread(
            [&]
            {
                popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(
                    mController->GetUIBuilder(0)->FindComponent(JuceVelkaroLib::MessagePopup::kName));
                if (popup != nullptr && popup->isShowing() && popup->GetMessageWidget() != nullptr)
                    shown = popup->GetMessageWidget()->GetText();
            });
        return shown;
    }
};

TEST_P(ZamHostRate, TheEditorWarnsOfARateAboveWhatTheEngineSupports)
{
    ASSERT_NO_FATAL_FAILURE(RunAt(GetParam().mRate));
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    JuceVelkaroLib::MessagePopup* popup = nullptr;
    if (!GetParam().mWarned)
    {
        EXPECT_EQ(ShownMessage(popup), "") << "a supported rate is warned of";
        return;
    }
    ASSERT_EQ(ShownMessage(popup), kWarning);
    juce::Component* ok = nullptr;
    OnMessageThread([&] { ok = popup->GetButton(0); });
    ASSERT_NE(ok, nullptr);
    ClickOnScreen(*ok);
    EXPECT_TRUE(WaitOnMessageThread([&] { return !popup->isShowing(); })) << "Ok leaves the warning open";

    // The host comes back to a supported rate: the editor opens without it.
    CloseHostedEditor(mView, mAttached);
    ASSERT_NO_FATAL_FAILURE(RunAt(48000.0));
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    EXPECT_EQ(ShownMessage(popup), "") << "the warning stays after the rate came back";
}

INSTANTIATE_TEST_SUITE_P(Rates, ZamHostRate,
                         testing::Values(SRateRow{"At96kHz", 96000.0, false},
                                         SRateRow{"At176kHz", 176400.0, true},
                                         SRateRow{"At192kHz", 192000.0, true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
} // namespace Velkaro::ZamInputTests
