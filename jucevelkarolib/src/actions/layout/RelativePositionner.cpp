/*
 * Docks one component against a reference by trying a list of conditions in order. Create turns
 * the XML into conditions, the constructor listens to their references and guards, and each report
 * from those, like the slot, ends in Reposition. Reposition hands the conditions to ApplyCondition
 * until one returns true, which means the matter is decided, not that something moved. The
 * component pointers are raw, so ComponentBeingDeleted drops all conditions as soon as a listened
 * component goes away.
 */
#include "jucevelkarolib/src/actions/layout/RelativePositionner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Rounds to the nearest integer with halves going up, for negative values too: 2.5 gives 3 and
// -2.5 gives -2. A plain cast would round towards zero and treat the two signs differently.
int Near(float value)
{
    return static_cast<int>(std::floor(value + 0.5f));
}

} // namespace

RelativePositionner::RelativePositionner(const std::string& name, SmartComponent* component,
                                         std::vector<SRelativePositionnerInfo> conditions)
    : ISmartComponentListener(name), mComponent(component), mConditions(std::move(conditions))
{
    RegisterSlot<void()>("reposition", DeclarativeUI::e_void_void, [this] { Reposition(); });
    for (SmartComponent* listened : ListenedComponents())
        listened->AddListener(this);
}

RelativePositionner::~RelativePositionner()
{
    ReleaseSlotConnections();
    // After a detach the conditions are empty, so this loop has nothing to visit and touches no
    // destroyed component.
    for (SmartComponent* listened : ListenedComponents())
        listened->RemoveListener(this);
}

// Lists each component once even if several conditions share it, so that adding and removing the
// listener stay paired one to one. Guards are optional, hence the null test.
std::vector<SmartComponent*> RelativePositionner::ListenedComponents() const
{
    std::vector<SmartComponent*> listened;
    for (const SRelativePositionnerInfo& condition : mConditions)
        for (SmartComponent* c : {condition.mReference, condition.mGuard})
            if (c != nullptr && std::find(listened.begin(), listened.end(), c) == listened.end())
                listened.push_back(c);
    return listened;
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
RelativePositionner::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    const auto* compAttribute = node->first_attribute("comp");
    UIBuilderUtils::CheckRequiredAttribute(compAttribute, kSource, __LINE__, "comp", "");
    const std::string compName =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*compAttribute), shared.mTextConstants);
    SmartComponent* component = UIBuilderUtils::FindComponent(shared, compName);
    if (component == nullptr)
        ThrowCException("Component " + compName + " not found for Positionner " + name, {kSource});

    // Null means the attribute is absent; a name that is given but not found throws instead.
    const auto lookUp = [&](const Node& element, const char* attribute) -> SmartComponent*
    {
        const auto* found = element.first_attribute(attribute);
        if (found == nullptr)
            return nullptr;
        const std::string value =
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*found), shared.mTextConstants);
        SmartComponent* c = UIBuilderUtils::FindComponent(shared, value);
        if (c == nullptr)
            ThrowCException("Component " + value + " not found for Positionner " + name, {kSource});
        return c;
    };
    const auto read = [&](const Node& element)
    {
        SRelativePositionnerInfo info;
        info.mReference = lookUp(element, "reference_comp");
        info.mGuard = lookUp(element, "if_comp");
        // Without the attribute the direction stays kTop; an unknown word throws.
        if (const auto* direction = element.first_attribute("direction"))
        {
            const std::string value =
                UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*direction), shared.mTextConstants);
            if (value == "top")
                info.mDirection = kTop;
            else if (value == "bottom")
                info.mDirection = kBottom;
            else if (value == "left")
                info.mDirection = kLeft;
            else if (value == "right")
                info.mDirection = kRight;
            else
                ThrowCException("Direction " + value + " unknown for Positionner " + name, {kSource});
        }
        // A factor of the positioned component's own height or width, not a number of pixels.
        if (const auto* offset = element.first_attribute("offset"))
            info.mOffset =
                static_cast<float>(Velkaro::NumberText::LeadingDouble(xml_tools::ValueOf(*offset)));
        if (element.first_attribute("adapt_size") != nullptr)
            info.mAdaptSize = UIBuilderUtils::GetAttributeBool("adapt_size", &element, nullptr, false,
                                                               shared.mNumericConstants);
        if (element.first_attribute("adapt_visibility") != nullptr)
            info.mAdaptVisibility = UIBuilderUtils::GetAttributeBool("adapt_visibility", &element, nullptr,
                                                                     true, shared.mNumericConstants);
        // ApplyCondition uses mReference without a null test and depends on this check.
        if (info.mReference == nullptr)
            ThrowCException("reference_comp is mandatory for repositionner " + name, {kSource});
        return info;
    };

    std::vector<SRelativePositionnerInfo> conditions;
    // The node's own attributes form the single condition only if it has no condition child. With
    // one or more children, settings such as reference_comp on the node itself are not read, while
    // comp is always taken from the node.
    if (node->first_node("condition") == nullptr)
        conditions.push_back(read(*node));
    else
        for (const Node* condition = node->first_node("condition"); condition != nullptr;
             condition = condition->next_sibling("condition"))
            conditions.push_back(read(*condition));
    return std::make_unique<RelativePositionner>(name, component, std::move(conditions));
}

void RelativePositionner::Reposition()
{
    for (const SRelativePositionnerInfo& condition : mConditions)
        if (ApplyCondition(condition))
            return;
}

bool RelativePositionner::ApplyCondition(const SRelativePositionnerInfo& condition)
{
    if (mDetached || mComponent == nullptr)
        return false;
    // A hidden guard passes the decision on to the next condition; a condition without a guard
    // always applies. isVisible is the component's own flag and doesn't consider hidden ancestors.
    if (condition.mGuard != nullptr && !condition.mGuard->isVisible())
        return false;
    if (condition.mAdaptVisibility)
        mComponent->setVisible(condition.mReference->isVisible());
    // Tested after the visibility was copied. Returning true for a hidden component stops the
    // search, so a later condition can't show it again.
    if (!mComponent->isVisible())
        return true;
    const int w = mComponent->getWidth();
    const int h = mComponent->getHeight();
    // Each rectangle is relative to its component's own parent, so the result lines up when both
    // components share a parent.
    const juce::Rectangle<int> r = condition.mReference->getBounds();
    juce::Rectangle<int> bounds = mComponent->getBounds();
    switch (condition.mDirection)
    {
    case kTop:
    case kBottom:
        // A positive offset moves the component down in both cases. With h 20 and a reference from
        // y 100 to 140, an offset of 0 gives y 80 for kTop and 140 for kBottom; an offset of 0.25
        // adds 5 to either.
        bounds.setY(condition.mDirection == kTop
                        ? r.getY() - h + Near(static_cast<float>(h) * condition.mOffset)
                        : r.getBottom() + Near(static_cast<float>(h) * condition.mOffset));
        bounds.setHeight(h);
        // Only the extent along the shared edge is taken over; the height stays h.
        if (condition.mAdaptSize)
        {
            bounds.setX(r.getX());
            bounds.setWidth(r.getWidth());
        }
        break;
    case kLeft:
    case kRight:
    default:
        // The same along x, where a positive offset moves the component right: with w 50, a
        // reference at x 200 and an offset of -0.1, kLeft gives 200 - 50 - 5 = 145.
        bounds.setX(condition.mDirection == kLeft
                        ? r.getX() - w + Near(static_cast<float>(w) * condition.mOffset)
                        : r.getRight() + Near(static_cast<float>(w) * condition.mOffset));
        bounds.setWidth(w);
        if (condition.mAdaptSize)
        {
            bounds.setY(r.getY());
            bounds.setHeight(r.getHeight());
        }
        break;
    }
    mComponent->setBounds(bounds);
    return true;
}

void RelativePositionner::ComponentBeingDeleted(SmartComponent* component)
{
    // The survivors forget this action too: none of them reports to it again.
    std::vector<SmartComponent*> listened = ListenedComponents();
    // The list above had to be taken first, because it is derived from the conditions cleared
    // here. The flag is never reset, so ApplyCondition refuses from now on. The component being
    // destroyed is left out of the removal below.
    mDetached = true;
    mConditions.clear();
    for (SmartComponent* c : listened)
        if (c != component)
            c->RemoveListener(this);
}

} // namespace Velkaro::JuceVelkaroLib
