#pragma once

#include <memory>
#include <optional>
#include <regex>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/SmartComponentOver.h"

namespace Velkaro::JuceVelkaroLib
{

// What a file drop target accepts and how it looks while a drag hovers.
struct FileDropTargetAttributes
{
    bool acceptFile = true;
    bool acceptFolder = false;
    bool acceptMultiple = false;
    bool useFgColour = false;
    std::optional<std::regex> filter;
    bool hasFilter = false;
    juce::Colour dragColour{0x00000000u};
    std::string dragText;
};

// "filedroptarget": an area onto which files or folders are dragged from
// the desktop. It takes a drag when every path fits (files and/or folders,
// one or many, a whole-path wildcard or regular expression on files, a
// link judged by its target), shows the drag colour and text while the drag
// hovers, and on a drop sends each path ("FileDropped",
// "FileDroppedCoords"), then "FileDroppedVoid" and all paths joined with ";"
// ("MultipleFilesDropped"). GUI message thread only.
class FileDropTarget : public DeclarativeUI::SmartComponentOver,
                       public FileDropTargetAttributes,
                       public juce::FileDragAndDropTarget
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/FileDropTarget";
    // Between the paths of "MultipleFilesDropped".
    static constexpr char kListSeparator = ';';
    // Longer paths are never matched: the matcher's work grows with them.
    static constexpr std::size_t kMaxMatchedLength = 4096;
    static constexpr std::size_t kMaxPatternLength = 1024;

    FileDropTarget(const std::string& name, FileDropTargetAttributes attributes);
    ~FileDropTarget() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // A wildcard as a regular expression: "*" any text, "?" one character,
    // ";" between alternatives, other special characters literal.
    static std::string WildcardToRegex(const std::string& wildcard);

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void UpdateAfterChildrenLoading() override;

    juce::Colour GetSelectedColour() const;

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    bool Accepts(const std::string& path) const;
    void SetSelectedColour(juce::Colour colour);
    void Restore();

    juce::Colour mRestingColour;
    std::string mRestingText;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mFileDropped;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int_int> mFileDroppedCoords;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mFileDroppedVoid;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mMultipleFilesDropped;
};

} // namespace Velkaro::JuceVelkaroLib
