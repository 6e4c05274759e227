/*
 * Finds skin image files, loads them through JUCE and keeps them in caches keyed by the name as
 * the caller wrote it, with its variables still in place. Setting a new skin or resolution first
 * updates the variable map and then refreshes the cached names that hold a variable, so one key
 * can stand for a different file over time. Lookups go from variable replacement to an existing
 * absolute path and then to the resource search. Plain images must be loaded by ReloadImage before
 * GetImage returns them, while strip frames and drawables are loaded on first request. Separate
 * helpers check path case, read picture sizes from file headers and build frame names.
 */
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"

#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

// HoldsVariable scans for these texts to decide what Reload refreshes. A variable missing from the
// list would leave cached names that use it on their old file after a skin change.
constexpr const char* kVariableNames[] = {ImagePathVariables::kSkin, ImagePathVariables::kSize,
                                          ImagePathVariables::kShared};

// Only absolute paths are ever opened: a relative one would be read from the
// host's working folder, which is no resource folder of ours.
bool IsAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// A leading "~" counts here but not in IsAbsolute: such a name is not opened directly, yet a
// failed search for it is reported like one for an absolute path.
bool StartsAbsoluteOrHome(const std::string& path)
{
    return !path.empty() && (path[0] == '/' || path[0] == '~');
}

bool Exists(const std::string& path)
{
    // The error_code overload does not throw, so a path that cannot be examined counts as missing.
    std::error_code error;
    return fs::exists(fs::path(path), error);
}

// The extension starts at the last "." that lies after the last "/".
std::size_t ExtensionStart(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return std::string::npos;
    const std::size_t slash = path.find_last_of('/');
    // In "/skins.v2/knob" the last dot is at 6 and the last slash at 9, so the dot belongs to a
    // folder and the name has no extension.
    if (slash != std::string::npos && dot < slash)
        return std::string::npos;
    return dot;
}

std::string UpperCased(const std::string& text)
{
    std::string result(text);
    // Works byte by byte, so the length stays the same. The cast to unsigned char is needed
    // because std::toupper is undefined for negative values other than EOF, which bytes above 127
    // would give where char is signed.
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

uint32_t BigEndian32(const unsigned char* b)
{
    // Each byte is widened before the shift: a first byte of 0x80 or more shifted by 24 as a plain
    // int would not fit. The bytes 00 00 01 00 give 256.
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

uint32_t BigEndian16(const unsigned char* b)
{
    return (uint32_t(b[0]) << 8) | uint32_t(b[1]);
}

uint32_t LittleEndian16(const unsigned char* b)
{
    // The low byte comes first: 0x40 0x01 gives 0x0140, which is 320.
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8);
}

bool IsJpegStartOfFrame(unsigned char marker)
{
    // A plain range test from 0xC0 up would not do, since 0xC4 lies in between and marks Huffman
    // tables, whose bytes are no picture size.
    switch (marker)
    {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC9:
    case 0xCA:
    case 0xCB:
        return true;
    default:
        return false;
    }
}

} // namespace

VelkaroImageManager::VelkaroImageManager() = default;

VelkaroImageManager::~VelkaroImageManager() = default;

void VelkaroImageManager::SetSkin(const std::string& skin)
{
    // Written before the comparison, so the variable is present in the map even when the first
    // skin set equals the initial mSkin and the method returns early.
    mVariables[ImagePathVariables::kSkin] = skin;
    if (skin == mSkin)
        return;
    mSkin = skin;
    // Must come after the map is updated, because Reload resolves the cached names through
    // mVariables.
    Reload();
}

void VelkaroImageManager::SetResolution(const std::string& name)
{
    mVariables[ImagePathVariables::kSize] = name;
    if (name == mResolution)
        return;
    mResolution = name;
    Reload();
}

// Returns nothing: it stores the folder in mSharedFolder and in the variable map. Images already
// loaded stay as they are until they are next reloaded.
void VelkaroImageManager::GetSharedFolder()
{
    Resources* resources = CSingleton<Resources>::GetInstance();
    std::string candidate = resources->GetProgramDataFolder() + "/" + "Velkaro" + "/" + "Shared";
    // The program data folder wins if it exists. The fallback beside the resources folder is taken
    // without a check that it exists.
    if (!Exists(candidate))
        candidate = ::GetParentFolder(resources->GetResourcesFolder()) + "/" + "Shared";
    if (candidate != mSharedFolder)
    {
        mSharedFolder = candidate;
        mVariables[ImagePathVariables::kShared] = candidate;
    }
}

std::string VelkaroImageManager::ResolveName(const std::string& name) const
{
    return UIBuilderUtils::ResolveConstants(name, mVariables);
}

// Has three outcomes: the path of the file found, an empty string for a missing absolute or "~"
// name, or the resolved relative name for a miss in the resource folders. GetDrawable relies on
// the difference between the two misses; LoadImageFromFile turns both into a null image.
std::string VelkaroImageManager::GetImageFilePath(const std::string& name)
{
    const std::string resolved = ResolveName(name);
    if (IsAbsolute(resolved) && Exists(resolved))
        return resolved;
    std::string found;
    if (!CSingleton<Resources>::GetInstance()->FindFile(resolved, found, true))
        return StartsAbsoluteOrHome(resolved) ? std::string() : resolved;
    return found;
}

bool VelkaroImageManager::FindImageFile(const std::string& name, std::string& path, bool tryStripFrame,
                                        bool warnIfMissing)
{
    const std::string resolved = ResolveName(name);
    Resources* resources = CSingleton<Resources>::GetInstance();

    auto finish = [&](const std::string& folder, const std::string& file)
    {
        // The resource search yields absolute folders only (empty for an
        // absolute name), so the found file never depends on the working folder.
        const std::string foundFile = folder + file;
        // The caller gets the folder plus the name as passed in, while the case check and the
        // usage record work on the file really found. For a strip the result thus carries no frame
        // number, which GetFrameName can add later.
        path = folder + name;
        // The check can throw. The file is then not recorded as used, although path has already
        // been set.
        if (mCheckPathCase)
            CheckPathCase(foundFile);
        if (mRecordUsedImages)
            mUsedImages.insert(foundFile);
        return true;
    };

    std::string folder;
    if (tryStripFrame)
    {
        // Frame 1 stands for the whole strip: "knob.png" is looked for as "knob1.png", and the
        // plain name is tried if that is missing. When both searches fail, path is left untouched.
        const std::string frame = GetFrameName(resolved, 1);
        if (resources->SearchFile(frame, folder, warnIfMissing))
            return finish(folder, frame);
    }
    folder.clear();
    if (resources->SearchFile(resolved, folder, warnIfMissing))
        return finish(folder, resolved);
    return false;
}

void VelkaroImageManager::CheckPathCase(const std::string& path)
{
    if (!mCheckPathCase || mCheckedPaths.count(path) != 0)
        return;
    CheckPathCaseAt(path, {}, {});
    // Reached if the check did not throw, so a path that failed is examined and reported again
    // next time, while a good one costs its directory scans once.
    mCheckedPaths.insert(path);
}

// Walks down from the root and looks up each component in its parent's directory listing, ignoring
// case at first. No match means the path is missing; a match that differs in spelling means wrong
// case. Asking the file system whether the file exists would not reveal this on a disk that
// ignores case.
void VelkaroImageManager::CheckPathCaseAt(const std::string& path, Velkaro::ThrowSite missing,
                                          Velkaro::ThrowSite wrongCase)
{
    if (!IsAbsolute(path))
        ThrowCException("Internal error: path doesn't exist: " + path, missing);

    // The existing part of the path is made canonical; the rest is compared
    // as written, so a component whose case differs from the disk is still
    // reported as such on a case-sensitive disk.
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::path(path), error);
    if (error)
        ThrowCException("Internal error: path doesn't exist: " + path, missing);

    fs::path current = canonical.root_path();
    for (const fs::path& component : canonical.relative_path())
    {
        const std::string wanted = component.string();
        if (wanted.empty())
            continue;
        const std::string wantedUpper = UpperCased(wanted);
        std::string match;
        bool matched = false;
        // This iterator is built without an error_code, so a folder that cannot be read ends the
        // check with a std::filesystem::filesystem_error rather than one of the two messages used
        // here.
        for (const fs::directory_entry& entry : fs::directory_iterator(current))
        {
            const std::string entryName = entry.path().filename().string();
            if (entryName.size() == wanted.size() && UpperCased(entryName) == wantedUpper)
            {
                match = entryName;
                matched = true;
                break;
            }
        }
        if (!matched)
            ThrowCException("Internal error: path doesn't exist: " + path, missing);
        if (match != wanted)
        {
            const std::string message = "Path " + path + " doesn't have the right case: expected " + match;
            GetLogger().Log("gui", CLog::Error,
                            DeclarativeUI::GuiLogLocation(__FILE__, __LINE__, "CheckPathCase"), message);
            ThrowCException(message, wrongCase);
        }
        // At this point match equals wanted, so current stays an exact prefix of the canonical
        // path and is the folder listed in the next round.
        current /= match;
    }
}

void VelkaroImageManager::SetCaseCheck(bool on)
{
    mCheckPathCase = on;
    // Forgetting the checked paths means they are verified afresh once the check is turned on
    // again.
    if (!on)
        mCheckedPaths.clear();
}

void VelkaroImageManager::SetRecordUsedImages(bool on)
{
    mRecordUsedImages = on;
    if (!on)
        mUsedImages.clear();
}

juce::Image VelkaroImageManager::LoadImageFromFile(const std::string& name)
{
    GetLogger().Log("gui", CLog::Info, "[VelkaroImageManager] Load image from file ", name);
    // Resolves the name, so callers may pass it with or without variables. A miss gives a null
    // image and no exception.
    const std::string path = GetImageFilePath(name);
    if (!IsAbsolute(path))
        return {};
    // Timing starts after the path search, so the total covers the ImageCache call alone.
    const auto start = std::chrono::steady_clock::now();
    juce::Image image = juce::ImageCache::getFromFile(juce::File(juce::String::fromUTF8(path.c_str())));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    AddLoadingTime(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
    return image;
}

void VelkaroImageManager::ReloadImage(const std::string& name)
{
    if (name.empty())
        return;
    const std::string resolved = ResolveName(name);
    try
    {
        juce::Image image = LoadImageFromFile(resolved);
        if (const auto found = mImages.find(name); found != mImages.end())
            *found->second = std::move(image);
        else
            mImages.emplace(name, std::make_shared<juce::Image>(std::move(image)));
    }
    catch (const std::exception& exception)
    {
        GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation(__FILE__, __LINE__, "ReloadImage"),
                        "image was not found : ", resolved, "(", name, ") ", exception.what());
    }
}

// Does not load anything. A name that ReloadImage has not stored yields the shared null image, so
// callers can dereference the handle without testing for a null pointer.
VelkaroImageManager::ImageHandle VelkaroImageManager::GetImage(const std::string& name) const
{
    if (const auto found = mImages.find(name); found != mImages.end())
        return found->second;
    return NullImage();
}

void VelkaroImageManager::ReloadImageStrip(const std::string& name)
{
    const std::string resolved = ResolveName(name);
    try
    {
        // Creates the entry if needed but opens no file; GetImageFromStrip fetches frames one by
        // one. Frame handles given out before keep their old picture, so callers have to ask for
        // the frame again after a reload.
        ImageStrip& strip = mImageStrips[name];
        strip.mPath = resolved;
        strip.mFrames.clear();
    }
    catch (const std::exception& exception)
    {
        GetLogger().Log("gui", CLog::Error,
                        DeclarativeUI::GuiLogLocation(__FILE__, __LINE__, "ReloadImageStrip"),
                        "image was not found : ", resolved, "(", name, ") ", exception.what());
    }
}

VelkaroImageManager::ImageHandle VelkaroImageManager::GetImageFromStrip(const std::string& name,
                                                                        unsigned index)
{
    auto strip = mImageStrips.find(name);
    if (strip == mImageStrips.end())
    {
        ReloadImageStrip(name);
        strip = mImageStrips.find(name);
        // The entry is still absent if ReloadImageStrip caught an exception before creating it.
        if (strip == mImageStrips.end())
            return NullImage();
    }
    // References to elements of a std::map stay valid when others are inserted, so frames can be
    // used up to the end.
    std::map<uint32_t, ImageSlot>& frames = strip->second.mFrames;
    if (const auto frame = frames.find(index); frame != frames.end())
        return frame->second;

    const std::string frameFile = GetFrameName(strip->second.mPath, index);
    juce::Image image = LoadImageFromFile(frameFile);
    // A missing frame is kept as a null frame: painting asks for it on every
    // repaint, and searching the disk each time would stall the GUI. The next
    // skin, resolution or strip reload forgets it.
    if (!image.isValid())
        GetLogger().Log("gui", CLog::Error,
                        DeclarativeUI::GuiLogLocation(__FILE__, __LINE__, "GetImageFromStrip"),
                        "image was not found : ", frameFile, "(", name, ")");
    const auto stored = frames.emplace(index, std::make_shared<juce::Image>(std::move(image)));
    return stored.first->second;
}

// The manager keeps ownership; callers must not delete the result. The key is the name as written,
// and a stored null is returned like any other entry.
juce::Drawable* VelkaroImageManager::GetDrawable(const std::string& name)
{
    if (const auto found = mDrawables.find(name); found != mDrawables.end())
        return found->second.get();
    try
    {
        const std::string path = GetImageFilePath(name);
        // An absolute name with nothing there is not remembered: the file
        // may be put there later.
        if (path.empty())
            return nullptr;
        std::unique_ptr<juce::Drawable> drawable;
        if (IsAbsolute(path))
            drawable = juce::Drawable::createFromImageFile(juce::File(juce::String::fromUTF8(path.c_str())));
        // A miss in the resource folders is stored as null, so it is not
        // searched for again.
        juce::Drawable* result = drawable.get();
        mDrawables.emplace(name, std::move(drawable));
        return result;
    }
    catch (const std::exception& exception)
    {
        GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation(__FILE__, __LINE__, "GetDrawable"),
                        "drawable image was not found : ", name, " ", exception.what());
        return nullptr;
    }
}

// Handles still held by callers keep their images alive. mDrawables is not touched, so raw
// pointers from GetDrawable stay valid.
void VelkaroImageManager::ClearCache()
{
    mImages.clear();
    mImageStrips.clear();
    // Comes after the maps are emptied, because JUCE drops just those cached images that nobody
    // else refers to.
    juce::ImageCache::releaseUnusedImages();
}

// Recognises PNG, GIF and JPEG by their first bytes, whatever the extension, and reads the size
// without decoding pixels. On false, width and height are unchanged.
bool VelkaroImageManager::ReadPngSize(const std::string& path, int& width, int& height)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // 24 bytes reach exactly to the end of the PNG height field. The limit is applied before the
    // type is known, so it holds for GIF and JPEG too.
    if (size < 24)
        return false;
    file.seekg(0, std::ios::beg);
    std::array<unsigned char, 24> b{};
    if (!file.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size())))
        return false;

    static constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // After the 8-byte signature come a 4-byte chunk length and the chunk type at 12, which puts
    // the width at 16 and the height at 20.
    if (std::equal(std::begin(kPngSignature), std::end(kPngSignature), b.begin()) && b[12] == 'I' &&
        b[13] == 'H' && b[14] == 'D' && b[15] == 'R')
    {
        width = static_cast<int>(BigEndian32(&b[16]));
        height = static_cast<int>(BigEndian32(&b[20]));
        return true;
    }
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F')
    {
        width = static_cast<int>(LittleEndian16(&b[6]));
        height = static_cast<int>(LittleEndian16(&b[8]));
        return true;
    }
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
    {
        // seg holds the 12 bytes from p on: 0xFF, marker, length, and for a
        // start-of-frame the precision, height and width.
        std::array<unsigned char, 12> seg{};
        // The first segment starts right after the two-byte start marker, and its 12 bytes are
        // already in b, so no second read is needed.
        std::copy(b.begin() + 2, b.begin() + 14, seg.begin());
        std::streamoff p = 2;
        for (;;)
        {
            if (IsJpegStartOfFrame(seg[1]))
            {
                height = static_cast<int>(BigEndian16(&seg[5]));
                width = static_cast<int>(BigEndian16(&seg[7]));
                return true;
            }
            // The length counts its own two bytes but not the 0xFF and marker before it. With p at
            // 2 and a length of 16, the next segment starts at 2 + 16 + 2 = 20.
            const std::streamoff length = BigEndian16(&seg[2]);
            // The next segment starts at p + length + 2 and 12 bytes are read from there, hence
            // the 14. As p grows by at least 2 each round, even a length of 0 cannot keep the loop
            // going for ever.
            if (p + length + 14 > size)
                return false;
            p += length + 2;
            file.seekg(p, std::ios::beg);
            if (!file.read(reinterpret_cast<char*>(seg.data()), static_cast<std::streamsize>(seg.size())))
                return false;
            if (seg[0] != 0xFF)
                return false;
        }
    }
    return false;
}

bool VelkaroImageManager::IsSvgFile(const std::string& path)
{
    if (path.empty())
        return false;
    const std::size_t dot = ExtensionStart(path);
    // The comparison is exact, so ".SVG" does not match, nor does a folder name ending in ".svg"
    // further up the path.
    return dot != std::string::npos && path.compare(dot, std::string::npos, ".svg") == 0;
}

// An invalid image counts as transparent. Otherwise a single pixel with an alpha of 1 is enough
// for false, and the scan stops there; a fully transparent image is read to its last pixel.
bool VelkaroImageManager::IsImageTransparent(const juce::Image& image)
{
    if (!image.isValid())
        return true;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (pixels.getPixelColour(x, y).getAlpha() != 0)
                return false;
    return true;
}

// The number goes directly before the extension: "/a/knob.png" with 3 gives "/a/knob3.png", and
// "knob" gives "knob3".
std::string VelkaroImageManager::GetFrameName(const std::string& path, unsigned index)
{
    const std::size_t dot = ExtensionStart(path);
    const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    return stem + std::to_string(index) + extension;
}

bool VelkaroImageManager::HoldsVariable(const std::string& name)
{
    for (const char* variable : kVariableNames)
        if (name.find(variable) != std::string::npos)
            return true;
    return false;
}

// Names without a variable resolve to the same text under every skin, so they are skipped. Plain
// images are loaded again at once and in place, which updates handles already given out; strips
// merely drop their frames and load them when next asked.
void VelkaroImageManager::Reload()
{
    for (auto& [name, slot] : mImages)
        if (HoldsVariable(name))
            *slot = LoadImageFromFile(ResolveName(name));
    for (auto& [name, strip] : mImageStrips)
        if (HoldsVariable(name))
        {
            strip.mPath = ResolveName(name);
            strip.mFrames.clear();
        }
    // Done last, when the old pictures have been replaced and may have no other user left.
    juce::ImageCache::releaseUnusedImages();
}

void VelkaroImageManager::AddLoadingTime(int64_t microseconds) noexcept
{
    // A 32-bit sum of microseconds fills up after about 35 minutes of
    // loading; it stops at the maximum rather than wrapping negative.
    const int64_t sum = int64_t(mLoadingTime) + std::max<int64_t>(microseconds, 0);
    mLoadingTime = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

const VelkaroImageManager::ImageHandle& VelkaroImageManager::NullImage() const
{
    // One object serves all misses in all managers. It is const, so no caller can put a picture
    // into it that others would then see.
    static const ImageHandle nullImage = std::make_shared<const juce::Image>();
    return nullImage;
}

} // namespace Velkaro::JuceVelkaroLib
