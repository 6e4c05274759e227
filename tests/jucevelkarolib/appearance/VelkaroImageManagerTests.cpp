/*
 * Checks how the image manager turns names with path variables into files, and how it caches
 * images, strip frames and drawables. A fixture writes small files in distinct colours under a
 * resources folder, so one pixel tells which file was loaded. Images must be registered with
 * ReloadImage before GetImage returns them, and a skin change refreshes handles already given out.
 * The remaining tests build image headers byte by byte for the size reader, and cover the path
 * case check, file naming and the transparency test.
 */
#include <unistd.h>

#include "AppearanceFixture.h"
#include "basictools/Exception.h"

using Velkaro::JuceVelkaroLib::VelkaroImageManager;
using namespace AppearanceTest;

namespace
{

// Red marks the dark skin, blue the light one, and green the second strip frame and the plain
// image. The tests rely on these staying different from one another.
const juce::Colour kRed(0xFFFF0000);
const juce::Colour kBlue(0xFF0000FF);
const juce::Colour kGreen(0xFF00FF00);

// A resources folder with one image per skin, a strip stored as numbered
// frames, and a plain image without variables.
class ImageManagerTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        WritePng(mResources / "dark" / "knob.png", kRed);
        WritePng(mResources / "light" / "knob.png", kBlue);
        // No strip.png exists, only its numbered frames, so finding the strip depends on looking
        // for strip1.png. The light skin has a first frame but no second.
        WritePng(mResources / "dark" / "strip1.png", kRed);
        WritePng(mResources / "dark" / "strip2.png", kGreen);
        WritePng(mResources / "light" / "strip1.png", kBlue);
        // Unequal sides reveal a swap of width and height when the size is read back.
        WritePng(mResources / "plain.png", kGreen, 3, 2);
        WriteFile(
            mResources / "icon.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#ff0000"/></svg>)");
    }

    VelkaroImageManager& Images() { return *CSingleton<VelkaroImageManager>::GetInstance(); }
    // Ends with a slash so that names can be appended directly.
    std::string Folder() const { return mResources.string() + "/"; }

    // An invalid image gives the default transparent colour, which equals none of the three test
    // colours, so a failed load cannot pass for a loaded one.
    static juce::Colour Pixel(const VelkaroImageManager::ImageHandle& image)
    {
        return image->isValid() ? image->getPixelAt(0, 0) : juce::Colour();
    }
};

TEST_F(ImageManagerTest, ResolvesPathVariables)
{
    // While no skin is set the variable stays in the name instead of becoming an empty folder.
    EXPECT_EQ(Images().ResolveName("__SKIN__/knob.png"), "__SKIN__/knob.png");
    Images().SetSkin("dark");
    Images().SetResolution("2x");
    // __SIZE__ takes the resolution string as it was set, here "2x".
    EXPECT_EQ(Images().ResolveName("__SKIN__/__SIZE__/knob.png"), "dark/2x/knob.png");
    EXPECT_EQ(Images().GetSkin(), "dark");
    EXPECT_EQ(Images().GetResolution(), "2x");

    Images().GetSharedFolder();
    const std::string shared = Images().ResolveName("__SHARED__");
    // "/Shared" has 7 characters, so this compares the end of the path without fixing where the
    // folder lies.
    EXPECT_EQ(shared.substr(shared.size() - 7), "/Shared");
    EXPECT_EQ(Images().ResolveName("__SHARED__/a.png"), shared + "/a.png");
}

struct FindCase
{
    const char* mLabel;
    const char* mName;
    bool mTryStripFrame;
    bool mFound;
    const char* mFolderRelative; // folder under the resources folder where it is found
};

TEST_F(ImageManagerTest, FindsImagesAndStripsInTheResourceFolders)
{
    Images().SetSkin("dark");
    // With frame lookup on, the name may match either its first frame or the file itself; with it
    // off, only the file counts. That is why the same strip name is found in one row and missed in
    // another.
    const FindCase cases[] = {
        {"skin image", "__SKIN__/knob.png", false, true, ""},
        {"strip through its first frame", "__SKIN__/strip.png", true, true, ""},
        {"strip without looking for frames", "__SKIN__/strip.png", false, false, ""},
        {"image as strip falls back to the file", "__SKIN__/knob.png", true, true, ""},
        {"missing image", "__SKIN__/none.png", true, false, ""},
    };
    for (const FindCase& c : cases)
    {
        // A marker value, to prove that a failed search leaves the caller's string alone.
        std::string path = "untouched";
        EXPECT_EQ(Images().FindImageFile(c.mName, path, c.mTryStripFrame, true), c.mFound) << c.mLabel;
        // The written path keeps the variables so a later skin change finds other files.
        EXPECT_EQ(path, c.mFound ? Folder() + c.mName : "untouched") << c.mLabel;
    }
}

TEST_F(ImageManagerTest, RecordsUsedImagesWhileAskedTo)
{
    Images().SetSkin("dark");
    std::string path;
    Images().SetRecordUsedImages(true);
    ASSERT_TRUE(Images().FindImageFile("__SKIN__/strip.png", path, true, false));
    // The record holds the file really used: variables are replaced and the strip appears as its
    // first frame, strip1.png.
    EXPECT_EQ(Images().GetUsedImages(), std::set<std::string>{Folder() + "dark/strip1.png"});
    Images().SetRecordUsedImages(false);
    // Switching the recording off also empties the list, so results must be read before that.
    EXPECT_TRUE(Images().GetUsedImages().empty());
    ASSERT_TRUE(Images().FindImageFile("plain.png", path, false, false));
    EXPECT_TRUE(Images().GetUsedImages().empty());
}

TEST_F(ImageManagerTest, SkinChangeReloadsCachedImagesInPlace)
{
    Images().SetSkin("dark");
    // The cache key is the name with the variable still in it. That lets one entry stand for the
    // red file under "dark" and the blue one under "light".
    const std::string knob = Folder() + "__SKIN__/knob.png";
    const std::string plain = Folder() + "plain.png";
    Images().ReloadImage(knob);
    Images().ReloadImage(plain);
    const VelkaroImageManager::ImageHandle held = Images().GetImage(knob);
    const VelkaroImageManager::ImageHandle heldPlain = Images().GetImage(plain);
    EXPECT_EQ(Pixel(held), kRed);
    EXPECT_EQ(Images().GetImageFromStrip(Folder() + "__SKIN__/strip.png", 2)->getPixelAt(0, 0), kGreen);

    Images().SetSkin("light");
    // The holder sees the new pixels without asking again.
    EXPECT_EQ(Pixel(held), kBlue);
    // Comparing the handles shows that the entry was refilled in place; a new object would leave
    // earlier holders with the old pixels.
    EXPECT_EQ(Images().GetImage(knob), held);
    // Frame 1 is asked for because it is the only one the light skin has.
    EXPECT_EQ(Images().GetImageFromStrip(Folder() + "__SKIN__/strip.png", 1)->getPixelAt(0, 0), kBlue);
    // A name without variables means the same file under any skin, so its pixels and its width of
    // 3 are unchanged.
    EXPECT_EQ(Pixel(heldPlain), kGreen);
    EXPECT_EQ(heldPlain->getWidth(), 3);
}

TEST_F(ImageManagerTest, HandedOutImagesStayValidAcrossClearCache)
{
    const std::string plain = Folder() + "plain.png";
    Images().ReloadImage(plain);
    const VelkaroImageManager::ImageHandle held = Images().GetImage(plain);
    const VelkaroImageManager::ImageHandle frame = Images().GetImageFromStrip(Folder() + "dark/strip.png", 2);
    juce::Drawable* drawable = Images().GetDrawable("icon.svg");
    ASSERT_NE(drawable, nullptr);

    Images().ClearCache();
    // Holders keep their pixels; the cache itself forgot them.
    ASSERT_TRUE(held->isValid());
    EXPECT_EQ(Pixel(held), kGreen);
    EXPECT_EQ(Pixel(frame), kGreen);
    // The file is still on disk, but after clearing it would have to be registered again before
    // GetImage finds it.
    EXPECT_FALSE(Images().GetImage(plain)->isValid());
    // Drawables are not part of the cleared cache.
    EXPECT_EQ(Images().GetDrawable("icon.svg"), drawable);
}

TEST_F(ImageManagerTest, UnknownNamesGiveTheNullImageWithoutReadingFiles)
{
    // plain.png exists, yet GetImage only looks in the cache and nothing has registered this file.
    EXPECT_FALSE(Images().GetImage(Folder() + "plain.png")->isValid());
    // Different unknown names share one null image, so the handles compare equal.
    EXPECT_EQ(Images().GetImage("a"), Images().GetImage("b"));
}

TEST_F(ImageManagerTest, RemembersMissingFramesAndDrawablesUntilReloaded)
{
    const std::string strip = Folder() + "dark/strip.png";
    // These two misses must happen before the files are written, since it is the remembered
    // failure that is under test.
    EXPECT_FALSE(Images().GetImageFromStrip(strip, 7)->isValid());
    EXPECT_EQ(Images().GetDrawable("later.svg"), nullptr);

    WritePng(mResources / "dark" / "strip7.png", kBlue);
    WriteFile(mResources / "later.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>)");
    // Painting asks on every frame: the miss is not searched for again...
    EXPECT_FALSE(Images().GetImageFromStrip(strip, 7)->isValid());
    EXPECT_EQ(Images().GetDrawable("later.svg"), nullptr);
    // ...until the strip is registered again.
    Images().ReloadImageStrip(strip);
    EXPECT_EQ(Images().GetImageFromStrip(strip, 7)->getPixelAt(0, 0), kBlue);
}

TEST_F(ImageManagerTest, AMissingDrawableAtAnAbsolutePathIsLookedForAgain)
{
    // Unlike the relative name later.svg in the previous test, a miss on an absolute path is not
    // remembered, so the file is picked up once it has been written.
    const std::string absolute = Folder() + "arrives.svg";
    EXPECT_EQ(Images().GetDrawable(absolute), nullptr);
    WriteFile(mResources / "arrives.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>)");
    EXPECT_NE(Images().GetDrawable(absolute), nullptr);
}

TEST_F(ImageManagerTest, NeverReadsImagesFromTheWorkingFolder)
{
    const fs::path workingFolder = TestRoot() / "working-folder";
    WritePng(workingFolder / "cwdonly.png", kRed);
    const fs::path previous = fs::current_path();
    // The working folder belongs to the whole process. The results are therefore collected in
    // locals and the old folder is restored before they are checked.
    fs::current_path(workingFolder);

    std::string path = "untouched";
    const bool found = Images().FindImageFile("cwdonly.png", path, false, false);
    const std::string filePath = Images().GetImageFilePath("cwdonly.png");
    const bool loaded = Images().LoadImageFromFile("cwdonly.png").isValid();
    juce::Drawable* drawable = Images().GetDrawable("cwdonly.png");
    fs::current_path(previous);

    EXPECT_FALSE(found);
    EXPECT_EQ(path, "untouched");
    // An unresolved relative name may come back unchanged, so the check only rules out an absolute
    // path, which would mean that the file had been found.
    EXPECT_FALSE(filePath.size() > 0 && filePath[0] == '/');
    EXPECT_FALSE(loaded);
    EXPECT_EQ(drawable, nullptr);
}

TEST_F(ImageManagerTest, AbsolutePathsAreUsedAsWritten)
{
    const std::string absolute = Folder() + "plain.png";
    EXPECT_EQ(Images().GetImageFilePath(absolute), absolute);
    // A missing absolute path gives an empty string, and so does one starting with "~". A relative
    // name that is not found comes back as given, and one that is found becomes the full path.
    EXPECT_EQ(Images().GetImageFilePath(Folder() + "none.png"), "");
    EXPECT_EQ(Images().GetImageFilePath("~/none.png"), "");
    EXPECT_EQ(Images().GetImageFilePath("none.png"), "none.png");
    EXPECT_EQ(Images().GetImageFilePath("plain.png"), absolute);
}

TEST_F(ImageManagerTest, CaseCheckReportsPathsSpelledDifferentlyFromTheDisk)
{
    WritePng(mResources / "Knob.png", kRed);
    const std::string wrong = Folder() + "knob.png";
    const std::string right = Folder() + "Knob.png";

    Images().CheckPathCase(wrong); // off: nothing checked
    Images().SetCaseCheck(true);
    EXPECT_TRUE(Images().IsCaseCheckEnabled());
    try
    {
        Images().CheckPathCase(wrong);
        // Reached only if the call above did not throw.
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& exception)
    {
        const std::string expected = "Path " + wrong + " doesn't have the right case: expected Knob.png";
        EXPECT_EQ(std::string(exception.what()).rfind(expected, 0), 0u) << exception.what();
    }
    EXPECT_NO_THROW(Images().CheckPathCase(right));
    // Turns the outcome into text so that it can be compared by its beginning; "(passed)" matches
    // neither of the expected messages.
    const auto failure = [this](const std::string& checked)
    {
        try
        {
            Images().CheckPathCase(checked);
        }
        catch (const Velkaro::CException& exception)
        {
            return std::string(exception.what());
        }
        return std::string("(passed)");
    };
    const std::string nowhere = Folder() + "nowhere/x.png";
    // A folder that does not exist is reported with its own message, not as a wrong spelling.
    EXPECT_EQ(failure(nowhere).rfind("Internal error: path doesn't exist: " + nowhere, 0), 0u)
        << failure(nowhere);

    // A path that passed is not listed again while the check stays on;
    // switching the check off forgets it.
    fs::rename(mResources / "Knob.png", mResources / "KNOB.png");
    // The disk now says KNOB.png, but this path passed before the rename and is answered from
    // memory.
    EXPECT_EQ(failure(right), "(passed)");
    Images().SetCaseCheck(false);
    Images().SetCaseCheck(true);
    EXPECT_EQ(failure(right).rfind("Path " + right + " doesn't have the right case: expected KNOB.png", 0),
              0u)
        << failure(right);
    // The old spelling is needed again by the search at the end, which runs with the check still
    // on.
    fs::rename(mResources / "KNOB.png", mResources / "Knob.png");
    // Only absolute paths can be checked; a relative one throws.
    EXPECT_THROW(Images().CheckPathCase("relative/x.png"), Velkaro::CException);

    // Found files are checked on the way out of FindImageFile.
    std::string path;
    EXPECT_TRUE(Images().FindImageFile("Knob.png", path, false, false));
}

// The smallest start of a PNG that holds a size: 8 signature bytes, the chunk length 13, "IHDR",
// then width at offset 16 and height at 20. The explicit lengths keep the zero bytes inside the
// literals.
std::string PngHeader(uint32_t width, uint32_t height)
{
    std::string b = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8);
    // PNG stores numbers with the high byte first: 640 is 0x280 and becomes 00 00 02 80.
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            b += static_cast<char>((v >> shift) & 0xFF);
    return b + std::string(8, '\0');
}

// GIF stores the low byte first, the reverse of PNG: 300 is 0x012C and becomes 2C 01.
std::string GifHeader(uint16_t width, uint16_t height)
{
    std::string b = "GIF89a";
    b += static_cast<char>(width & 0xFF);
    b += static_cast<char>(width >> 8);
    b += static_cast<char>(height & 0xFF);
    b += static_cast<char>(height >> 8);
    return b + std::string(20, '\0');
}

// SOI, an APP0 segment of 16 bytes, then a frame header with the marker.
std::string Jpeg(unsigned char frameMarker, uint16_t width, uint16_t height)
{
    std::string b = "\xFF\xD8";
    // The segment length 0x0010 counts its own two bytes plus the 14 that follow, so a reader
    // skipping by it lands exactly on the next marker.
    b += std::string("\xFF\xE0\x00\x10", 4) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
    b += '\xFF';
    b += static_cast<char>(frameMarker);
    b += std::string("\x00\x11\x08", 3);
    // In a JPEG frame header the height comes before the width, after two length bytes and one for
    // the precision.
    b += static_cast<char>(height >> 8);
    b += static_cast<char>(height & 0xFF);
    b += static_cast<char>(width >> 8);
    b += static_cast<char>(width & 0xFF);
    return b + std::string(40, '\0');
}

struct SizeCase
{
    const char* mLabel;
    // A std::string and not a char pointer, because the bytes contain zeros and need a length.
    std::string mBytes;
    bool mKnown;
    int mWidth;
    int mHeight;
};

TEST_F(ImageManagerTest, ReadsImageSizesFromFileHeaders)
{
    // The cut-off rows pin the shortest input accepted: 24 bytes for a PNG, where the height ends,
    // and 32 for this JPEG layout. In the last row the segment claims 0x7FFF bytes, so skipping it
    // leads far beyond the 36 bytes of the file.
    const SizeCase cases[] = {
        {"png", PngHeader(640, 480), true, 640, 480},
        {"gif", GifHeader(300, 2), true, 300, 2},
        {"baseline jpeg", Jpeg(0xC0, 1024, 768), true, 1024, 768},
        {"progressive jpeg", Jpeg(0xC2, 12, 34), true, 12, 34},
        {"differential jpeg only", Jpeg(0xC5, 12, 34), false, 0, 0},
        {"20-byte png", PngHeader(1, 1).substr(0, 20), false, 0, 0},
        {"png ending with its height", PngHeader(7, 9).substr(0, 24), true, 7, 9},
        {"png one byte short of its height", PngHeader(7, 9).substr(0, 23), false, 0, 0},
        {"png whose first chunk is not its header",
         []
         {
             std::string b = PngHeader(7, 9);
             // Offset 15 is the last letter of "IHDR", so the chunk type no longer matches
             // although the size bytes are intact.
             b[15] = 'X';
             return b;
         }(),
         false, 0, 0},
        {"jpeg ending with its frame header", Jpeg(0xC0, 5, 6).substr(0, 32), true, 5, 6},
        {"jpeg one byte short of its frame header", Jpeg(0xC0, 5, 6).substr(0, 31), false, 0, 0},
        {"unknown header", std::string(40, 'x'), false, 0, 0},
        {"jpeg running past its end", std::string("\xFF\xD8\xFF\xE0\x7F\xFF", 6) + std::string(30, '\0'),
         false, 0, 0},
    };
    for (const SizeCase& c : cases)
    {
        // The label doubles as the file name, so it must not contain a slash. It has no image
        // extension, which shows that the format is recognised from the content.
        const fs::path file = mResources / "sizes" / c.mLabel;
        WriteFile(file, c.mBytes);
        // A value no image can have, so the checks below also prove that a failed read leaves both
        // outputs untouched.
        int width = -1;
        int height = -1;
        EXPECT_EQ(VelkaroImageManager::ReadPngSize(file.string(), width, height), c.mKnown) << c.mLabel;
        EXPECT_EQ(width, c.mKnown ? c.mWidth : -1) << c.mLabel;
        EXPECT_EQ(height, c.mKnown ? c.mHeight : -1) << c.mLabel;
    }
    int width = 0;
    int height = 0;
    EXPECT_FALSE(VelkaroImageManager::ReadPngSize(Folder() + "absent.png", width, height));

    // A real encoder's output agrees.
    ASSERT_TRUE(VelkaroImageManager::ReadPngSize(Folder() + "plain.png", width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
}

TEST_F(ImageManagerTest, TakesTheSizeOnlyFromAStartOfFrameSegmentOfAJpeg)
{
    // Any other segment is skipped; here it is followed by no further segment.
    struct MarkerCase
    {
        unsigned char mMarker;
        bool mFrame;
    };
    // The differential frame markers 0xC5 to 0xC7 and 0xCD to 0xCF are expected to be skipped,
    // just like the tables at 0xC4 and 0xDB.
    const MarkerCase cases[] = {
        {0xC0, true},  {0xC1, true},  {0xC2, true},  {0xC3, true},  {0xC9, true},  {0xCA, true},
        {0xCB, true},  {0xC4, false}, {0xC5, false}, {0xC6, false}, {0xC7, false}, {0xC8, false},
        {0xCC, false}, {0xCD, false}, {0xCE, false}, {0xCF, false}, {0xDB, false},
    };
    for (const MarkerCase& c : cases)
    {
        const fs::path file = mResources / "markers" / std::to_string(c.mMarker);
        WriteFile(file, Jpeg(c.mMarker, 21, 43));
        int width = -1;
        int height = -1;
        EXPECT_EQ(VelkaroImageManager::ReadPngSize(file.string(), width, height), c.mFrame)
            << std::hex << static_cast<int>(c.mMarker);
        EXPECT_EQ(width, c.mFrame ? 21 : -1) << std::hex << static_cast<int>(c.mMarker);
        EXPECT_EQ(height, c.mFrame ? 43 : -1) << std::hex << static_cast<int>(c.mMarker);
    }
}

TEST_F(ImageManagerTest, NamesFramesAndSvgFilesByTheirLastExtension)
{
    struct FrameCase
    {
        const char* mPath;
        unsigned mIndex;
        const char* mFrame;
    };
    // The index goes before the last dot of the file name, without padding. The dot in the folder
    // "a.b" does not count, so that frame is named by appending.
    const FrameCase frames[] = {{"gui/knob.png", 3, "gui/knob3.png"},
                                {"gui/knob.png", 0, "gui/knob0.png"},
                                {"gui/knob.png", 12, "gui/knob12.png"},
                                {"a.b/knob", 2, "a.b/knob2"},
                                {"knob.tar.png", 1, "knob.tar1.png"}};
    for (const FrameCase& c : frames)
        EXPECT_EQ(VelkaroImageManager::GetFrameName(c.mPath, c.mIndex), c.mFrame) << c.mPath;

    struct SvgCase
    {
        const char* mPath;
        bool mSvg;
    };
    // The comparison is case-sensitive and looks at the file name only, so neither ".SVG" nor a
    // folder called "a.svg" qualifies.
    const SvgCase svgs[] = {
        {"logo.svg", true}, {"logo.SVG", false}, {"", false}, {"a.svg/logo", false}, {"dir/x.svg", true}};
    for (const SvgCase& c : svgs)
        EXPECT_EQ(VelkaroImageManager::IsSvgFile(c.mPath), c.mSvg) << c.mPath;
}

TEST_F(ImageManagerTest, TransparencyNeedsEveryPixelAtAlphaZero)
{
    // An image without pixels counts as transparent, so this result does not tell a caller that an
    // image was loaded.
    EXPECT_TRUE(VelkaroImageManager::IsImageTransparent(juce::Image()));
    juce::Image image(juce::Image::ARGB, 5, 5, true);
    EXPECT_TRUE(VelkaroImageManager::IsImageTransparent(image));
    // The faintest possible alpha, away from the first row and column, so a scan that samples only
    // the corners or ignores small values would fail.
    image.setPixelAt(4, 3, juce::Colour::fromRGBA(0, 0, 0, 1));
    EXPECT_FALSE(VelkaroImageManager::IsImageTransparent(image));
}

} // namespace
