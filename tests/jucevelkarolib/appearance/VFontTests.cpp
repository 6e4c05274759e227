/*
 * Tests how VFont finds a font for a name and what it remembers. A name may be a toolkit
 * placeholder, an installed typeface, a font embedded in the program or a file in the resource
 * folders; a name that matches none throws, while a file that holds no font yields the default
 * one. Loaded fonts are cached, and the family is mapped back to the first name requested for it.
 * Where caching is tested, the number of log lines shows whether a request was answered from the
 * cache.
 */
#include "AppearanceFixture.h"
#include "basictools/Exception.h"
#include "tests/support/LogCapture.h"

using Velkaro::CException;
using Velkaro::JuceVelkaroLib::VFont;
using namespace AppearanceTest;

namespace
{

class VFontTest : public Fixture
{
protected:
    VFont& Fonts() { return *CSingleton<VFont>::GetInstance(); }

    // Binary mode keeps the bytes exact, and a file that cannot be opened gives an empty string.
    static std::string ReadBytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string FailureText(const std::string& name)
    {
        try
        {
            Fonts().GetFont(name);
        }
        catch (const CException& exception)
        {
            return exception.what();
        }
        return "(loaded)";
    }
};

struct ShippedFont
{
    const char* mFile;
    const char* mFamily;
    juce::juce_wchar mGlyph; // a character the font must draw
};

const ShippedFont kShippedFonts[] = {
    {"Inter-Regular.ttf", "Inter", 'A'},
    {"Velkaro.ttf", "Velkaro Icons", 0xE905},
    {"fontawesome-webfont.ttf", "FontAwesome", 0xF00D},
};

TEST_F(VFontTest, ShippedFontsAreEmbeddedAsTheFilesInTheTree)
{
    for (const ShippedFont& font : kShippedFonts)
    {
        const VFont::EmbeddedFont* embedded = VFont::FindEmbeddedFont(font.mFile);
        ASSERT_NE(embedded, nullptr) << font.mFile;
        const std::string onDisk =
            ReadBytes(fs::path(TAVORIN_SOURCE_DIR) / "resources" / "fonts" / font.mFile);
        // The embedded copy must equal the file in the source tree byte for byte, so the program
        // has to be rebuilt after a font file changes.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(embedded->mData), embedded->mSize), onDisk)
            << font.mFile;

        juce::Typeface::Ptr typeface =
            juce::Typeface::createSystemTypefaceFor(embedded->mData, embedded->mSize);
        ASSERT_NE(typeface, nullptr) << font.mFile;
        EXPECT_EQ(typeface->getName().toStdString(), font.mFamily);
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions(juce::String::charToString(font.mGlyph), glyphs, offsets);
        ASSERT_EQ(glyphs.size(), 1) << font.mFile;
        // Glyph index 0 is the font's missing-glyph shape, so a character the font really draws
        // has to map to an index above 0.
        EXPECT_GT(glyphs[0], 0) << font.mFile << " has no glyph for " << std::hex
                                << static_cast<unsigned>(font.mGlyph);
    }
    EXPECT_EQ(VFont::FindEmbeddedFont("Missing.ttf"), nullptr);
}

TEST_F(VFontTest, LoadsShippedFontsByFileNameAndRemembersTheRequestedName)
{
    for (const ShippedFont& font : kShippedFonts)
    {
        const juce::Font loaded = Fonts().GetFont(font.mFile);
        // Requests go by file name, but the font reports its family: Velkaro.ttf comes back as
        // Velkaro Icons. GetRequestedName leads from the family to the file name, and returns an
        // unknown family as it is.
        EXPECT_EQ(loaded.getTypefaceName().toStdString(), font.mFamily);
        EXPECT_FLOAT_EQ(loaded.getHeight(), 14.0f);
        EXPECT_EQ(Fonts().GetRequestedName(font.mFamily), font.mFile);
    }
    EXPECT_EQ(Fonts().GetRequestedName("Unknown Family"), "Unknown Family");
}

TEST_F(VFontTest, PlaceholderNamesGiveTheToolkitDefaultFontsWithoutLookingForAFile)
{
    Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui info\n");
    struct Case
    {
        const char* mName;
        juce::String mToolkitName;
    };
    const Case cases[] = {
        {"<Sans-Serif>", juce::Font::getDefaultSansSerifFontName()},
        {"<Serif>", juce::Font::getDefaultSerifFontName()},
        {"<Monospaced>", juce::Font::getDefaultMonospacedFontName()},
    };
    for (const Case& c : cases)
    {
        // Pins the toolkit's own strings, so the literals in the table stand for its placeholders
        // in the checks that follow.
        EXPECT_EQ(c.mToolkitName.toStdString(), c.mName) << "the toolkit's placeholder";
        const juce::Font font = Fonts().GetFont(c.mName);
        EXPECT_EQ(font.getTypefaceName().toStdString(), c.mName);
        EXPECT_EQ(Fonts().GetRequestedName(c.mName), c.mName);
    }
    for (const std::string& line : log.GetLines())
        EXPECT_EQ(line.find("not available on the system"), std::string::npos) << line;
}

TEST_F(VFontTest, AFontFileInTheResourceFoldersIsLoadedFromThere)
{
    // A copy of the icon font under a name that is not embedded.
    WriteFile(mResources / "fonts" / "Custom.ttf",
              ReadBytes(fs::path(TAVORIN_SOURCE_DIR) / "resources" / "fonts" / "Velkaro.ttf"));
    EXPECT_EQ(Fonts().GetFont("Custom.ttf").getTypefaceName().toStdString(), "Velkaro Icons");
    // The first name asked for keeps the family.
    EXPECT_EQ(Fonts().GetRequestedName("Velkaro Icons"), "Custom.ttf");
    // Both files carry the same family. Asking for the second one does not overwrite the name
    // recorded by the first.
    Fonts().GetFont("Velkaro.ttf");
    EXPECT_EQ(Fonts().GetRequestedName("Velkaro Icons"), "Custom.ttf");
}

TEST_F(VFontTest, AMissingFontIsLoggedAndSearchedForOnEveryRequest)
{
    Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui info\n");
    const std::string expected = "Font Later.ttf not existing on folder fonts/";
    // Captures the log by reference and counts afresh on each call, so the results are running
    // totals: 2 after two failures, 3 once the file is there, and still 3 after the cached
    // request.
    const auto notAvailableLines = [&log]
    {
        int count = 0;
        for (const std::string& line : log.GetLines())
            if (line.find("Font Later.ttf not available on the system") != std::string::npos)
                ++count;
        return count;
    };
    EXPECT_EQ(FailureText("Later.ttf").rfind(expected + "(LoadFont:", 0), 0u);
    EXPECT_EQ(FailureText("Later.ttf").rfind(expected + "(LoadFont:", 0), 0u);
    EXPECT_EQ(notAvailableLines(), 2) << "each request logs the name and looks again";

    // A font that appears later (in a resource folder) is found by the same
    // cache, without destroying it.
    WriteFile(mResources / "fonts" / "Later.ttf",
              ReadBytes(fs::path(TAVORIN_SOURCE_DIR) / "resources" / "fonts" / "Velkaro.ttf"));
    // The line is logged even though this request succeeds, because the name is no installed
    // typeface.
    EXPECT_EQ(FailureText("Later.ttf"), "(loaded)");
    EXPECT_EQ(Fonts().GetFont("Later.ttf").getTypefaceName().toStdString(), "Velkaro Icons");
    EXPECT_EQ(notAvailableLines(), 3) << "a cached font is neither logged nor read again";
}

TEST_F(VFontTest, InstalledTypefaceNamesMatchOnlyInTheirExactCase)
{
    const juce::StringArray installed = juce::Font::findAllTypefaceNames();
    if (installed.isEmpty())
        GTEST_SKIP() << "no typeface installed";
    const std::string name = installed[0].toStdString();
    EXPECT_EQ(Fonts().GetFont(name).getTypefaceName().toStdString(), name);

    // A name already in capitals would not change under toUpperCase, so it is lowered instead:
    // Arial would become ARIAL, and ARIAL arial.
    const std::string otherCase = installed[0].toUpperCase() == installed[0]
                                      ? installed[0].toLowerCase().toStdString()
                                      : installed[0].toUpperCase().toStdString();
    EXPECT_EQ(FailureText(otherCase).rfind("Font " + otherCase + " not existing on folder fonts/", 0), 0u);
}

TEST_F(VFontTest, AFileThatHoldsNoFontGivesTheDefaultFontAndIsNotCached)
{
    Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui info\n");
    const std::string inter =
        ReadBytes(fs::path(TAVORIN_SOURCE_DIR) / "resources" / "fonts" / "Inter-Regular.ttf");
    struct Case
    {
        const char* mFile;
        std::string mBytes;
    };
    // Truncated.ttf begins with genuine font data but stops after 64 bytes, so a plausible start
    // is not enough.
    const Case cases[] = {
        {"Text.ttf", "not a font at all"},
        {"Empty.ttf", ""},
        {"Truncated.ttf", inter.substr(0, 64)},
    };
    const juce::String defaultTypeface = juce::Font().getTypefaceName();
    for (const Case& c : cases)
    {
        WriteFile(mResources / "fonts" / c.mFile, c.mBytes);
        // Unlike a missing file, which throws, unusable content gives the default typeface. Two
        // requests are made so that the count below can tell a cached answer, one line, from a
        // repeated read, two lines.
        for (int request = 0; request < 2; ++request)
            EXPECT_EQ(Fonts().GetFont(c.mFile).getTypefaceName(), defaultTypeface) << c.mFile;
        const std::string name = c.mFile;
        EXPECT_TRUE(log.Contains("gui", "error", "Font " + name + " could not be loaded.")) << c.mFile;
        int notAvailable = 0;
        // Counting by name keeps the cases apart, as one log collects the lines of all three.
        for (const std::string& line : log.GetLines())
            if (line.find("Font " + name + " not available on the system") != std::string::npos)
                ++notAvailable;
        EXPECT_EQ(notAvailable, 2) << c.mFile << ": nothing is cached, each request reads the file again";
    }
}

} // namespace
