#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include <juce_graphics/juce_graphics.h>

#include "basictools/Exception.h"
#include "basictools/Singleton.h"

namespace Velkaro::JuceVelkaroLib
{

// The process-wide font cache of the GUI. A name is an installed typeface (or
// one of the toolkit's default-font placeholders) or the file name of a font
// under the resource folder "fonts/"; the fonts the library ships are also
// embedded in it, so they load when no resource folder holds them. Message
// thread only, apart from the creation of the singleton.
class VFont : public CSingleton<VFont>
{
public:
    VFont();
    ~VFont() override;

    VFont(const VFont&) = delete;
    VFont& operator=(const VFont&) = delete;

    // A copy of the cached font, loaded on first use. A name that cannot be
    // loaded throws CException and leaves nothing cached: every later request
    // logs the name and searches the resource folders again.
    juce::Font GetFont(const std::string& name);

    // Reads the font file from "fonts/" in the resource folders, else from the
    // embedded copy; throws CException when neither has it.
    juce::Typeface::Ptr LoadFont(const std::string& name);

    // The name under which the typeface of that name was first asked for, or
    // the typeface name itself when none was recorded.
    std::string GetRequestedName(const std::string& typefaceName) const;
    const std::unordered_map<std::string, std::string>& GetRequestedNames() const noexcept
    {
        return mRequestedNames;
    }

    // Whether the name is an installed typeface or a placeholder name.
    bool IsSystemTypeface(const std::string& name) const;

    // The embedded data of a shipped font file name, or null.
    struct EmbeddedFont
    {
        const char* mName;
        const unsigned char* mData;
        std::size_t mSize;
    };
    static const EmbeddedFont* FindEmbeddedFont(const std::string& name);

private:
    std::map<std::string, juce::Font> mFonts;
    juce::StringArray mTypefaceNames;
    std::unordered_map<std::string, std::string> mRequestedNames;
};

} // namespace Velkaro::JuceVelkaroLib
