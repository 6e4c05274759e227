/*
 * Keeps a table of named colours and tables of skin colours, and turns colour texts from the GUI
 * XML into colour values. Construction fills the named table from fixed defaults, and later calls
 * may change only the values. Skin tables start empty and grow as LoadSkin walks skin elements, so
 * a skin must be loaded before its colours are asked for. Attribute values pass through one path:
 * find the attribute, resolve it against the constants, then parse it. That path is static and
 * touches neither table.
 */
#include "jucevelkarolib/src/appearance/VColour.h"

#include <cctype>
#include <cstdint>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Where the colour errors say they come from: the GUI messages name these
// places, and tests and users search the logs for them.
constexpr const char* kVColourSource = "jucevelkarolib/src/VColour";
// These numbers are reported as the line of an error and stay fixed when the code moves, unlike
// the __LINE__ used in GetColour and LoadSkin.
constexpr int kSetColourLine = 76;
constexpr int kSkinColourLine = 97;
constexpr int kMalformedLine = 134;
constexpr int kEmptyAttributeLine = 179;
constexpr int kRequiredAttributeLine = 189;

struct NamedDefault
{
    const char* mKey;
    // Alpha is the top byte: 0x00FFFFFF is fully transparent white, 0xFF050505 an opaque
    // near-black.
    juce::uint32 mArgb;
};

// These keys are the whole set that SetColour accepts; a new named colour needs a row here first.
// Keys must differ, since emplace keeps the first of two equal ones and drops the second.
constexpr NamedDefault kDefaults[] = {
    {ColourKeys::kComboboxText, 0xFFFFFFFF},      {ColourKeys::kComboboxBg, 0xFF050505},
    {ColourKeys::kPopupMenuBg, 0xFF2E3033},       {ColourKeys::kPopupMenuActiveBg, 0xFF2E3033},
    {ColourKeys::kPopupMenuText, 0xFFBCBCD1},     {ColourKeys::kPopupMenuActiveText, 0xFFF7F5FF},
    {ColourKeys::kScrollbarBg, 0x00FFFFFF},       {ColourKeys::kScrollbarThumb, 0xFF6B6B6F},
    {ColourKeys::kLabelPassive, 0xFF7AACDE},      {ColourKeys::kLabelActiveBlue, 0xFFBFDFFF},
    {ColourKeys::kLabelActiveOrange, 0xFFFF9900}, {ColourKeys::kBgDarkBlue, 0xFF0F1D2A},
    {ColourKeys::kVururDarkGrey, 0xFF1A1A1A},     {ColourKeys::kVururGrey, 0xFFD1D1D1},
    {ColourKeys::kVururBlue, 0xFF008FF7},         {ColourKeys::kScDefaultText, 0xFF000000},
    {ColourKeys::kScHover, 0x00FFFFFF},           {ColourKeys::kWindowBg, 0xFF27272D},
    {ColourKeys::kWindowTitleText, 0xFFB3B3B3},   {ColourKeys::kWindowTitleTextInactive, 0xFFB3B3B3},
    {ColourKeys::kWindowTitleBg, 0xFF111015},
};

constexpr juce::uint32 kMissingColour = 0xFFFF0000;

[[noreturn]] void ThrowMalformed(const std::string& text)
{
    ThrowCException("Attribute color malformed " + text, {kVColourSource, kMalformedLine});
}

// "white" in any letter case, with blanks around it: the toolkit's name lookup
// answers white both for it and for an unknown name, so it is recognised here.
bool IsWhiteName(const std::string& text)
{
    const juce::String trimmed = juce::String::fromUTF8(text.data(), static_cast<int>(text.size())).trim();
    return trimmed.equalsIgnoreCase("white");
}

} // namespace

VColour::VColour()
{
    for (const NamedDefault& entry : kDefaults)
        mColours.emplace(entry.mKey, juce::Colour(entry.mArgb));
}

VColour::~VColour() = default;

// Looks up with find, so a miss does not add the name to the table. The opaque red makes the
// missing colour stand out on screen while drawing goes on.
juce::Colour VColour::GetColour(const std::string& name) const
{
    if (const auto found = mColours.find(name); found != mColours.end())
        return found->second;
    GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation("VColour", __LINE__, "GetColour"),
                    "Colour ", name, " not found.");
    return juce::Colour(kMissingColour);
}

void VColour::SetColour(const std::string& name, juce::Colour colour)
{
    const auto found = mColours.find(name);
    if (found == mColours.end())
        ThrowCException("Colour " + name + " not defined.", {"SetColour", kSetColourLine});
    // Assigning through the found entry, not with operator[], keeps the key set as the constructor
    // made it.
    found->second = colour;
}

juce::Colour VColour::GetSkinColour(const std::string& skin, const std::string& name) const
{
    // The text of a checked map lookup's miss, the same on every standard
    // library, since the callers show it.
    const auto entry = mSkins.find(skin);
    if (entry == mSkins.end())
        throw std::out_of_range("map::at:  key not found");
    const ColourTable& table = entry->second;
    if (table.empty())
        ThrowCException("This skin doesn't exist", {kVColourSource, kSkinColourLine});
    const auto found = table.find(name);
    if (found == table.end())
        ThrowCException("This font style doesn't exist", {kVColourSource, kSkinColourLine});
    return found->second;
}

// A null node is ignored. Loading a second element with the same skin name merges into the
// existing table, and a repeated entry name takes the later colour. When an entry throws, the
// entries before it stay stored.
void VColour::LoadSkin(const Node* skinNode, const Constants& constants)
{
    if (skinNode == nullptr)
        return;
    const Attribute* skinName = skinNode->first_attribute("name");
    UIBuilderUtils::CheckRequiredAttribute(skinName, kVColourSource, __LINE__, "name", "skin");
    const std::string skin = xml_tools::ValueOf(*skinName);

    // From the first "style" child on, every following sibling element is an
    // entry whatever its element name.
    for (const Node* entry = skinNode->first_node("style"); entry != nullptr; entry = entry->next_sibling())
    {
        // Siblings can also be text or comment nodes, which carry no attributes and would fail the
        // colour lookup below.
        if (entry->type() != rapidxml::node_element)
            continue;
        // A missing "color" gives a null attribute, which throws here, so an entry lacking both
        // attributes is reported for its colour.
        const juce::Colour colour = GetColourFromAttribute(entry->first_attribute("color"), constants);
        // An entry without a name would otherwise be stored under the empty
        // name and silently shadow nothing: it is refused.
        const Attribute* entryName = entry->first_attribute("name");
        UIBuilderUtils::CheckRequiredAttribute(entryName, kVColourSource, __LINE__, "name", "skin " + skin);
        // The skin's table is created here, after both checks, so a skin without entries is never
        // added and GetSkinColour treats it as unknown.
        mSkins[skin][xml_tools::ValueOf(*entryName)] = colour;
    }
}

// Colour constants are tried before parsing, so a constant named like a toolkit colour or like hex
// digits takes precedence over that meaning.
juce::Colour VColour::ResolveColour(const Constants& constants, const std::string& text)
{
    if (const auto found = constants.mColours.find(text); found != constants.mColours.end())
        return found->second;
    const std::string substituted = UIBuilderUtils::ResolveConstants(text, constants.mTexts);
    if (const auto found = constants.mColours.find(substituted); found != constants.mColours.end())
        return found->second;
    // The text as written goes first, so one that is already a valid colour is not altered by
    // substitution. When both attempts fail, the second exception escapes and its message shows
    // the substituted text.
    try
    {
        return ParseColour(text);
    }
    catch (const std::exception&)
    {
        return ParseColour(substituted);
    }
}

juce::Colour VColour::ParseColour(const std::string& text)
{
    const juce::String asText = juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
    const juce::Colour named = juce::Colours::findColourForName(asText, juce::Colours::white);
    if (named != juce::Colours::white)
        return named;
    if (IsWhiteName(text))
        return juce::Colours::white;

    std::size_t start = 0;
    // The length test guards the two index reads. A bare "0x" leaves no digits and is refused
    // below, as is an empty text.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        start = 2;
    const std::size_t digits = text.size() - start;
    // At most eight digits of four bits each fit the 32-bit value exactly. Blanks count as
    // characters here, so " FF0000" has length 7 and is refused.
    if (digits != 6 && digits != 8)
        ThrowMalformed(text);

    // Every character must be a digit: a partial number (12zz56, "accent")
    // would otherwise pass as some unrelated colour.
    juce::uint32 value = 0;
    for (std::size_t i = start; i < text.size(); ++i)
    {
        // Bytes of non-ASCII UTF-8 text can be negative as plain char, which the cctype functions
        // must not be given.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isxdigit(c))
            ThrowMalformed(text);
        const juce::uint32 nibble = std::isdigit(c) ? static_cast<juce::uint32>(c - '0')
                                                    : static_cast<juce::uint32>(std::tolower(c) - 'a' + 10);
        // Shifts in one digit at a time: "1E" gives 0x1, then 0x1E.
        value = (value << 4) | nibble;
    }
    // Six digits carry no alpha, so the colour is made opaque: "1E90FF" becomes 0xFF1E90FF. Eight
    // digits keep their own, so "0x801E90FF" stays half transparent.
    if (digits == 6)
        value |= 0xFF000000u;
    return juce::Colour(value);
}

juce::Colour VColour::GetColourFromAttribute(const Attribute* attribute, const Constants& constants)
{
    if (attribute == nullptr)
        ThrowCException("Attribute color empty - should be tested before calling function",
                        {kVColourSource, kEmptyAttributeLine});
    return ResolveColour(constants, xml_tools::ValueOf(*attribute));
}

namespace
{
// The node's own attribute hides the style's even when its value turns out to be malformed. Either
// node may be null; null comes back when neither has the attribute.
const rapidxml::xml_attribute<char>* FindAttributeOnNodeOrStyle(const std::string& name,
                                                                const rapidxml::xml_node<char>* node,
                                                                const rapidxml::xml_node<char>* style)
{
    const rapidxml::xml_attribute<char>* attribute =
        node != nullptr ? node->first_attribute(name.c_str(), name.size()) : nullptr;
    if (attribute == nullptr && style != nullptr)
        attribute = style->first_attribute(name.c_str(), name.size());
    return attribute;
}
} // namespace

// The default covers only an absent attribute; one that is present but unreadable still throws.
juce::Colour VColour::GetColourAttribute(const std::string& attributeName, const Node* node,
                                         const Node* style, juce::Colour defaultColour,
                                         const Constants& constants)
{
    const Attribute* attribute = FindAttributeOnNodeOrStyle(attributeName, node, style);
    if (attribute == nullptr)
        return defaultColour;
    return GetColourFromAttribute(attribute, constants);
}

juce::Colour VColour::GetRequiredColourAttribute(const std::string& attributeName, const Node* node,
                                                 const Node* style, const Constants& constants,
                                                 const std::string& context)
{
    const Attribute* attribute = FindAttributeOnNodeOrStyle(attributeName, node, style);
    // This check comes first so that an absent attribute is reported with its name and context,
    // not with the general message of GetColourFromAttribute.
    UIBuilderUtils::CheckRequiredAttribute(attribute, kVColourSource, kRequiredAttributeLine, attributeName,
                                           context);
    return GetColourFromAttribute(attribute, constants);
}

} // namespace Velkaro::JuceVelkaroLib
