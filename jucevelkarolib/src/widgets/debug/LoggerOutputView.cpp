/*
 * Carries log lines from any thread into a read-only code editor. Print queues a line under a
 * mutex; a timer set to 50 ms calls Drain, which takes the whole queue, appends it to the document
 * and cuts the oldest lines. The editor colours the text through the tokeniser. Only the queue and
 * the drop count are shared between threads; the document belongs to the message thread.
 */
#include "jucevelkarolib/src/widgets/debug/LoggerOutputView.h"

#include <algorithm>
#include <utility>

#include "basictools/Logger.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The index of a name is its token type, so the order must match TokenType and the colours in
// getDefaultColourScheme.
constexpr const char* kLevelNames[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};

} // namespace

int LoggerOutputView::CodeTok::TypeOfLine(const juce::String& line, int previous)
{
    int type = previous;
    // The loop runs to the end, so the highest index wins wherever the names stand: "error in
    // debug mode" gives 4, not 0. A line without a level name keeps the previous type.
    for (int t = 0; t < static_cast<int>(std::size(kLevelNames)); ++t)
        if (line.contains(kLevelNames[t]))
            type = t;
    return type;
}

int LoggerOutputView::CodeTok::readNextToken(juce::CodeDocument::Iterator& source)
{
    juce::String line;
    while (!source.isEOF() && source.peekNextChar() != '\n' && source.peekNextChar() != '\r')
        line += juce::String::charToString(source.nextChar());
    mTokenType = TypeOfLine(line, mTokenType);
    source.skip();
    return mTokenType;
}

juce::CodeEditorComponent::ColourScheme LoggerOutputView::CodeTok::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    const juce::Colour colours[] = {
        juce::Colour(0, 0, 255), juce::Colour(0, 0, 0),     juce::Colour(0, 0, 0),  juce::Colour(255, 165, 0),
        juce::Colour(255, 0, 0), juce::Colour(128, 0, 128), juce::Colour(255, 0, 0)};
    for (std::size_t t = 0; t < std::size(kLevelNames); ++t)
        scheme.set(kLevelNames[t], colours[t]);
    return scheme;
}

LoggerOutputView::LoggerOutputView(const std::string& name) : SmartComponent(name)
{
    mCodeEditor = std::make_unique<juce::CodeEditorComponent>(mDocument, &mTokeniser);
    mCodeEditor->setReadOnly(true);
    addAndMakeVisible(mCodeEditor.get());
    startTimer(50);
}

LoggerOutputView::~LoggerOutputView()
{
    // Waits for a line being printed; no writer reaches this view after it.
    if (GetLogger().GetOutput() == this)
        GetLogger().SetOutput(nullptr);
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent> LoggerOutputView::Create(const Node*, const std::string& name,
                                                                        DeclarativeUI::SShared&)
{
    auto view = std::make_unique<LoggerOutputView>(name);
    // The latest view made takes over the logger's output; the check in the destructor keeps an
    // older view from switching that off.
    GetLogger().SetOutput(view.get());
    return view;
}

void LoggerOutputView::Print(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(mPendingMutex);
    if (mPending.size() >= kMaxPendingLines)
    {
        // The oldest line goes first: 2005 lines between two drains leave the last 2000 and a
        // count of 5.
        mPending.pop_front();
        ++mDropped;
    }
    mPending.push_back(line);
}

void LoggerOutputView::Drain()
{
    std::deque<std::string> lines;
    std::size_t dropped = 0;
    {
        const std::lock_guard<std::mutex> lock(mPendingMutex);
        lines.swap(mPending);
        std::swap(dropped, mDropped);
    }
    if (lines.empty() && dropped == 0)
        return;
    juce::String text;
    if (dropped > 0)
        text << "[" << static_cast<int>(dropped) << " log lines dropped]\n";
    for (const std::string& line : lines)
        text << juce::String::fromUTF8(line.data(), static_cast<int>(line.size()));
    mDocument.insertText(mDocument.getNumCharacters(), text);
    // With 5003 lines, excess is 3 and everything before the start of line index 3 goes, that is
    // the first three lines.
    const int excess = mDocument.getNumLines() - kMaxDocumentLines;
    if (excess > 0)
        mDocument.deleteSection(0, juce::CodeDocument::Position(mDocument, excess, 0).getPosition());
    // A CodeDocument records inserts and deletions for undo, so without this the removed text
    // would pile up in its history.
    mDocument.clearUndoHistory();
}

void LoggerOutputView::timerCallback()
{
    Drain();
}

void LoggerOutputView::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    mCodeEditor->setBounds(0, 0, std::max(0, getWidth()), std::max(0, getHeight()));
}

} // namespace Velkaro::JuceVelkaroLib
