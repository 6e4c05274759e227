#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "jucevelkarolib/src/host/IStandaloneHost.h"

#include <string>

namespace Velkaro::WrapperLib
{
class IStandaloneHostLink;
}

namespace Velkaro::TestHost
{
// Asks a plug-in of ours whether its editor has settled (its loads done, its
// history quiet, its sample and waveform views drawn, a frame painted), over
// the standalone-host link: the plug-in answers with what has not settled.
// A plug-in without the link has nothing to ask: it counts as settled.
// Message thread only.
class CEditorSettledProbe final : public JuceVelkaroLib::IStandaloneHost
{
public:
    explicit CEditorSettledProbe(juce::AudioPluginInstance& instance);
    ~CEditorSettledProbe() override;
    CEditorSettledProbe(const CEditorSettledProbe&) = delete;
    CEditorSettledProbe& operator=(const CEditorSettledProbe&) = delete;

    // What keeps the editor from settling, in the plug-in's words; empty
    // when it has settled.
    std::string WhatIsUnsettled();

    void OnPluginNotification(int32_t kind, const char* text) override;

private:
    WrapperLib::IStandaloneHostLink* mLink = nullptr;
    bool mAnswered = false;
    std::string mAnswer;
};
} // namespace Velkaro::TestHost
