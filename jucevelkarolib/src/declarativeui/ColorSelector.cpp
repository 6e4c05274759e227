/*
 * Shows a JUCE colour selector in its own window and edits a list of named colours with it.
 * ShowCurrentEntry copies the current entry's colour into the selector; a change made there comes
 * back through changeListenerCallback, which updates the entry, rewrites the colour file on the
 * desktop and raises mColorChanged. An index of -1 stands for no current entry, so code that
 * indexes mEntries checks the range first.
 */
#include "jucevelkarolib/src/declarativeui/ColorSelector.h"

#include <cstdio>
#include <exception>

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
constexpr const char* kEntryName = "MyColor";
constexpr juce::uint32 kEntryColour = 0xFFFF0000u;

} // namespace

ColorSelector::ColorSelector(bool addToDesktop)
    : juce::DocumentWindow(kTitle, juce::Colours::white, juce::DocumentWindow::allButtons, addToDesktop)
{
    RegisterSignal("ColorChanged", e_void_void, &mColorChanged);
    mSelector.addChangeListener(this);
}

ColorSelector::~ColorSelector()
{
    mSelector.removeChangeListener(this);
    // The selector is a member: the window must not delete it or keep it.
    clearContentComponent();
}

void ColorSelector::ShowAsBuilt()
{
    // The entry must exist before index 0 is chosen, since SetCurrentIndex refuses an index
    // outside the list.
    AddEntry(kEntryName, juce::Colour(kEntryColour));
    SetCurrentIndex(0);
    setVisible(true);
    setContentNonOwned(&mSelector, false);
    setResizable(true, false);
    setSize(kWidth, kHeight);
    // Comes after setSize, because resizing the window fits the content to it and would undo the
    // doubled height.
    mSelector.setSize(getWidth(), getHeight() * 2);
    ShowCurrentEntry();
}

void ColorSelector::AddEntry(std::string name, juce::Colour colour)
{
    mEntries.push_back(Entry{colour, std::move(name)});
}

// An index outside -1 to size - 1 is logged and leaves the current entry as it was.
void ColorSelector::SetCurrentIndex(int index)
{
    if (index < -1 || index >= static_cast<int>(mEntries.size()))
    {
        GetLogger().Log("gui", CLog::Error, GuiLogLocation(__FILE__, __LINE__, "SetCurrentIndex"),
                        "index out of the colour list: ", index);
        return;
    }
    mCurrentIndex = index;
}

void ColorSelector::MoveCurrentEntry(int step)
{
    const int count = static_cast<int>(mEntries.size());
    if (count == 0)
        return;
    const int from = mCurrentIndex < 0 ? 0 : mCurrentIndex;
    // Wraps at both ends: with three entries, a step of -1 from 0 gives (-1 % 3 + 3) % 3 = 2.
    // Adding count is needed because % keeps the negative sign in C++.
    mCurrentIndex = ((from + step) % count + count) % count;
}

void ColorSelector::ShowCurrentEntry()
{
    if (mCurrentIndex < 0 || mCurrentIndex >= static_cast<int>(mEntries.size()))
        return;
    const Entry& entry = mEntries[static_cast<std::size_t>(mCurrentIndex)];
    setName(juce::String(kTitle) + " : " + juce::String::fromUTF8(entry.name.c_str()));
    const juce::Colour shown = Displayable(entry.colour);
    // Set without notification, so that stepping through the entries does not rewrite the file or
    // raise mColorChanged.
    if (shown != mSelector.getCurrentColour())
        mSelector.setCurrentColour(shown, juce::dontSendNotification);
}

bool ColorSelector::keyStateChanged(bool)
{
    GuardGuiCallback("keyStateChanged", nullptr,
                     [this]
                     {
                         if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::backspaceKey))
                             MoveCurrentEntry(-1);
                         else if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey))
                             MoveCurrentEntry(1);
                         else
                             return;
                         ShowCurrentEntry();
                     });
    // Reports the key change as used in every case, also when neither key is down.
    return true;
}

void ColorSelector::closeButtonPressed()
{
    // Closing only hides the window, so the entries and the current index survive.
    setVisible(false);
}

void ColorSelector::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    GuardGuiCallback("changeListenerCallback", nullptr,
                     [&]
                     {
                         if (source == &mSelector && mCurrentIndex >= 0 &&
                             mCurrentIndex < static_cast<int>(mEntries.size()))
                             mEntries[static_cast<std::size_t>(mCurrentIndex)].colour =
                                 Displayable(mSelector.getCurrentColour());
                         // Reached even when no entry is current; the list is then written
                         // unchanged and the signal still goes out.
                         WriteColourFile();
                         mColorChanged();
                     });
}

void ColorSelector::WriteColourFile() const
{
    std::string folder;
    if (!GetSpecialFolder(SpecialFolder::Desktop, folder) || folder.empty())
    {
        GetLogger().Log("gui", CLog::Warning, GuiLogLocation(__FILE__, __LINE__, "WriteColourFile"),
                        "no desktop folder for ", kFileName);
        return;
    }
    if (folder.back() != '/')
        folder += '/';

    std::string contents;
    for (const Entry& entry : mEntries)
    {
        char hex[16];
        // The entry added by ShowAsBuilt gives the line "MyColor : ffff0000". At most eight digits
        // and the terminator go into the 16 bytes.
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(entry.colour.getARGB()));
        contents += entry.name + " : " + hex + "\n";
    }
    // Replaced whole, so a reader never sees half a list; a folder given
    // relative (no home folder) is refused rather than resolved against the
    // working folder.
    const std::string failure = ReplaceFileContents(folder + kFileName, contents);
    if (!failure.empty())
        GetLogger().Log("gui", CLog::Warning, GuiLogLocation(__FILE__, __LINE__, "WriteColourFile"),
                        "could not write ", folder, kFileName, ": ", failure);
}

juce::Colour ColorSelector::Displayable(juce::Colour colour) const
{
    // Without an alpha control the colour is made opaque, for example 0x80FF0000 becomes
    // 0xFFFF0000, so a picked colour never carries an alpha the user cannot see.
    const bool showsAlpha = (kSelectorOptions & juce::ColourSelector::showAlphaChannel) != 0;
    return showsAlpha ? colour : colour.withAlpha(static_cast<juce::uint8>(0xFF));
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
