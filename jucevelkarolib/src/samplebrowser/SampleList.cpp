/*
 * Turns the accepted files of a folder into rows, stacks them, draws the lines between them and
 * passes user actions to the owner. Populate appends rows in the order in which they are shown,
 * LayoutItems gives them bounds from their index, and Paint reads those bounds back, so a layout
 * has to come before painting. The accepted extensions must be set before a fill, which Create
 * does for lists built from a node. The owner may be null, in which case its notifications are
 * skipped.
 */
#include "jucevelkarolib/src/samplebrowser/SampleList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <system_error>

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/samplebrowser/SampleFiles.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

SampleList::SampleList(const std::string& name) : SampleBrowserList(name)
{
    // Sample rows show names without extension from the first fill on, the
    // same names the window selects them by.
    mItemStyle.mShowExtension = false;
}

std::vector<std::string> SampleList::ExtensionsFromWildcard(const std::string& wildcard)
{
    // What remains after dropping the stars is compared whole with the result of LowerExtension,
    // so it has to be lower case as well.
    std::string text;
    for (const char c : wildcard)
        if (c != '*')
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Runs of separators count as one; an end separator still ends a piece.
    std::vector<std::string> pieces;
    std::string piece;
    bool afterSeparator = false;
    for (const char c : text)
    {
        if (c == ';')
        {
            // ".wav;;.aif" gives two pieces, as the second separator finds the flag set. A leading
            // ";" finds it clear and adds an empty piece.
            if (!afterSeparator)
                pieces.push_back(piece);
            piece.clear();
            afterSeparator = true;
            continue;
        }
        afterSeparator = false;
        piece += c;
    }
    pieces.push_back(piece);
    return pieces;
}

std::unique_ptr<SmartComponent> SampleList::Create(const Node* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    const double itemHeight = UIBuilderUtils::GetAttributeDouble(
        "item-height", node, nullptr, shared.mNumericConstants, 30.0, std::numeric_limits<double>::max());
    const std::string wildcard =
        UIBuilderUtils::GetAttributeString("wildcard", node, nullptr, shared.mTextConstants, "*.wav");
    // The owner and the default sample's name are not read from the node; they have to be set
    // before the list can report anything or show a named default row.
    auto list = std::make_unique<SampleList>(name);
    list->mItemHeight = static_cast<float>(itemHeight);
    list->ReadSelectionColours(node, shared);
    list->mExtensions = ExtensionsFromWildcard(wildcard);
    list->SetSampleType(
        UIBuilderUtils::GetAttributeString("sample-type", node, nullptr, shared.mTextConstants, "sample"));
    return list;
}

void SampleList::Populate(bool itemsProtected, bool addDefaultItem)
{
    std::vector<std::string> paths;
    std::error_code error;
    fs::directory_iterator entry(mFolder, error);
    // The error_code forms keep an unreadable folder from throwing. The loop then ends, and the
    // paths gathered so far still become rows.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error))
    {
        // A separate error code, so that one entry whose type cannot be read is skipped without
        // ending the loop.
        std::error_code typeError;
        if (!entry->is_regular_file(typeError))
            continue;
        const std::string extension = SampleFiles::LowerExtension(entry->path());
        if (std::find(mExtensions.begin(), mExtensions.end(), extension) != mExtensions.end())
            paths.push_back(entry->path().string());
    }
    // Directory order is unspecified, so sorting gives rows a stable index. Capitals come before
    // small letters: "Zed.wav" precedes "alpha.wav".
    std::sort(paths.begin(), paths.end());
    // Added before the files, the default row takes index 0 in an empty list and the first file
    // index 1. It is protected whatever itemsProtected says.
    if (addDefaultItem)
        AddItem(mDefaultSampleName, true, false, true, false, mItems.size());
    for (const std::string& path : paths)
        AddItem(path, itemsProtected, false, false, true, mItems.size());
}

std::int32_t SampleList::LayoutItems()
{
    // Set again at each layout because GetItemStyle hands out the style for changing.
    mItemStyle.mShowExtension = false;
    // Cut to whole pixels once, then multiplied, so rows meet without gaps: scale 1.25 and height
    // 30 give 37, and row 2 starts at 74.
    const int h = static_cast<int>(GetScale() * mItemHeight);
    const int rowWidth = static_cast<int>(static_cast<float>(getWidth()) * 0.969f);
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        mItems[i]->setBounds(0, static_cast<int>(i) * h, rowWidth, h);
        mItems[i]->ApplyStyle(mItemStyle);
    }
    // One row height more than the rows need: three rows of 30 give 120, and an empty list 30.
    return static_cast<std::int32_t>(mItems.size() + 1) * h;
}

void SampleList::RemoveItem(const std::string& name)
{
    // Neither the file nor the row is removed here; both are left to the owner.
    if (mOwner != nullptr)
        mOwner->OnSampleRemoved(name);
}

void SampleList::OnItemSelected(SampleBrowserItem* item)
{
    if (item == nullptr)
        return;
    if (mOwner != nullptr)
    {
        // The owner may rebuild this list; the row is not touched afterwards.
        const juce::Component::SafePointer<SampleBrowserItem> row(item);
        // The path is handed over as a string of its own, which outlives the row if the owner
        // deletes it during the call.
        mOwner->OnSampleSelected(item->getName().toStdString(), item->IsDefault());
        if (row == nullptr)
            return;
    }
    ScrollToItem(*item);
}

void SampleList::MouseDoubleClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (mOwner != nullptr && component != nullptr)
        mOwner->OnSampleDoubleClicked(component->getName().toStdString());
}

std::string SampleList::GetRemoveConfirmationMessage(const std::string& name)
{
    // Rows are named by full path, so "/s/User/Bank/Kick.wav" is shown to the user as "Kick".
    const std::string stem = fs::path(name).stem().string();
    return "Are you sure you want to delete " + mSampleType + " " + stem +
           " ? This will affect all presets using this " + mSampleType + ".\nIf this " + mSampleType +
           " was used in the current preset, it will be removed as well.";
}

void SampleList::Paint(juce::Graphics& g)
{
    if (mItems.empty())
        return;
    // Without a border the thickness is 0 and the rectangles below cover nothing.
    const int t = HasBorder() ? static_cast<int>(GetEffectiveBorderThickness()) : 0;
    const juce::Colour separator = mItemStyle.mTextColour.withAlpha(static_cast<std::uint8_t>(0x19));
    const juce::Colour highlight = mItemStyle.mSelectedTextColour;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const auto& row = *mItems[i];
        const auto index = static_cast<std::int64_t>(i);
        const bool lit = index == mSelectedIndex || index - 1 == mSelectedIndex;
        g.setColour(lit ? highlight : separator);
        g.fillRect(row.getX(), row.getY(), row.getWidth(), t);
    }
    // The bottom edge of the last row has no following row to draw it. The early return for an
    // empty list is what makes back() valid here.
    const auto& last = *mItems.back();
    const bool lastSelected = mSelectedIndex == static_cast<std::int64_t>(mItems.size()) - 1;
    g.setColour(lastSelected ? highlight : separator);
    g.fillRect(last.getX(), last.getY() + last.getHeight(), last.getWidth(), t);
}

} // namespace Velkaro::JuceVelkaroLib
