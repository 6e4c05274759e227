#include "wrapperlib/src/params/FrameworkConstants.h"

#include "jucevelkarolib/src/actions/layout/EasingCurves.h"

#include <cctype>
#include <climits>
#include <cstddef>
#include <tuple>

namespace Velkaro::WrapperLib
{

const std::unordered_map<int, std::string>& TutorialElementNames()
{
    static const std::unordered_map<int, std::string> names = {
        {0, TutorialTitle}, {1, TutorialHeader},   {2, TutorialBody},  {3, TutorialHeader2},
        {4, TutorialBody2}, {5, TutorialHeader3},  {6, TutorialBody3}, {7, TutorialTips},
        {8, TutorialImage}, {9, TutorialMainTitle}};
    return names;
}

const std::unordered_map<int, int>& TutorialElementOrder()
{
    static const std::unordered_map<int, int> order = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                                       {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}};
    return order;
}

const std::unordered_map<std::string, int>& TutorialElementIds()
{
    static const std::unordered_map<std::string, int> ids = []
    {
        std::unordered_map<std::string, int> table;
        for (const auto& [number, name] : TutorialElementNames())
            table.emplace(name, number);
        return table;
    }();
    return ids;
}

const std::array<std::string_view, 31>& EasingFunctionNames()
{
    static_assert(JuceVelkaroLib::kEasingTypeCount == 31);
    static const std::array<std::string_view, 31> names = []
    {
        std::array<std::string_view, 31> table{};
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = JuceVelkaroLib::kEasingTypeNames[i];
        return table;
    }();
    return names;
}

int GetEasingFunctionNumber(std::string_view name) noexcept
{
    return static_cast<int>(JuceVelkaroLib::EasingTypeFromName(name));
}

const std::unordered_map<int, std::string>& SwitchStateNames()
{
    static const std::unordered_map<int, std::string> names = {{1, "SwitchOn"}, {2, "SwitchOff"}};
    return names;
}

const std::unordered_map<std::string, int>& SwitchStateIds()
{
    static const std::unordered_map<std::string, int> ids = {{"SwitchOn", 1}, {"SwitchOff", 2}};
    return ids;
}

const std::set<std::string>& FactoryBankNames()
{
    static const std::set<std::string> names = {
        "ANALOG",   "ANIMALS",  "BASS",     "BELLS",     "BRASS1",    "BRASS2",   "CYMBALS1", "CYMBALS2",
        "DRUMS1",   "DRUMS2",   "EFFECTS1", "EFFECTS2",  "EFFECTS3",  "EFFECTS4", "GUITARS1", "GUITARS2",
        "HISTRING", "HUMANS1",  "HUMANS2",  "KEYBOARD1", "KEYBOARD2", "LOSTRING", "MACHINES", "MALLETS",
        "MODE1",    "PERCUSN1", "PERCUSN2", "PIANO",     "REEDS1",    "REEDS2",   "STRINGS3", "WIND"};
    return names;
}

const std::set<std::string>& SoundDesignerNames()
{
    // Presets of this product are written in house.
    static const std::set<std::string> names = {"Tavorin Factory"};
    return names;
}

const std::set<std::string>& OtherInstrumentVersionNames()
{
    static const std::set<std::string> names = {"Legacy", "Legacy II"};
    return names;
}

namespace
{

// The key of the enciphered texts: this unit's build date and time.
constexpr char kFrameworkBuildStamp[] = __DATE__ " " __TIME__;
constexpr std::size_t kFrameworkBuildStampLength = sizeof(kFrameworkBuildStamp) - 1;

// Every key byte has its top bit set, so no stored byte of a plain text
// character equals that character.
constexpr char FrameworkKeyByte(std::size_t i) noexcept
{
    const auto stamp = static_cast<unsigned>(kFrameworkBuildStamp[i % kFrameworkBuildStampLength]);
    return static_cast<char>(((stamp * 31u + static_cast<unsigned>(i) * 7u) & 0x7Fu) | 0x80u);
}

// A text enciphered while compiling: only its enciphered bytes reach the
// binary.
template <std::size_t N> class FrameworkKeyedText
{
public:
    constexpr explicit FrameworkKeyedText(const char (&plain)[N])
    {
        for (std::size_t i = 0; i + 1 < N; ++i)
            mBytes[i] = static_cast<char>(plain[i] ^ FrameworkKeyByte(i));
    }

    std::string Decipher() const
    {
        std::string text(N - 1, '\0');
        for (std::size_t i = 0; i + 1 < N; ++i)
            text[i] = static_cast<char>(mBytes[i] ^ FrameworkKeyByte(i));
        return text;
    }

private:
    std::array<char, N - 1> mBytes{};
};

constexpr FrameworkKeyedText kEncipheredMakerSignature("Velkaro Audio");
constexpr FrameworkKeyedText kEncipheredLicenceNotice(
    "Tavorin is licensed, not sold, to one user, who may install it on the computers that user owns and use "
    "it to make music, commercial music included. The sounds it makes belong to whoever plays them. Copying, "
    "reselling, renting or lending the software or its factory content, taking it apart or sharing its "
    "licence is not allowed. It comes as it is, without warranty of any kind; its maker is liable for no "
    "loss its use causes.");

// atoi's reading, saturating instead of overflowing.
int ReadVersionComponent(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

std::tuple<int, int, int> SplitVersionText(std::string_view text) noexcept
{
    const int major = ReadVersionComponent(text);
    const std::size_t firstDot = text.find('.');
    if (firstDot == std::string_view::npos)
        return {major, 0, 0};
    const std::string_view rest = text.substr(firstDot + 1);
    const int minor = ReadVersionComponent(rest);
    const std::size_t secondDot = rest.find('.');
    const int patch =
        secondDot == std::string_view::npos ? 0 : ReadVersionComponent(rest.substr(secondDot + 1));
    return {major, minor, patch};
}

} // namespace

const std::string& MakerSignature()
{
    static const std::string text = kEncipheredMakerSignature.Decipher();
    return text;
}

const std::string& LicenceNotice()
{
    static const std::string text = kEncipheredLicenceNotice.Decipher();
    return text;
}

bool IsVersionLower(std::string_view version, int major, int minor, int patch)
{
    return SplitVersionText(version) < std::make_tuple(major, minor, patch);
}

bool IsVersionLower(std::string_view a, std::string_view b)
{
    return SplitVersionText(a) < SplitVersionText(b);
}

} // namespace Velkaro::WrapperLib
