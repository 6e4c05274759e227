/*
 * Splits a preset's comment at whitespace, reduces each word to one or two pieces and asks the
 * supplied checker about each piece. Rejected pieces and their suggestions are gathered into one
 * text, so a preset gets at most one spelling warning.
 */
#include "jucevelkarolib/src/sounddesign/rules/CommentSpelling.h"

#include <cstring>

#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{
// A fixed ASCII set, independent of the locale; bytes of multi-byte UTF-8 characters never match
// and stay in their word.
bool IsSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Returns '\0' for a character that opens nothing. Quotes close with themselves.
char ClosingOf(char c)
{
    switch (c)
    {
    case '"':
        return '"';
    case '\'':
        return '\'';
    case '(':
        return ')';
    case '[':
        return ']';
    default:
        return '\0';
    }
}
} // namespace

std::vector<std::string> SpelledPieces(const std::string& word)
{
    std::size_t start = 0;
    std::size_t length = word.size();
    // Drops one separator only: "wow!!" is spelled as "wow!".
    if (length > 0 && std::strchr(SpellSeparators, word[length - 1]) != nullptr)
        --length;
    std::vector<std::string> pieces;
    const auto add = [&](std::size_t from, std::size_t count)
    {
        if (count > 0)
            pieces.push_back(word.substr(from, count));
    };
    // A lone quote must stop here: it would match itself as opener and closer, and taking 2 from a
    // length of 1 would wrap around.
    if (length < 2)
    {
        add(start, length);
        return pieces;
    }
    const char closing = ClosingOf(word[0]);
    if (closing != '\0' && word[length - 1] == closing)
    {
        start = 1;
        length -= 2;
        if (length < 2)
        {
            add(start, length);
            return pieces;
        }
    }
    // The slash position counts from start and needs text on both sides. For "(warm/soft)" start
    // is 1, length 9 and slash 4, which gives "warm" and "soft". Only the first slash splits, so
    // "a/b/c" gives "a" and "b/c".
    const std::size_t slash = word.substr(start, length).find('/');
    if (slash != std::string::npos && slash > 0 && slash < length - 1)
    {
        add(start, slash);
        add(start + slash + 1, length - slash - 1);
    }
    else
        add(start, length);
    return pieces;
}

void CheckCommentSpelling(PresetCheckResultContainer& warnings, const PresetData& preset, int32_t presetIndex,
                          const SpellFunctions& spelling)
{
    if (!spelling.IsSet())
        return;
    std::string text = preset.mId.mName + ": ";
    int rejected = 0;
    const std::string& comment = preset.mId.mComment;
    std::size_t at = 0;
    while (at < comment.size())
    {
        while (at < comment.size() && IsSpaceByte(comment[at]))
            ++at;
        std::size_t end = at;
        while (end < comment.size() && !IsSpaceByte(comment[end]))
            ++end;
        // end equals at when only trailing whitespace was left.
        if (end > at)
            for (const std::string& piece : SpelledPieces(comment.substr(at, end - at)))
            {
                if (spelling.mSpell(piece))
                    continue;
                text += (rejected == 0 ? "  " : ", ") + piece;
                // mSuggest is optional; without it the piece is listed alone.
                const std::vector<std::string> suggestions =
                    spelling.mSuggest ? spelling.mSuggest(piece) : std::vector<std::string>();
                if (!suggestions.empty())
                {
                    text += " -> (";
                    for (std::size_t i = 0; i < suggestions.size(); ++i)
                        text += (i == 0 ? "" : ", ") + suggestions[i];
                    text += ")";
                }
                ++rejected;
            }
        at = end;
    }
    if (rejected > 0)
        warnings.AddResult(CheckCode::kCommentSpelling, text, preset, presetIndex);
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
