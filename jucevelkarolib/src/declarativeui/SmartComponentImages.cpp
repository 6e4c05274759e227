// The images of SmartComponent: adding, replacing and removing a named image
// or image strip, and reading an image, a strip frame and their sizes.
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/IRegisterSignalSlotListener.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/graphics/TextCase.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// ---------------------------------------------------------------- images

namespace
{
// The image manager answers a name it cannot find with the name itself,
// which is relative: opening it would read the host's working folder.
bool IsResourcePath(const std::string& path)
{
    // An empty path or a bare relative name fails here, so the size readers below return false
    // before they open a file.
    return !path.empty() && std::filesystem::path(path).is_absolute();
}
} // namespace

// Registers the file found for path under name. An empty path or a failed lookup gives false and
// leaves mImages as it was. True means that the lookup succeeded: an existing entry takes the
// resolved name at once, while a new one is added only if the manager also gives a non-empty file
// path for it.
bool SmartComponent::AddImage(const std::string& name, const std::string& path, bool search)
{
    if (path.empty())
        return false;
    auto* images = CSingleton<VelkaroImageManager>::GetInstance();
    std::string resolved;
    if (!images->FindImageFile(path, resolved, false, search))
        return false;
    for (auto& image : mImages)
        if (image.first == name)
        {
            image.second = resolved;
            return true;
        }
    if (!images->GetImageFilePath(resolved).empty())
        mImages.emplace_back(name, resolved);
    return true;
}

// Stores path as given, with no lookup and no test for an empty string. An existing entry keeps
// its place in the list.
void SmartComponent::SetImage(const std::string& name, std::string path)
{
    for (auto& image : mImages)
        if (image.first == name)
        {
            image.second = std::move(path);
            return;
        }
    mImages.emplace_back(name, std::move(path));
}

// Same result as SetImage, but it copies from the caller's string and leaves that intact.
void SmartComponent::AssignImage(const std::string& name, const std::string& path)
{
    for (auto& image : mImages)
        if (image.first == name)
        {
            image.second.assign(path);
            return;
        }
    mImages.emplace_back(name, path);
}

// Works like AddImage with the lookup's third argument set to true, and adds a new name without a
// further check.
bool SmartComponent::SetImageStrip(const std::string& name, const std::string& path)
{
    if (path.empty())
        return false;
    auto* images = CSingleton<VelkaroImageManager>::GetInstance();
    std::string resolved;
    if (!images->FindImageFile(path, resolved, true, true))
        return false;
    for (auto& image : mImages)
        if (image.first == name)
        {
            // Only a replaced entry has its strip reloaded; a new name is added below without it.
            images->ReloadImageStrip(resolved);
            image.second = resolved;
            return true;
        }
    mImages.emplace_back(name, resolved);
    return true;
}

// Erasing the first match is enough for names set by the methods above, as they overwrite an
// existing name instead of adding a second one. An unknown name does nothing.
void SmartComponent::RemoveImage(const std::string& name)
{
    const auto found = std::find_if(mImages.begin(), mImages.end(),
                                    [&name](const auto& image) { return image.first == name; });
    if (found != mImages.end())
        mImages.erase(found);
}

bool SmartComponent::HasImage(const std::string& name) const
{
    return std::any_of(mImages.begin(), mImages.end(),
                       [&name](const auto& image) { return image.first == name; });
}

// Callers must still check the handle, which can be null or hold a null image if the reload did
// not help. An unknown name is passed to the manager as an empty one.
VelkaroImageManager::ImageHandle SmartComponent::GetImage(const std::string& name) const
{
    auto* images = CSingleton<VelkaroImageManager>::GetInstance();
    for (const auto& image : mImages)
        if (image.first == name)
        {
            VelkaroImageManager::ImageHandle cached = images->GetImage(image.second);
            // There is a single retry: a missing or null image is reloaded and fetched once more.
            if (cached == nullptr || cached->isNull())
            {
                images->ReloadImage(image.second);
                cached = images->GetImage(image.second);
            }
            return cached;
        }
    return images->GetImage(std::string());
}

// Takes the size from the PNG file, without fetching the image from the manager. For an unknown
// name or a path that is not absolute it returns false and leaves width and height untouched.
bool SmartComponent::GetImageInfo(const std::string& name, int& width, int& height) const
{
    for (const auto& image : mImages)
        if (image.first == name)
        {
            const std::string path =
                CSingleton<VelkaroImageManager>::GetInstance()->GetImageFilePath(image.second);
            return IsResourcePath(path) && VelkaroImageManager::ReadPngSize(path, width, height);
        }
    return false;
}

// Puts the frame number before the extension to get the file of one frame: "knobs/dial.png" with
// frame 3 gives "knobs/dial3.png".
bool SmartComponent::GetStripFrameInfo(const std::string& name, int frame, int& width, int& height) const
{
    for (const auto& image : mImages)
        if (image.first == name)
        {
            const std::string& path = image.second;
            const std::size_t dot = path.rfind('.');
            const std::size_t slash = path.rfind('/');
            // A dot before the last slash belongs to a folder: "skin.v2/dial" has no extension, so
            // frame 3 gives "skin.v2/dial3".
            const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || slash < dot);
            const std::string stem = hasExtension ? path.substr(0, dot) : path;
            const std::string extension = hasExtension ? path.substr(dot) : std::string();
            const std::string frameFile = stem + std::to_string(frame) + extension;
            const std::string full =
                CSingleton<VelkaroImageManager>::GetInstance()->GetImageFilePath(frameFile);
            return IsResourcePath(full) && VelkaroImageManager::ReadPngSize(full, width, height);
        }
    return false;
}

VelkaroImageManager::ImageHandle SmartComponent::GetImageFromStrip(const std::string& name, int frame) const
{
    auto* images = CSingleton<VelkaroImageManager>::GetInstance();
    // The sign is tested before the cast, since -1 would become a huge unsigned frame number. A
    // negative frame ends in the same fallback as an unknown name.
    for (const auto& image : mImages)
        if (image.first == name && frame >= 0)
            return images->GetImageFromStrip(image.second, static_cast<unsigned>(frame));
    return images->GetImage(std::string());
}

std::string SmartComponent::GetBackgroundImagePath() const
{
    for (const auto& image : mImages)
        if (image.first == "bg-image")
            return image.second;
    return std::string();
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
