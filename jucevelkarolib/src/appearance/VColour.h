#pragma once

#include <map>
#include <string>

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include "basictools/Singleton.h"

namespace Velkaro::JuceVelkaroLib
{

// The keys of the named colours. Drawing code uses these constants, never
// literals, so a key that the table lacks cannot slip in by a typo.
namespace ColourKeys
{
inline constexpr const char* kComboboxText = "combobox-text";
inline constexpr const char* kComboboxBg = "combobox-bg";
inline constexpr const char* kPopupMenuBg = "popupmenu-bg";
inline constexpr const char* kPopupMenuActiveBg = "popupmenu-active-bg";
inline constexpr const char* kPopupMenuText = "popupmenu-text";
inline constexpr const char* kPopupMenuActiveText = "popupmenu-active-text";
inline constexpr const char* kScrollbarBg = "scrollbar-bg";
inline constexpr const char* kScrollbarThumb = "scrollbar-thumb";
inline constexpr const char* kLabelPassive = "label-passive";
inline constexpr const char* kLabelActiveBlue = "label-active-blue";
inline constexpr const char* kLabelActiveOrange = "label-active-orange";
inline constexpr const char* kBgDarkBlue = "bg-darkblue";
inline constexpr const char* kVururDarkGrey = "vurur-darkgrey";
inline constexpr const char* kVururGrey = "vurur-grey";
inline constexpr const char* kVururBlue = "vurur-blue";
inline constexpr const char* kScDefaultText = "sc-default-text";
inline constexpr const char* kScHover = "sc-hover";
inline constexpr const char* kWindowBg = "window-bg";
inline constexpr const char* kWindowTitleText = "window-title-text";
inline constexpr const char* kWindowTitleTextInactive = "window-title-text-inactive";
inline constexpr const char* kWindowTitleBg = "window-title-bg";
} // namespace ColourKeys

// The process-wide table of named colours and skin colours, and the grammar of
// colour texts in the GUI XML. Message thread only; only its creation is
// serialised (by the singleton's mutex).
class VColour : public CSingleton<VColour>
{
public:
    using ColourTable = std::map<std::string, juce::Colour>;
    using TextConstants = std::map<std::string, std::string>;
    using Attribute = rapidxml::xml_attribute<char>;
    using Node = rapidxml::xml_node<char>;

    // The two tables of a build context that colour texts resolve against.
    // Any context with members mColourConstants and mTextConstants of these
    // types converts through From, so this class needs no builder header.
    struct Constants
    {
        const ColourTable& mColours;
        const TextConstants& mTexts;

        template <class TContext> static Constants From(const TContext& context)
        {
            return Constants{context.mColourConstants, context.mTextConstants};
        }
    };

    VColour();
    ~VColour() override;

    VColour(const VColour&) = delete;
    VColour& operator=(const VColour&) = delete;

    // Named colour; an unknown key is logged and gives opaque red. Never throws.
    juce::Colour GetColour(const std::string& name) const;

    // Replaces the value of one of the fixed keys; an unknown key throws and
    // changes nothing.
    void SetColour(const std::string& name, juce::Colour colour);

    // Colour of a skin. Unknown skin: std::out_of_range; unknown colour in a
    // known skin: CException.
    juce::Colour GetSkinColour(const std::string& skin, const std::string& name) const;

    // Adds the style entries of one skin element (its "name" already checked).
    void LoadSkin(const Node* skinNode, const Constants& constants);
    template <class TContext> void LoadSkin(const Node* skinNode, const TContext& context)
    {
        LoadSkin(skinNode, Constants::From(context));
    }

    // The skins loaded so far, for inspection.
    const std::map<std::string, ColourTable>& GetSkins() const noexcept { return mSkins; }

    // Colour constant, then constant-substituted colour constant, then the
    // text parsed as written, then the substituted text parsed.
    static juce::Colour ResolveColour(const Constants& constants, const std::string& text);
    template <class TContext>
    static juce::Colour ResolveColour(const TContext& context, const std::string& text)
    {
        return ResolveColour(Constants::From(context), text);
    }

    // A toolkit colour name, or 6 (RRGGBB) or 8 (AARRGGBB) hexadecimal
    // digits with an optional 0x/0X prefix. Anything else throws CException
    // "Attribute color malformed " + text.
    static juce::Colour ParseColour(const std::string& text);

    // ResolveColour of the attribute's value; a null attribute throws.
    static juce::Colour GetColourFromAttribute(const Attribute* attribute, const Constants& constants);
    template <class TContext>
    static juce::Colour GetColourFromAttribute(const Attribute* attribute, const TContext& context)
    {
        return GetColourFromAttribute(attribute, Constants::From(context));
    }

    // The attribute on the node or else on its style node; absent: the default.
    static juce::Colour GetColourAttribute(const std::string& attributeName, const Node* node,
                                           const Node* style, juce::Colour defaultColour,
                                           const Constants& constants);
    template <class TContext>
    static juce::Colour GetColourAttribute(const std::string& attributeName, const Node* node,
                                           const Node* style, juce::Colour defaultColour,
                                           const TContext& context)
    {
        return GetColourAttribute(attributeName, node, style, defaultColour, Constants::From(context));
    }

    // As GetColourAttribute, an absent attribute being an error (with context).
    static juce::Colour GetRequiredColourAttribute(const std::string& attributeName, const Node* node,
                                                   const Node* style, const Constants& constants,
                                                   const std::string& context);
    template <class TContext>
    static juce::Colour GetRequiredColourAttribute(const std::string& attributeName, const Node* node,
                                                   const Node* style, const TContext& buildContext,
                                                   const std::string& context)
    {
        return GetRequiredColourAttribute(attributeName, node, style, Constants::From(buildContext), context);
    }

private:
    // Exactly the 21 keys from construction on; only values change.
    ColourTable mColours;
    // Skin name to its colours; a skin appears only with at least one colour.
    std::map<std::string, ColourTable> mSkins;
};

} // namespace Velkaro::JuceVelkaroLib
