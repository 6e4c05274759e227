// The spell checker against the Hunspell command line over the same
// dictionaries: the system's American English ones and our word list.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jucevelkarolib/src/spelling/SpellChecker.h"
#include "tests/support/TempRoot.h"

namespace
{

using Velkaro::JuceVelkaroLib::SpellChecker;

// Path without an extension: the command line takes it as a dictionary name, while the tests
// append ".aff" and ".dic" for the checker.
const std::string kSystem = "/usr/share/hunspell/en_US";
const std::string kOurs = std::string(TAVORIN_SOURCE_DIR) + "/resources/dictionary/en_US_velkaro";

// The command line's answer for one word. The suggestions keep its order and stay empty for a
// known word, or for an unknown one it has no idea for.
struct Verdict
{
    bool known = false;
    std::vector<std::string> suggestions;
};

// hunspell -a: "*", "+" or "-" for a known word, "& word n offset: a, b"
// with suggestions, "# word offset" without.
std::vector<Verdict> AskHunspell(const std::vector<std::string>& words)
{
    Velkaro::Testing::TempRoot root("tavorin-spell");
    const std::filesystem::path input = root.GetPath() / "words.txt";
    {
        // The inner block closes the stream, so the words are on disk before the shell opens the
        // file for hunspell.
        std::ofstream out(input);
        for (const std::string& word : words)
            out << "^" << word << "\n"; // "^": the line is text, never a command
    }
    const std::string command = "hunspell -a -d " + kSystem + "," + kOurs + " < " + input.string();
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    std::size_t n = 0;
    // A pipe that didn't open leaves the output empty; no verdicts come back and the size check in
    // the test fails.
    while (pipe != nullptr && (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    if (pipe != nullptr)
        pclose(pipe);
    std::vector<Verdict> verdicts;
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, line); // the banner
    while (std::getline(lines, line))
    {
        // Hunspell ends its answer to an input line with an empty line. Skipping those leaves one
        // verdict per word, in the order asked.
        if (line.empty())
            continue;
        Verdict verdict;
        verdict.known = line[0] == '*' || line[0] == '+' || line[0] == '-';
        if (line[0] == '&')
        {
            // "& teh 2 1: the, tea" is cut after ": " to "the, tea". Splitting at the comma gives
            // "the" and " tea", and the leading space is then dropped.
            std::istringstream list(line.substr(line.find(": ") + 2));
            std::string suggestion;
            while (std::getline(list, suggestion, ','))
            {
                if (!suggestion.empty() && suggestion[0] == ' ')
                    suggestion.erase(0, 1);
                verdict.suggestions.push_back(suggestion);
            }
        }
        verdicts.push_back(verdict);
    }
    return verdicts;
}

TEST(SpellCheckerTest, AgreesWithTheCommandLineOnTheSameDictionaries)
{
    const auto checker = SpellChecker::Create(kSystem + ".aff", kSystem + ".dic", kOurs + ".dic");
    ASSERT_NE(checker, nullptr);
    const std::vector<std::string> words = {
        "warm",      "recieve", "arpeggiator", "LFO",  "detuned", "Tavorin", "brigth",  "synthwave",
        "Sidechain", "colour",  "color",       "pads", "teh",     "wobbly",  "reverbs", "lofi"};
    const std::vector<Verdict> verdicts = AskHunspell(words);
    // The verdicts are matched to the words by index alone, so a differing count has to stop the
    // test here.
    ASSERT_EQ(verdicts.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        SCOPED_TRACE(words[i]);
        EXPECT_EQ(checker->Spell(words[i]), verdicts[i].known);
        // Suggestions are compared in order as well as content, and just for rejected words, since
        // a known word's verdict carries none.
        if (!verdicts[i].known)
            EXPECT_EQ(checker->Suggest(words[i]), verdicts[i].suggestions);
    }
    // Our list is what makes the instrument's words known.
    const auto plain = SpellChecker::Create(kSystem + ".aff", kSystem + ".dic", "");
    // Both checkers share the system files and differ in the third argument alone, so the opposite
    // answers come from our list.
    EXPECT_FALSE(plain->Spell("arpeggiator"));
    EXPECT_TRUE(checker->Spell("arpeggiator"));
}

TEST(SpellCheckerTest, MisspelledWordsOfAText)
{
    const auto checker = SpellChecker::Create(kSystem + ".aff", kSystem + ".dic", kOurs + ".dic");
    ASSERT_NE(checker, nullptr);
    // The rejected words are expected in text order, with their capitals kept and the surrounding
    // quotes removed: 'brigth' comes back as brigth.
    const struct
    {
        const char* text;
        std::vector<std::string> rejected;
    } cases[] = {
        {"A warm pad, with a detuned LFO.", {}},
        {"Recieve teh 'brigth' sound", {"Recieve", "teh", "brigth"}},
        {"808 kick x 2 and FX1", {}}, // numbers, single letters and words with digits are left alone
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checker->MisspelledWords(c.text), c.rejected) << c.text;
}

} // namespace
