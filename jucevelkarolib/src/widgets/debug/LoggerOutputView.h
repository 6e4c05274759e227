#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include <juce_gui_extra/juce_gui_extra.h>

#include "basictools/Log.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The "logger_output" view: while it exists it is the logger's output sink
// and shows every line in a code editor, coloured by the line's level.
// Lines may come from any thread: they wait in a bounded queue that a
// message-thread timer drains, so a writer never waits for the GUI; the
// document keeps only the latest lines.
class LoggerOutputView : public DeclarativeUI::SmartComponent, public CLog::Output, private juce::Timer
{
public:
    // One token per line, typed by the last level name it contains.
    class CodeTok : public juce::CodeTokeniser
    {
    public:
        enum TokenType : int
        {
            kDebug = 0,
            kInfo,
            kNotice,
            kWarning,
            kError,
            kExcept,
            kAssert,
        };

        int readNextToken(juce::CodeDocument::Iterator& source) override;
        juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

        // The type a line takes after a line of type previous.
        static int TypeOfLine(const juce::String& line, int previous);

    private:
        int mTokenType = kDebug;
    };

    static constexpr std::size_t kMaxPendingLines = 2000;
    static constexpr int kMaxDocumentLines = 5000;

    explicit LoggerOutputView(const std::string& name);
    ~LoggerOutputView() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Any thread.
    void Print(const std::string& line) override;
    // Message thread: moves the waiting lines into the document now.
    void Drain();

    const juce::CodeDocument& GetDocument() const noexcept { return mDocument; }
    void UpdateChildBounds() override;

private:
    void timerCallback() override;

    CodeTok mTokeniser;
    juce::CodeDocument mDocument;
    std::unique_ptr<juce::CodeEditorComponent> mCodeEditor;
    std::mutex mPendingMutex;
    std::deque<std::string> mPending;
    std::size_t mDropped = 0;
};

} // namespace Velkaro::JuceVelkaroLib
