#include "jucevelkarolib/src/appearance/VFont.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "platform/toolkit/FontData.h"

// Generated at build time from resources/fonts (see jucevelkarolib/CMakeLists.txt).
namespace Velkaro::JuceVelkaroLib::EmbeddedFontData
{
extern const VFont::EmbeddedFont kFonts[];
extern const std::size_t kFontCount;
} // namespace Velkaro::JuceVelkaroLib::EmbeddedFontData

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kFontsFolder = "fonts/";
constexpr float kLoadedFontHeight = 14.0f;
// The toolkit's names of its default sans-serif, serif and monospaced fonts.
constexpr const char* kPlaceholderNames[] = {"<Sans-Serif>", "<Serif>", "<Monospaced>"};

juce::String ToJuce(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}
} // namespace

VFont::VFont()
{
    mTypefaceNames = juce::Font::findAllTypefaceNames();
    for (const char* placeholder : kPlaceholderNames)
        mTypefaceNames.add(placeholder);
}

VFont::~VFont() = default;

bool VFont::IsSystemTypeface(const std::string& name) const
{
    // Exact comparison: a name in another letter case is taken for a file.
    const juce::String wanted = ToJuce(name);
    for (const juce::String& typeface : mTypefaceNames)
        if (typeface == wanted)
            return true;
    return false;
}

juce::Font VFont::GetFont(const std::string& name)
{
    if (const auto found = mFonts.find(name); found != mFonts.end())
        return found->second;

    juce::Font font;
    if (IsSystemTypeface(name))
    {
        font.setTypefaceName(ToJuce(name));
    }
    else
    {
        GetLogger().Log("gui", CLog::Info, "Font ", name, " not available on the system");
        // A failure caches nothing: the next request searches the resource
        // folders again, so a font that appears later (another folder) is
        // found without a new cache.
        const juce::Typeface::Ptr typeface = LoadFont(name);
        if (typeface == nullptr)
        {
            GetLogger().Log("gui", CLog::Error, "Font ", name, " could not be loaded.");
            return juce::Font();
        }
        font = juce::Font(typeface).withHeight(kLoadedFontHeight);
    }

    const std::string typefaceName = font.getTypefaceName().toStdString();
    mRequestedNames.emplace(typefaceName, name);
    mFonts.emplace(name, font);
    return font;
}

juce::Typeface::Ptr VFont::LoadFont(const std::string& name)
{
    std::string path;
    if (!CSingleton<Resources>::GetInstance()->FindFile(kFontsFolder + name, path, true))
    {
        if (const EmbeddedFont* embedded = FindEmbeddedFont(name))
            return juce::Typeface::createSystemTypefaceFor(embedded->mData, embedded->mSize);
        ThrowCException("Font " + name + " not existing on folder fonts/", {"LoadFont"});
    }

    CSingleton<VelkaroImageManager>::GetInstance()->CheckPathCase(path);

    std::ifstream file(path, std::ios::binary);
    if (!file)
        ThrowCException("Failed to open file " + path, {"LoadFont"});
    const std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The toolkit would crash on a block its font engine refuses.
    if (!Platform::IsReadableFontData(data.data(), data.size()))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.data(), data.size());
}

std::string VFont::GetRequestedName(const std::string& typefaceName) const
{
    if (const auto found = mRequestedNames.find(typefaceName); found != mRequestedNames.end())
        return found->second;
    return typefaceName;
}

const VFont::EmbeddedFont* VFont::FindEmbeddedFont(const std::string& name)
{
    for (std::size_t i = 0; i < EmbeddedFontData::kFontCount; ++i)
        if (name == EmbeddedFontData::kFonts[i].mName)
            return &EmbeddedFontData::kFonts[i];
    return nullptr;
}

} // namespace Velkaro::JuceVelkaroLib
