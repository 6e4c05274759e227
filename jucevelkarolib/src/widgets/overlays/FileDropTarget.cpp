/*
 * Turns a component into an area for files dragged in from the desktop. Create reads the
 * acceptance rules and the drag look from the element and compiles the optional filter;
 * isInterestedInFileDrag then checks the whole list of paths against these rules through Accepts.
 * While a drag hovers, colour and text are replaced, and Restore puts back the resting values
 * saved after loading, both on exit and on a drop. A drop reports its paths through four signals
 * in a fixed order.
 */
#include "jucevelkarolib/src/widgets/overlays/FileDropTarget.h"

#include <filesystem>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Errors quote the text as written in the element, not the expression derived from it. The length
// limit applies to the derived one: a wildcard of 600 dots becomes 1200 characters and is refused.
std::regex CompileDropFilter(const std::string& pattern, const std::string& kind, const std::string& shown)
{
    if (pattern.size() > FileDropTarget::kMaxPatternLength)
        ThrowCException("Bad " + kind + " in filedroptarget: \"" + shown + "\" : too long",
                        {FileDropTarget::kSource});
    try
    {
        // Letter case is ignored, so the wildcard "*.WAV" also takes "/a/kick.wav".
        return std::regex(pattern, std::regex::ECMAScript | std::regex::icase);
    }
    catch (const std::regex_error& error)
    {
        ThrowCException("Bad " + kind + " in filedroptarget: \"" + shown + "\" : " + error.what(),
                        {FileDropTarget::kSource});
    }
}

} // namespace

FileDropTarget::FileDropTarget(const std::string& name, FileDropTargetAttributes attributes)
    : SmartComponentOver(name), FileDropTargetAttributes(std::move(attributes))
{
}

FileDropTarget::~FileDropTarget()
{
    // Runs while the signal members still exist; they are destroyed after this body.
    ReleaseSlotConnections();
}

std::string FileDropTarget::WildcardToRegex(const std::string& wildcard)
{
    static const std::string kSpecial = "\\^.$()[]*+?/;";
    std::string text = wildcard;
    // Replaces one special character per round: "*.wav;*.aif" becomes ".*\.wav|.*\.aif".
    for (std::size_t at = text.find_first_of(kSpecial); at != std::string::npos;
         at = text.find_first_of(kSpecial, at))
    {
        const char c = text[at];
        const std::string replacement = c == '*'   ? ".*"
                                        : c == '?' ? "."
                                        : c == ';' ? "|"
                                                   : std::string("\\") + c;
        text.replace(at, 1, replacement);
        // Steps over the inserted text, which holds special characters itself; searching it again
        // would escape it without end.
        at += replacement.size();
    }
    return text;
}

std::unique_ptr<DeclarativeUI::SmartComponent>
FileDropTarget::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for filedroptarget " + name, {kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    FileDropTargetAttributes a;
    // An absent attribute leaves the default of the attribute struct in place: files accepted,
    // folders and multiple paths not.
    auto flag = [&](const char* attribute, bool& target)
    {
        if (const auto* found = element.Find(attribute))
            target = xml_tools::GetBoolWithConstants(found, name, shared.mNumericConstants);
    };
    flag("accept-file", a.acceptFile);
    flag("accept-folder", a.acceptFolder);
    flag("accept-multiple", a.acceptMultiple);
    flag("use-bg-color", a.useFgColour);
    const std::string wildcard = element.String("wildcard", "");
    const std::string regex = element.String("regex", "");
    if (!wildcard.empty() && !regex.empty())
        ThrowCException("filedroptarget: pattern and regex are mutually exclusive.", {kSource});
    if (!regex.empty())
        a.filter = CompileDropFilter(regex, "regex", regex);
    else if (!wildcard.empty())
        a.filter = CompileDropFilter(WildcardToRegex(wildcard), "wildcard", wildcard);
    a.hasFilter = a.filter.has_value();
    if (const auto* colour = element.Find("fg-color-drag"))
        a.dragColour = VColour::GetColourFromAttribute(colour, shared);
    a.dragText = element.String("drag-text", "");
    return std::make_unique<FileDropTarget>(name, std::move(a));
}

juce::Colour FileDropTarget::GetSelectedColour() const
{
    // Reader and writer choose by the same flag, so the colour saved after loading is the one a
    // drag replaces and Restore brings back.
    return useFgColour ? GetForegroundColour() : GetBackgroundColour();
}

void FileDropTarget::SetSelectedColour(juce::Colour colour)
{
    if (useFgColour)
        SetForegroundColour(colour);
    else
        SetBackgroundColour(colour);
}

void FileDropTarget::UpdateAfterChildrenLoading()
{
    SmartComponentOver::UpdateAfterChildrenLoading();
    // Saved after the base class has finished loading. Restore returns to these values, not to
    // what was shown just before the drag.
    mRestingColour = GetSelectedColour();
    mRestingText = GetText();
}

bool FileDropTarget::Accepts(const std::string& path) const
{
    namespace fs = std::filesystem;
    // The overloads taking an error code report failures through it instead of throwing, so an
    // unreadable path is simply refused.
    std::error_code error;
    const fs::file_status own = fs::symlink_status(path, error);
    if (error || !fs::exists(own))
        return false; // a missing path is nothing to drop
    // A link is judged by what it points to, so that a link to a device or
    // to a file the filter refuses is refused too.
    const fs::file_status status = fs::is_symlink(own) ? fs::status(path, error) : own;
    if (error || !fs::exists(status))
        return false;
    // Whatever is neither a regular file nor a folder, such as a device or a socket, is refused
    // here.
    const bool file = fs::is_regular_file(status);
    const bool folder = fs::is_directory(status);
    if (!file && !folder)
        return false;
    // The two tests matter when just one kind is accepted; with both kinds on, neither applies.
    if (acceptFolder && !acceptFile && !folder)
        return false;
    if (acceptFile && !acceptFolder && !file)
        return false;
    // Folders skip the filter. For files the whole path has to match: the regex "kick" refuses
    // "/a/kick.wav", while ".*kick.*" takes it.
    if (file && filter.has_value())
    {
        // A link "a.wav" pointing to "notes.txt" is matched under the resolved path of
        // "notes.txt".
        const std::string text = fs::is_symlink(own) ? fs::canonical(path, error).string() : path;
        if (error || text.size() > kMaxMatchedLength || !std::regex_match(text, *filter))
            return false;
    }
    return true;
}

bool FileDropTarget::isInterestedInFileDrag(const juce::StringArray& files)
{
    // A modal component elsewhere blocks the drag, unless it contains this target or lets events
    // through to it.
    if (juce::Component* modal = juce::Component::getCurrentlyModalComponent())
        if (modal != this && !modal->isParentOf(this) && !modal->canModalEventBeSentToComponent(this))
            return false;
    if (!acceptFile && !acceptFolder)
        return false;
    if (files.size() > 1 && !acceptMultiple)
        return false;
    // One unfit path refuses the whole drag; the fitting ones are not picked out.
    for (const juce::String& file : files)
    {
        const std::string path = file.toStdString();
        // "MultipleFilesDropped" joins the paths with ";", the separator
        // the sample browser's import slots cut its list at: a path holding
        // one could not be told from two.
        if (path.find(kListSeparator) != std::string::npos || !Accepts(path))
            return false;
    }
    return true;
}

void FileDropTarget::fileDragEnter(const juce::StringArray&, int, int)
{
    SetSelectedColour(dragColour);
    SetText(dragText);
    repaint();
}

void FileDropTarget::Restore()
{
    SetSelectedColour(mRestingColour);
    SetText(mRestingText);
    repaint();
}

void FileDropTarget::fileDragExit(const juce::StringArray&)
{
    Restore();
}

void FileDropTarget::filesDropped(const juce::StringArray& files, int x, int y)
{
    DeclarativeUI::GuardGuiCallback("filesDropped", this,
                                    [&]
                                    {
                                        // JUCE sends no drag exit when files are dropped, so the
                                        // resting look is restored here, before any handler runs.
                                        Restore();
                                        std::string all;
                                        // Dropping "/a" and "/b" sends FileDropped and
                                        // FileDroppedCoords for "/a", then both for "/b", then
                                        // FileDroppedVoid once and finally "/a;/b". The
                                        // coordinates are the same for each path.
                                        for (const juce::String& file : files)
                                        {
                                            const std::string path = file.toStdString();
                                            mFileDropped(path);
                                            mFileDroppedCoords(path, x, y);
                                            if (!all.empty())
                                                all += kListSeparator;
                                            all += path;
                                        }
                                        mFileDroppedVoid();
                                        mMultipleFilesDropped(all);
                                    });
}

bool FileDropTarget::RegisterSignalImpl(const std::string& name)
{
    if (name == "FileDropped")
        return RegisterSignal(name, DeclarativeUI::e_void_string, &mFileDropped);
    if (name == "FileDroppedCoords")
        return RegisterSignal(name, DeclarativeUI::e_void_string_int_int, &mFileDroppedCoords);
    if (name == "FileDroppedVoid")
        return RegisterSignal(name, DeclarativeUI::e_void_void, &mFileDroppedVoid);
    if (name == "MultipleFilesDropped")
        return RegisterSignal(name, DeclarativeUI::e_void_string, &mMultipleFilesDropped);
    // Names not handled above are left to the base class.
    return SmartComponentOver::RegisterSignalImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
