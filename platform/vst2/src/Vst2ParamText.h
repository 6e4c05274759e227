#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <cstddef>
#include <string>

namespace Velkaro::Vst2 {

// The texts a VST2 host reads for a parameter, in the sizes hosts give.
//
// The ABI names 8 bytes for each; hosts hand larger buffers, and the common
// ones hold a name of 32 characters and a unit or shown value of 24, each
// with its end. Every text goes out as UTF-8, never cut inside a sequence.
constexpr size_t kHostParamNameLength = 32;
constexpr size_t kHostParamValueLength = 24;

// A VST3 text (UTF-16, at most 128 units) as UTF-8; a unit that is not
// part of a valid pair reads as U+FFFD.
std::string utf8FromVst3 (const Steinberg::Vst::TChar* text);

// The longest start of text that fits in `bytes` bytes without cutting a
// UTF-8 sequence.
std::string utf8Start (const std::string& text, size_t bytes);

// The text without a UTF-8 sequence its end cuts short (a host's text cut at a
// byte count).
std::string utf8WholeSequences (const std::string& text);

// Writes text into a host buffer of `size` bytes, its end included: what
// does not fit is left off at a sequence boundary.
void copyUtf8ToHost (char* dest, size_t size, const std::string& text);

// A parameter's name shortened to `bytes` bytes so that its start still
// tells the control: a name that fits stays as it is; a longer one has its
// words abbreviated and filler words left out, its zone, slot and control
// words kept first, and only then is its end left off, at a whole word.
std::string shortParamName (const std::string& name, size_t bytes = kHostParamNameLength);

} // namespace Velkaro::Vst2
