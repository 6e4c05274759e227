/*
 * Reads the bank folders from disk, turns them into rows and passes the user's choices on to an
 * owner. Create takes the ignored names and the sample type from the GUI element; the owner then
 * fills in the folders, flags and default bank name. Populate reads those fields while it builds
 * the rows, so they must be set before the list is filled. Selections and removals go through
 * mOwner, which may be null, in which case they have no effect outside the list.
 */
#include "jucevelkarolib/src/samplebrowser/SampleBankList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

SampleBankList::SampleBankList(const std::string& name) : SampleBrowserList(name) {}

std::unique_ptr<SmartComponent> SampleBankList::Create(const Node* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    auto list = std::make_unique<SampleBankList>(name);
    list->ReadSelectionColours(node, shared);
    const std::string ignored =
        UIBuilderUtils::GetAttributeString("ignore-banks", node, nullptr, shared.mTextConstants, "");
    std::size_t start = 0;
    // The bound is <= so that the last name, which no comma follows, goes through the same path.
    // "A,,B" gives A and B, as an empty piece has comma equal to start; empty text gives no names.
    // Blanks around a comma stay part of the name.
    while (start <= ignored.size())
    {
        const std::size_t comma = std::min(ignored.find(',', start), ignored.size());
        if (comma > start)
            list->mIgnoredBanks.push_back(ignored.substr(start, comma - start));
        start = comma + 1;
    }
    list->SetSampleType(
        UIBuilderUtils::GetAttributeString("sample-type", node, nullptr, shared.mTextConstants, "sample"));
    return list;
}

std::vector<std::string> SampleBankList::ListBanks(const std::string& folder, std::error_code& error) const
{
    std::vector<std::string> names;
    // The error_code forms do not throw: on failure the iterator becomes the end iterator and the
    // names read so far are returned with error set.
    fs::directory_iterator entry(folder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error))
    {
        // A separate error code, so that one entry whose type cannot be read is skipped instead of
        // ending the whole scan.
        std::error_code typeError;
        if (!entry->is_directory(typeError))
            continue;
        const std::string name = entry->path().filename().string();
        if (std::find(mIgnoredBanks.begin(), mIgnoredBanks.end(), name) == mIgnoredBanks.end())
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Both arguments are ignored: whether a row is protected follows from its family and from the
// default bank's name.
void SampleBankList::Populate(bool, bool)
{
    std::size_t factoryCount = 0;
    if (mShowFactoryBanks)
    {
        fs::path factory = fs::path(mFolder) / "Factory";
        if (!mBankSubfolder.empty())
            factory /= mBankSubfolder;
        std::error_code error;
        if (fs::exists(factory, error))
            for (const std::string& name : ListBanks(factory.string(), error))
            {
                AddItem(name, true, true, false, false, mItems.size());
                ++factoryCount;
            }
    }
    if (!mShowUserBanks)
        return;
    fs::path user = fs::path(mUserFolder.empty() ? mFolder : mUserFolder) / "User";
    if (!mBankSubfolder.empty())
        user /= mBankSubfolder;
    std::error_code error;
    std::vector<std::string> names;
    // A folder that is merely absent does not set error, so folders are created just when they are
    // known to be missing, not when the lookup itself failed.
    if (!fs::exists(user, error) && !error)
        fs::create_directories(user, error);
    if (!error && !mDefaultUserBank.empty() && !fs::exists(user / mDefaultUserBank, error) && !error)
        fs::create_directories(user / mDefaultUserBank, error);
    if (!error)
        names = ListBanks(user.string(), error);
    // Lookup, creation and listing failures all arrive here. Names read before a listing failure
    // still become rows below.
    if (error)
        GetLogger().Log("sample", CLog::Error,
                        "Failed to create sample default user bank directory: ", error.message());
    for (const std::string& name : names)
    {
        // The default bank goes in right after the factory rows, whatever its sorted place. With
        // two factory rows and user banks Alpha, Mine (default) and Zed, Alpha is added at 2, Mine
        // is put at 2 ahead of it, and Zed goes to 4.
        const bool isDefault = name == mDefaultUserBank;
        AddItem(name, isDefault, false, false, true, isDefault ? factoryCount : mItems.size());
    }
}

std::int32_t SampleBankList::LayoutItems()
{
    // All sizes follow the width. At 200 pixels a row is 34 high and 183 wide with a pitch of 40,
    // so three rows stand at 0, 40 and 80; the returned height is 160, which leaves one pitch free
    // at the bottom.
    const float width = static_cast<float>(getWidth());
    const int h = static_cast<int>(width * 0.17f);
    const int pitch = h + static_cast<int>(static_cast<float>(h) * 0.2f);
    const int rowWidth = static_cast<int>(width * 0.916f);
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        mItems[i]->setBounds(0, static_cast<int>(i) * pitch, rowWidth, h);
        mItems[i]->ApplyStyle(mItemStyle);
    }
    return static_cast<std::int32_t>(mItems.size() + 1) * pitch;
}

void SampleBankList::RemoveItem(const std::string& name)
{
    if (mOwner != nullptr)
        mOwner->OnBankRemoved(name);
}

void SampleBankList::OnItemSelected(SampleBrowserItem* item)
{
    if (item == nullptr)
        return;
    const std::string name = item->getName().toStdString();
    // The default user bank is protected as well, so protection alone does not mark a factory
    // bank; its name has to be ruled out.
    if (mOwner != nullptr)
        mOwner->OnBankSelected(name, item->IsProtected() && name != mDefaultUserBank);
    ScrollToItem(*item);
}

std::string SampleBankList::GetRemoveConfirmationMessage(const std::string& name)
{
    return "Are you sure you want to delete bank " + name + " ? All presets using " + mSampleType +
           "s coming from this bank will be affected.\nIf any " + mSampleType +
           "s of this bank were used in the current preset, they will be removed from their slots.";
}

} // namespace Velkaro::JuceVelkaroLib
