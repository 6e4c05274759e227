#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Hunspell;

namespace Velkaro::JuceVelkaroLib
{

// Spelling of the texts that sound designers type (preset names, comments,
// tutorial texts), over Hunspell with the American English dictionary and
// the maker's own word list. The dictionaries are resource files:
// "dictionary/en_US.aff", "dictionary/en_US.dic" and
// "dictionary/en_US_velkaro.dic". One checker is shared by threads: every
// call takes its lock, since Hunspell itself is not safe to share.
class SpellChecker
{
public:
    static constexpr const char* kAffixFile = "dictionary/en_US.aff";
    static constexpr const char* kMainDictionary = "dictionary/en_US.dic";
    static constexpr const char* kCustomDictionary = "dictionary/en_US_velkaro.dic";

    // A checker over these files; null when the affix file or the main
    // dictionary is missing. An empty or missing custom list is skipped.
    static std::unique_ptr<SpellChecker>
    Create(const std::string& affixPath, const std::string& dictionaryPath, const std::string& customPath);
    // The same from the three resource files found in the resource folders.
    static std::unique_ptr<SpellChecker> CreateFromResources();

    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // Whether the dictionaries know the word.
    bool Spell(const std::string& word) const;
    // Hunspell's suggestions for a word it rejects, best first.
    std::vector<std::string> Suggest(const std::string& word) const;
    // The words of text that the dictionaries reject, in text order: words
    // are the runs of letters and apostrophes; runs holding a digit, and
    // single letters, are not words.
    std::vector<std::string> MisspelledWords(const std::string& text) const;
    // Adds a further word list (a ".dic" file without affix rules of its own).
    bool AddDictionary(const std::string& path);

private:
    explicit SpellChecker(std::unique_ptr<Hunspell> hunspell);
    std::unique_ptr<Hunspell> mHunspell;
    mutable std::mutex mMutex;
};

} // namespace Velkaro::JuceVelkaroLib
