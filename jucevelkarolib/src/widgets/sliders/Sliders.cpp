/*
 * Turns a slider element into a composed slider object. CreateSlider settles a view name and a
 * type name from the element, looks up each in a table built from the macro lists, and uses the
 * type's index to pick a constructor from the view's own table. Unknown names end in an exception
 * before anything is constructed.
 */
#include "jucevelkarolib/src/widgets/sliders/Sliders.h"

#include <array>
#include <string_view>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/sliders/SliderCreation.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kSlidersSource = "jucevelkarolib/src/widgets/sliders/Sliders";
// The fixed lines the factory's two refusals name, whatever this file's layout.
constexpr int kViewUnknownLine = 302;
constexpr int kSliderUnknownLine = 309;

// Ties a view name to the function that returns its constructor table. Storing the function
// instead of the table means the table is requested only when a slider of that view is created.
struct SliderViewEntry
{
    std::string_view name;
    const SliderConstructorTable& (*constructors)();
    bool readsOwnAttributes;
};

// Token pasting forms the getter's name from the class, so SoftBar needs a GetSoftBarConstructors
// function. The last field is false for "slider" alone and true for the other views.
#define TAVORIN_SLIDER_VIEW_ENTRY(View, Name)                                                                \
    SliderViewEntry{Name, &Get##View##Constructors, Name != std::string_view("slider")},
constexpr std::array kSliderViews = {TAVORIN_SLIDER_VIEW_LIST(TAVORIN_SLIDER_VIEW_ENTRY)};
#undef TAVORIN_SLIDER_VIEW_ENTRY

// Matching is exact and case-sensitive; null means the name is no view.
const SliderViewEntry* FindSliderView(const std::string& name)
{
    for (const SliderViewEntry& entry : kSliderViews)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// For example, "fader" gives 1 and "switch" gives 18.
int FindSliderType(const std::string& type)
{
    // Index 0 is the plain slider, chosen by no type, the empty type or
    // "slider"; it is never looked up by its (empty) name.
    for (std::size_t i = 1; i < kSliderTypeNames.size(); ++i)
        if (kSliderTypeNames[i] == type)
            return static_cast<int>(i);
    return -1;
}

} // namespace

bool IsSliderElement(const std::string& elementName)
{
    return IsSliderViewName(elementName);
}

// The element <slider view="softbar" type="fader"> resolves to view "softbar" and type index 1,
// and is recorded as "fader_softbar".
std::unique_ptr<ISlider> CreateSlider(const rapidxml::xml_node<char>& node, const std::string& name,
                                      IMidiAssignmentManager* midiAssignmentManager,
                                      DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(&node, shared);
    const auto* typeAttribute = element.Find("type");
    std::string view = xml_tools::NameOf(node);
    // Only a plain slider element can be redirected by its view attribute; for an element such as
    // softbar, the element name itself fixes the view.
    if (view == "slider")
        if (const auto* viewAttribute = element.Find("view"))
            view =
                UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*viewAttribute), shared.mTextConstants);
    // Constants are resolved before the lookup, so a type may be given through a text constant. A
    // missing attribute and an empty one are treated alike.
    const std::string type =
        typeAttribute != nullptr
            ? UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*typeAttribute), shared.mTextConstants)
            : std::string();
    const SliderViewEntry* viewEntry = FindSliderView(view);
    int typeIndex = 0;
    if (!type.empty() && type != "slider")
    {
        // With a type given, one message reports both names, since either of them may be the
        // unknown one.
        typeIndex = FindSliderType(type);
        if (viewEntry == nullptr || typeIndex < 0)
            ThrowCException("ISlider: slider unknown. view:'" + view + "', type='" + type + "'",
                            {kSlidersSource, kSliderUnknownLine});
    }
    else if (viewEntry == nullptr)
        ThrowCException("ISlider: view unknown:'" + view + "'", {kSlidersSource, kViewUnknownLine});

    // The checks above guarantee a non-null entry and a non-negative index here. The index comes
    // from kSliderTypeNames, so each constructor table must keep that order.
    const SliderConstructor construct = viewEntry->constructors()[static_cast<std::size_t>(typeIndex)];
    std::unique_ptr<ISlider> slider = CreateComposedSlider(construct, viewEntry->readsOwnAttributes, node,
                                                           name, midiAssignmentManager, shared);
    // Recording comes after construction, so a slider whose creation throws is not listed as used.
    if (shared.mRecordUsedComponents)
    {
        shared.mUsedComponents.insert("ISlider");
        // An explicit type "slider" builds the plain slider but is still recorded with its prefix,
        // for instance "slider_softbar".
        shared.mUsedComponents.insert(type.empty() ? view : type + "_" + view);
    }
    return slider;
}

} // namespace Velkaro::JuceVelkaroLib
