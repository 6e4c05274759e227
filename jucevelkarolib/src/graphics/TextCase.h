#pragma once

#include <string>

#include <juce_core/juce_core.h>

namespace Velkaro::JuceVelkaroLib
{

// Upper case by characters, whatever the process locale: the toolkit's own
// conversion follows the C locale, which leaves every non-ASCII letter alone,
// and a byte-wise conversion would corrupt UTF-8 sequences.
juce::String ToUpperCase(const juce::String& text);
std::string ToUpperCaseUtf8(const std::string& text);

} // namespace Velkaro::JuceVelkaroLib
