#pragma once

#include <string>

namespace Velkaro::JuceVelkaroLib
{

// The flag words of the GUI XML for sides and corners ("t", "bl", "a", or a
// number: 1 means all four, any other number none). The result holds only
// VDrawable::Sides bits (0..15). name only appears in messages. Throws
// CException "Bad corner flag for drawable ..." or "Unknown Corner flag ...".
int GetSidesFromAttribute(const std::string& text, const std::string& name);

// Justification words ("c", "tl", "b", "j") or raw justification flags as a
// number. Throws CException for a bad word, an unknown letter, or two
// horizontal or two vertical flags.
int GetJustificationFromAttribute(const std::string& text, const std::string& name);

} // namespace Velkaro::JuceVelkaroLib
