/*
 * Checks words against Hunspell dictionaries loaded from files. Create tests the files and builds
 * the checker, and CreateFromResources feeds it paths found by Resources. MisspelledWords cuts a
 * text into words and passes each one to Spell. Spell, Suggest and AddDictionary each take the one
 * mutex around their Hunspell call, so a word list can be added while other threads are checking.
 */
#include "jucevelkarolib/src/spelling/SpellChecker.h"

#include <filesystem>

#include <hunspell/hunspell.hxx>

#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/Singleton.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

bool IsRegularFile(const std::string& path)
{
    // The error_code overload makes a missing or unreachable file count as false instead of
    // throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool IsWordByte(unsigned char c)
{
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters; counting them as word bytes keeps
    // an accented word in one piece.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c >= 0x80;
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

SpellChecker::SpellChecker(std::unique_ptr<Hunspell> hunspell) : mHunspell(std::move(hunspell)) {}

// Defined here because the header only declares Hunspell, and the unique_ptr needs the complete
// type to delete it.
SpellChecker::~SpellChecker() = default;

std::unique_ptr<SpellChecker> SpellChecker::Create(const std::string& affixPath,
                                                   const std::string& dictionaryPath,
                                                   const std::string& customPath)
{
    if (!IsRegularFile(affixPath) || !IsRegularFile(dictionaryPath))
    {
        LogWarning("gui", "[SpellChecker] no dictionary: " + affixPath + " , " + dictionaryPath);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<SpellChecker> checker(
        new SpellChecker(std::make_unique<Hunspell>(affixPath.c_str(), dictionaryPath.c_str())));
    // The result of AddDictionary is not examined: without the custom list the checker still works
    // from the main dictionary.
    if (IsRegularFile(customPath))
        checker->AddDictionary(customPath);
    return checker;
}

std::unique_ptr<SpellChecker> SpellChecker::CreateFromResources()
{
    Resources* resources = CSingleton<Resources>::GetInstance();
    std::string affix;
    std::string dictionary;
    std::string custom;
    resources->FindFile(kAffixFile, affix);
    resources->FindFile(kMainDictionary, dictionary);
    resources->FindFile(kCustomDictionary, custom);
    return Create(affix, dictionary, custom);
}

bool SpellChecker::Spell(const std::string& word) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHunspell->spell(word);
}

std::vector<std::string> SpellChecker::Suggest(const std::string& word) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHunspell->suggest(word);
}

// Takes no lock itself: Spell locks the non-recursive mutex for each word, so holding it here
// would deadlock.
std::vector<std::string> SpellChecker::MisspelledWords(const std::string& text) const
{
    std::vector<std::string> rejected;
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!IsWordByte(c) && !IsDigit(c))
        {
            ++i;
            continue;
        }
        // The run includes digits so that "4th" is dropped whole, not checked as "th".
        std::size_t end = i;
        bool digit = false;
        while (end < text.size() && (IsWordByte(static_cast<unsigned char>(text[end])) ||
                                     IsDigit(static_cast<unsigned char>(text[end]))))
        {
            digit = digit || IsDigit(static_cast<unsigned char>(text[end]));
            ++end;
        }
        std::string word = text.substr(i, end - i);
        i = end;
        // Quotes around a word are punctuation, not part of it.
        while (!word.empty() && word.front() == '\'')
            word.erase(word.begin());
        while (!word.empty() && word.back() == '\'')
            word.pop_back();
        // Tested after the quotes are stripped: "'n'" becomes "n" and is skipped, while "don't"
        // keeps its inner apostrophe and is checked.
        if (digit || word.size() < 2)
            continue;
        if (!Spell(word))
            rejected.push_back(word);
    }
    return rejected;
}

bool SpellChecker::AddDictionary(const std::string& path)
{
    if (!IsRegularFile(path))
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    // Hunspell's add_dic returns 0 on success.
    return mHunspell->add_dic(path.c_str()) == 0;
}

} // namespace Velkaro::JuceVelkaroLib
