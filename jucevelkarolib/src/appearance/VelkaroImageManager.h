#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Exception.h"
#include "basictools/Singleton.h"

namespace Velkaro::JuceVelkaroLib
{

// The path variables of image names, replaced when a file is read.
namespace ImagePathVariables
{
inline constexpr const char* kSkin = "__SKIN__";
inline constexpr const char* kSize = "__SIZE__";
inline constexpr const char* kShared = "__SHARED__";
} // namespace ImagePathVariables

// The process-wide cache of the editor's bitmaps, image-strip frames and
// vector drawables, keyed by the names the GUI XML gives them (path variables
// kept). Message thread only, apart from the creation of the singleton.
class VelkaroImageManager : public CSingleton<VelkaroImageManager>
{
public:
    // A cached bitmap. The manager and every holder share the slot: a reload
    // replaces the image inside it, so holders paint the new pixels, and a
    // holder's slot outlives ClearCache (it then no longer follows reloads).
    using ImageHandle = std::shared_ptr<const juce::Image>;

    VelkaroImageManager();
    ~VelkaroImageManager() override;

    VelkaroImageManager(const VelkaroImageManager&) = delete;
    VelkaroImageManager& operator=(const VelkaroImageManager&) = delete;

    // Set "__SKIN__" / "__SIZE__"; a changed value reloads every cached bitmap
    // and strip whose name holds a variable.
    void SetSkin(const std::string& skin);
    void SetResolution(const std::string& name);
    std::string GetSkin() const { return mSkin; }
    std::string GetResolution() const { return mResolution; }

    // Works out the maker's shared folder and sets "__SHARED__" to it.
    void GetSharedFolder();

    // The name with the path variables replaced.
    std::string ResolveName(const std::string& name) const;

    // Absolute path of the file for an image name; on a miss the resolved name
    // (empty when it is absolute), which is not a path to open.
    std::string GetImageFilePath(const std::string& name);

    // On success writes the found folder followed by the name as passed
    // (variables kept) and returns true. tryStripFrame looks for frame 1 first.
    bool FindImageFile(const std::string& name, std::string& path, bool tryStripFrame, bool warnIfMissing);

    // Throws CException when the letter case of an existing path differs from
    // the names on disk (only while the check is on).
    void CheckPathCase(const std::string& path);
    // The same check whether the switch is on or not, remembering nothing;
    // its failures name the given sites (a component missing on disk, a
    // component whose case differs).
    static void CheckPathCaseAt(const std::string& path, Velkaro::ThrowSite missing,
                                Velkaro::ThrowSite wrongCase);
    void SetCaseCheck(bool on);
    bool IsCaseCheckEnabled() const noexcept { return mCheckPathCase; }

    // Records the files FindImageFile finds while on; off empties the record.
    void SetRecordUsedImages(bool on);
    const std::set<std::string>& GetUsedImages() const noexcept { return mUsedImages; }

    // Loads a bitmap file (null image when missing or unreadable).
    juce::Image LoadImageFromFile(const std::string& name);

    void ReloadImage(const std::string& name);
    // The cached bitmap, or the shared null image for a name not cached. Never
    // touches the disk.
    ImageHandle GetImage(const std::string& name) const;

    void ReloadImageStrip(const std::string& name);
    // Frame index of a strip, loaded on first request. A frame that cannot be
    // loaded is remembered as null (and logged once) until the strip reloads.
    ImageHandle GetImageFromStrip(const std::string& name, unsigned index);

    // The drawable of an image file, loaded once; null for a failed load
    // (remembered). The manager owns it until it is destroyed.
    juce::Drawable* GetDrawable(const std::string& name);

    // Drops every bitmap and strip; drawables and variables stay.
    void ClearCache();

    static bool ReadPngSize(const std::string& path, int& width, int& height);
    static bool IsSvgFile(const std::string& path);
    static bool IsImageTransparent(const juce::Image& image);

    // Milliseconds spent loading bitmaps.
    int32_t GetLoadingTime() const noexcept { return mLoadingTime / 1000; }

    // Frame n of a strip path: stem + n + extension.
    static std::string GetFrameName(const std::string& path, unsigned index);

private:
    using ImageSlot = std::shared_ptr<juce::Image>;

    struct ImageStrip
    {
        std::string mPath;
        std::map<uint32_t, ImageSlot> mFrames;
    };

    static bool HoldsVariable(const std::string& name);
    void Reload();
    void AddLoadingTime(int64_t microseconds) noexcept;
    const ImageHandle& NullImage() const;

    // Microseconds, saturating at the 32-bit maximum instead of overflowing.
    int32_t mLoadingTime = 0;
    std::map<std::string, std::unique_ptr<juce::Drawable>> mDrawables;
    std::unordered_map<std::string, ImageSlot> mImages;
    std::unordered_map<std::string, ImageStrip> mImageStrips;
    std::string mSkin;
    std::string mResolution;
    std::string mSharedFolder;
    std::map<std::string, std::string> mVariables;
    bool mCheckPathCase = false;
    std::unordered_set<std::string> mCheckedPaths;
    bool mRecordUsedImages = false;
    std::set<std::string> mUsedImages;
};

} // namespace Velkaro::JuceVelkaroLib
