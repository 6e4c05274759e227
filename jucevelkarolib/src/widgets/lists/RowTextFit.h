#pragma once

#include <functional>
#include <string>

namespace Velkaro::JuceVelkaroLib
{

// A row text within a cell's width: the whole text when it fits, else its
// longest start that ends at a word's end, followed by "...", within the
// width. A first word too wide for the cell stays whole (the cell then cuts
// it). measure gives a text's drawn width.
std::string FitRowTextAtWords(const std::string& text, float width,
                              const std::function<float(const std::string&)>& measure);

} // namespace Velkaro::JuceVelkaroLib
