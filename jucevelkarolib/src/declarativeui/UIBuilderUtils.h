#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "basictools/xml/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
class SmartComponent;
class ISmartComponentListener;
class PredefinedStyleTable;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::JuceVelkaroLib
{
class IDrawable;
}

namespace juce
{
class Colour;
}

// The attribute readers and the preprocessing directives of the GUI XML,
// shared by the builder, every widget and action factory and the drawables.
// Readers look on the element first and then on its predefined style, pass
// texts through the text constants and evaluate numbers as expressions over
// the numeric constants. Every failure is a Velkaro::CException located in
// kUIBuilderUtilsSource. Stateless; GUI thread only (the constant tables they
// change are the build context's, unlocked).
namespace UIBuilderUtils
{

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;
using NumericConstants = std::map<std::string, double>;
using TextConstants = std::map<std::string, std::string>;
using SShared = Velkaro::JuceVelkaroLib::DeclarativeUI::SShared;

inline constexpr const char* kUIBuilderUtilsSource = "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils";

// ---- Names and texts ----

// True when either name is empty or one occurs inside the other (equal names
// included). Constants are substituted by plain substring, so no two names of
// one table may overlap.
bool ConstantNameOverlaps(const std::string& a, const std::string& b);

// Replaces every occurrence of search in text, resuming after each inserted
// replacement; true when anything was replaced. An empty search replaces
// nothing (it would match everywhere, for ever).
bool StringReplaceAll(std::string& text, const std::string& search, const std::string& replacement);

// The whole text evaluated as an expression over the numeric constants;
// the evaluator's errors pass unchanged.
double EvaluateExpression(const std::string& text, const NumericConstants& numericConstants);

// ---- Lookups ----

// The element's first attribute of that name, else the style's; null when
// neither has one. A null element throws.
const Attribute* FindAttribute(const std::string& name, const Node* node, const Node* style);

// The style named by an element's own "predefined-style" attribute: the name
// as written, else the name with the text constants applied. Null without an
// attribute; an unknown name throws "Style " + name + " not existing".
const Node* GetPredefinedStyle(const Attribute* styleAttribute,
                               const Velkaro::JuceVelkaroLib::DeclarativeUI::PredefinedStyleTable& styles,
                               const TextConstants& textConstants);

// A copy of a text constant; an unknown name throws.
std::string GetConstStringAlias(const SShared& context, const std::string& name);

// Registered component or action of that name, or null.
Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent* FindComponent(const SShared& context,
                                                                      const std::string& name);
Velkaro::JuceVelkaroLib::DeclarativeUI::ISmartComponentListener* FindAction(const SShared& context,
                                                                            const std::string& name);

// ---- Drawables ----

// A copy of an image drawable, a plain VDrawable or a line drawable, of its
// dynamic type; any other type throws "Can't copy drawable " + title +
// ": Unknown drawable type.".
std::unique_ptr<Velkaro::JuceVelkaroLib::IDrawable>
CopyDrawable(const Velkaro::JuceVelkaroLib::IDrawable& drawable);

// ---- Attribute readers ----
// Bounds: only a value above the maximum fails; callers wanting no bound pass
// the type's largest value. A value no number can stand for (a division by
// zero, an integer out of range) fails instead of reaching the widget.

std::string GetAttributeString(const std::string& name, const Node* node, const Node* style,
                               const TextConstants& textConstants, const std::string& defaultValue);
std::string GetRequiredAttributeString(const std::string& name, const Node* node, const Node* style,
                                       const TextConstants& textConstants, const std::string& context);

// "0", "1" or a numeric constant's name; absent: the default.
bool GetAttributeBool(const std::string& name, const Node* node, const Node* style, bool defaultValue,
                      const NumericConstants& numericConstants);

// T is int, std::uint32_t, std::uint64_t or float. Integers truncate toward
// zero; unsigned values wrap from the signed 64-bit conversion (so -1 reads
// as the largest value and fails any smaller bound); float rounds to nearest.
template <typename T>
T GetAttribute(const std::string& name, const Node* node, const Node* style, T defaultValue,
               const NumericConstants& numericConstants, T maximum);
template <typename T>
T GetRequiredAttribute(const std::string& name, const Node* node, const Node* style,
                       const NumericConstants& numericConstants, T maximum, const std::string& context);

int GetAttributeInt(const std::string& name, const Node* node, const Node* style, int defaultValue,
                    const NumericConstants& numericConstants, int maximum = std::numeric_limits<int>::max());
std::uint64_t GetAttributeUInt(const std::string& name, const Node* node, const Node* style,
                               std::uint64_t defaultValue, const NumericConstants& numericConstants,
                               std::uint64_t maximum = std::numeric_limits<std::uint64_t>::max());
float GetAttributeFloat(const std::string& name, const Node* node, const Node* style, float defaultValue,
                        const NumericConstants& numericConstants,
                        float maximum = std::numeric_limits<float>::max());
int GetRequiredAttributeInt(const std::string& name, const Node* node, const Node* style,
                            const NumericConstants& numericConstants, int maximum,
                            const std::string& context);
std::uint64_t GetRequiredAttributeUInt(const std::string& name, const Node* node, const Node* style,
                                       const NumericConstants& numericConstants, std::uint64_t maximum,
                                       const std::string& context);
float GetBoundedFloatAttribute(const std::string& name, const Node* node, const Node* style,
                               const NumericConstants& numericConstants, float maximum,
                               const std::string& context);

// The required unsigned attribute of a node (or of its predefined style)
// against an upper bound, the bound itself accepted: an expression over the
// numeric constants, truncated. Absent: context + ": " (when not empty) +
// "Attribute (name) required not defined"; above the bound: context +
// ": attribute " + name + " too big: " + value + " (max " + bound + ")".
std::uint64_t GetBoundedAttribute(const std::string& name, const Node* node, const SShared& shared,
                                  std::uint64_t bound, const std::string& context);

double GetAttributeDouble(const std::string& name, const Node* node, const Node* style,
                          const NumericConstants& numericConstants, double defaultValue, double maximum);
double GetRequiredAttributeDouble(const std::string& name, const Node* node, const Node* style,
                                  const NumericConstants& numericConstants, double maximum,
                                  const std::string& context);
// (found, value); (false, 0) when absent.
std::pair<bool, double> GetOptionalAttributeDouble(const std::string& name, const Node* node,
                                                   const Node* style,
                                                   const NumericConstants& numericConstants);

// ---- One element ----

// An element of the GUI XML with the predefined style it names, read against
// one build context's constants: what every widget's and action's Create
// reads its attributes through. The readers are the ones above, with the
// element, its style and the constants filled in.
class ElementReader
{
public:
    // Resolves the element's own "predefined-style" (an unknown style throws
    // as GetPredefinedStyle does). A null element throws "No element for " +
    // what.
    ElementReader(const Node* node, const SShared& shared, const std::string& what = "element");
    // An element whose style the caller has already resolved (or has none).
    ElementReader(const Node* node, const Node* style, const SShared& shared);

    const Node* GetNode() const noexcept { return mNode; }
    const Node* GetStyle() const noexcept { return mStyle; }
    const SShared& GetShared() const noexcept { return mShared; }
    // The element's own name ("slider", "button"...).
    std::string GetElementName() const;

    // The element's attribute of that name, else the style's; null when neither has one.
    const Attribute* Find(const std::string& name) const;
    bool Has(const std::string& name) const { return Find(name) != nullptr; }

    std::string String(const std::string& name, const std::string& defaultValue = std::string()) const;
    std::string RequiredString(const std::string& name, const std::string& context) const;
    bool Bool(const std::string& name, bool defaultValue) const;
    int Int(const std::string& name, int defaultValue, int maximum = std::numeric_limits<int>::max()) const;
    std::uint64_t UInt(const std::string& name, std::uint64_t defaultValue,
                       std::uint64_t maximum = std::numeric_limits<std::uint64_t>::max()) const;
    float Float(const std::string& name, float defaultValue,
                float maximum = std::numeric_limits<float>::max()) const;
    double Double(const std::string& name, double defaultValue,
                  double maximum = std::numeric_limits<double>::max()) const;
    int RequiredInt(const std::string& name, int maximum, const std::string& context) const;
    std::uint64_t RequiredUInt(const std::string& name, std::uint64_t maximum,
                               const std::string& context) const;
    float BoundedFloat(const std::string& name, float maximum, const std::string& context) const;
    double RequiredDouble(const std::string& name, double maximum, const std::string& context) const;
    // (found, value); (false, 0) when absent.
    std::pair<bool, double> OptionalDouble(const std::string& name) const;
    // A colour as VColour reads it, against the context's colour and text constants.
    juce::Colour Colour(const std::string& name, const juce::Colour& defaultColour) const;
    juce::Colour RequiredColour(const std::string& name, const std::string& context) const;

private:
    const Node* mNode;
    const Node* mStyle;
    const SShared& mShared;
};

// ---- The for directive ----

// One counter of a "for" element: while the loop runs, placeholder is a text
// constant (and, for an integer source when asked, a numeric constant)
// holding the current value.
struct ForSource
{
    std::string placeholder;
    // One letter, or the decimal text of an int.
    std::string from;
    std::string to;
    // Empty before the first step.
    std::string current;
    bool descending = false;
    bool inclusive = true;
    // At least 1, and it lands exactly on to: anything else would never end.
    int step = 1;
};
using ForLoop = ForSource;

// The sources of a "for" element, in order. Throws on a malformed element;
// the constant tables are left unchanged.
std::vector<ForSource> ParseForNode(const Node& forNode, const NumericConstants& numericConstants);

// Advances a source and defines (or, when it ends, removes) its placeholder;
// false once it has ended. Null numeric constants leave them out entirely.
bool NextForValue(ForSource& source, TextConstants& textConstants, NumericConstants* numericConstants);

// ParseForNode against the context's numeric constants.
std::vector<ForLoop> ForNodeGetListOfLoops(const Node& forNode, const SShared& context);
inline bool NextForIteration(ForLoop& loop, TextConstants& textConstants, NumericConstants* numericConstants)
{
    return NextForValue(loop, textConstants, numericConstants);
}

// ---- Preprocessing of element children ----

// Called once per ordinary element a walk yields; may throw.
using ElementHandler = std::function<void(const Node&)>;

enum PreprocessFlags : unsigned
{
    // Numeric loop and alias values are also numeric constants.
    kPublishNumbers = 1u,
    // "for" and "array" elements with a "title" are timed.
    kTimeArrays = 2u,
    // "array", "replace" and "group" are refused.
    kForbidArrays = 4u,
};

// One pass of an array-like element: the aliases it assigns to text
// constants and the element whose children it hands on.
struct AliasMap
{
    std::map<std::string, std::string> mAliases;
    const Node* mElement = nullptr;
};

// Walks node's children in order, expands "if", "for", "with" and "array"
// (and an element holding "replace" or "group" children) and calls handler
// on every resulting element; a non-empty elementName lets only elements of
// that name through. The document is never changed: directives set constants
// and hand the same elements on.
void PreprocessXmlNode(const Node& node, SShared& context, const std::string& elementName,
                       const ElementHandler& handler, unsigned flags);
void PreprocessXmlNodeWith(const Node& node, SShared& context, const ElementHandler& handler, unsigned flags);

// The passes of an array-like element, in order.
std::vector<AliasMap> ReplaceNodeGetListOfAliasMap(const Node& node, const SShared& context);

// Assigns one pass's aliases (in name order, each resolved against the text
// constants as they stand) to text constants that must already exist.
void ApplyAliasMap(const std::map<std::string, std::string>& aliases, TextConstants& textConstants);

// Runs every pass of an array-like element; the aliases keep the last pass's
// values afterwards.
void ExpandAliasMaps(const Node& node, SShared& context, const std::string& elementName,
                     const ElementHandler& handler, bool publishNumbers);

} // namespace UIBuilderUtils
