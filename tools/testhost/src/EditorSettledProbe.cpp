/*
 * Sends a question over the link and returns the reply that the listener callback stored, which
 * counts only if it arrives before the sending call returns.
 */
#include "tools/testhost/src/EditorSettledProbe.h"

#include "tools/testhost/src/StandaloneHostLink.h"
#include "wrapperlib/src/vst3/IStandaloneHostLink.h"

namespace Velkaro::TestHost
{
namespace
{
// The link's message that asks, and the notification that answers.
constexpr int kSettledRequest = 2;
constexpr int kSettledAnswer = 3;
} // namespace

CEditorSettledProbe::CEditorSettledProbe(juce::AudioPluginInstance& instance)
{
    WrapperLib::IStandaloneHostLink* link = FindStandaloneHostLink(instance);
    if (link == nullptr)
        return;
    mLink = link;
    mLink->SetStandaloneHostListener(this);
}

CEditorSettledProbe::~CEditorSettledProbe()
{
    if (mLink == nullptr)
        return;
    // Detached while the link's reference is still held, so the link keeps no pointer to a
    // destroyed probe.
    mLink->SetStandaloneHostListener(nullptr);
    mLink->release();
}

std::string CEditorSettledProbe::WhatIsUnsettled()
{
    if (mLink == nullptr)
        return {};
    // Cleared first, so an earlier reply cannot pass for this one.
    mAnswered = false;
    mAnswer.clear();
    mLink->OnStandaloneHostMessage(kSettledRequest, nullptr);
    return mAnswered ? mAnswer : std::string("the plug-in did not answer whether its editor has settled");
}

void CEditorSettledProbe::OnPluginNotification(int32_t kind, const char* text)
{
    if (kind != kSettledAnswer)
        return;
    mAnswered = true;
    // Null text becomes empty, which reads as settled.
    mAnswer = text != nullptr ? text : "";
}
} // namespace Velkaro::TestHost
