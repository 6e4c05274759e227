/*
 * Shows one pedal and a row of effects, joined by cable pictures that match the occupied places.
 * Position 0 is the pedal and position j + 1 is slot j. Create turns the element's attributes into
 * picture names, and UpdateAfterChildrenLoading sorts the children and builds a cable for each
 * possible connection. From then on OnParameterChanged only moves effects and toggles visibility.
 * It finds cables by their index in the lists, so a cable that could not be built has to stay
 * there as a null or missing entry.
 */
#include "jucevelkarolib/src/widgets/effects/EffectPedals.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Singleton.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// The number each line about a missing picture ends with, so a reader can
// tell which step of the layout reported it.
enum EffectPedalsLogSite : int
{
    // The values follow the order here, 1 to 7, so inserting an entry in the middle changes the
    // numbers the later log lines end with.
    kSitePedals = 1,
    kSiteIn,
    kSiteLink,
    kSiteOut,
    kSiteDirectOut,
    kSiteNoStomp,
    kSiteNoStompDirect,
};

} // namespace

// The list holds the output mode, the pedal and then one parameter per slot: 5 ids give 3 slots
// and 4 positions. The initialisers guard their indexing because the size check in the body runs
// after them.
EffectPedals::EffectPedals(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds, float slotWidth,
                           const Pictures& pictures)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mSlotWidth(slotWidth),
      mPositionCount(static_cast<int>(paramIds.size()) - 1), mPictures(pictures),
      mOutputModeParamId(paramIds.size() > 0 ? paramIds[0] : kNoParamId),
      mPedalParamId(paramIds.size() > 1 ? paramIds[1] : kNoParamId)
{
    if (paramIds.size() < 2)
        ThrowCException("effect-pedals " + name + " needs an output mode and a pedal parameter, has " +
                            std::to_string(paramIds.size()),
                        {"EffectPedals"});
    mSlotParamIds.assign(paramIds.begin() + 2, paramIds.end());
}

std::unique_ptr<DeclarativeUI::SmartComponent> EffectPedals::Create(const Node* node, const std::string& name,
                                                                    DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for effect-pedals " + name, {"EffectPedals::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    auto find = [&](const char* attribute) { return element.Find(attribute); };
    auto text = [&](const rapidxml::xml_attribute<char>* attribute)
    { return xml_tools::ValueOf(*attribute); };
    auto path = [&](const char* attribute)
    {
        const auto* found = find(attribute);
        return found != nullptr ? UIBuilderUtils::ResolveConstants(text(found), shared.mTextConstants)
                                : std::string();
    };
    Pictures pictures;
    if (const std::string in = path("cable-in-img-path"); !in.empty())
        pictures.in = in + "1.png";
    const auto* slots = find("nb-slots");
    // The text is read through a dereferenced attribute, so the check must come before it.
    UIBuilderUtils::CheckRequiredAttribute(slots, "EffectPedals", __LINE__, "nb-slots", "");
    const int slotCount = std::stoi(text(slots));
    const auto* width = find("slot-width");
    UIBuilderUtils::CheckRequiredAttribute(width, "EffectPedals", __LINE__, "slot-width", "");
    // The width is cut to whole pixels here and becomes a share of the component's width after
    // loading.
    const auto slotWidth = static_cast<float>(
        static_cast<int>(UIBuilderUtils::EvaluateExpression(text(width), shared.mNumericConstants)));
    // Builds names numbered from 1: a stem with a count of 3 gives stem1.png to stem3.png. A
    // missing attribute leaves the list empty, and the cables that need it are then logged and
    // skipped.
    auto numbered = [&](const char* attribute, int count, std::vector<std::string>& files)
    {
        const std::string stem = path(attribute);
        if (stem.empty())
            return;
        for (int i = 1; i <= count; ++i)
            files.push_back(stem + std::to_string(i) + ".png");
    };
    numbered("cable-out-img-path", slotCount, pictures.out);
    numbered("cable-direct-out-img-path", slotCount, pictures.directOut);
    // A link picture is chosen by the distance between two positions, which is why there is one
    // fewer than for the outputs.
    numbered("cable-link-img-path", slotCount - 1, pictures.link);
    if (const std::string stem = path("cable-nostomp-img-path"); !stem.empty())
        pictures.noStomp = stem + ".png";
    if (const std::string stem = path("cable-nostomp-direct-img-path"); !stem.empty())
        pictures.noStompDirect = stem + ".png";
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    return std::make_unique<EffectPedals>(name, shared.mGenerator, ids, slotWidth, pictures);
}

int EffectPedals::IndexOf(std::uint32_t paramId)
{
    return GetParameterController(paramId)->GetItemIndex();
}

// Returns null, after a log line, when the picture is unnamed or cannot be loaded; the unfinished
// component is then destroyed with its unique_ptr. Otherwise ownership passes to AttachComponent
// and the raw pointer returned is only a reference for the cable lists.
SmartComponent* EffectPedals::AddCable(const std::string& name, const std::string& picture,
                                       juce::Rectangle<int> bounds, bool front, const char* missing, int site)
{
    auto cable = std::make_unique<SmartComponent>(name);
    int pw = 0;
    int ph = 0;
    // The order matters: the image must be added before its size can be asked for, and an empty
    // name tries no load.
    if (picture.empty() || !cable->AddImage("bg-image", picture, true) ||
        !cable->GetImageInfo("bg-image", pw, ph))
    {
        GetLogger().Log("init", CLog::Error, missing, picture, " UpdateAfterChildrenLoading ", site);
        return nullptr;
    }
    // The bounds name the picture's size as pw and ph: they are added here.
    cable->setBounds(bounds.getX(), bounds.getY(), bounds.getWidth() + pw, bounds.getHeight() + ph);
    SmartComponent* raw = cable.get();
    AttachComponent(std::move(cable));
    SetAttachedComponentBounds(raw, raw->getBounds().toFloat());
    if (front)
        addAndMakeVisible(raw);
    else
    {
        // Z-order 0 is the back of the child list, so these cables lie behind their siblings.
        addChildComponent(raw, 0);
        raw->setVisible(true);
        raw->toBack();
    }
    return raw;
}

// Runs once, after the children exist: it converts mSlotWidth in place and attaches new
// components. All cables are created up front, and the closing call to OnParameterChanged picks
// the visible ones.
void EffectPedals::UpdateAfterChildrenLoading()
{
    mPedals.clear();
    mEffects.clear();
    // Taken before any cable is attached, so the loop sees the loaded children alone.
    const unsigned children = static_cast<unsigned>(GetAttachedComponentCount());
    for (unsigned i = 0; i < children; ++i)
    {
        SmartComponent* child = GetAttachedComponent(i);
        if (child == nullptr)
            continue;
        const std::string name = child->getName().toStdString();
        // A name with both words counts as a pedal. The order of the children is kept, because
        // parameter item indexes are used directly as indexes into these lists.
        if (name.find("Pedal") != std::string::npos)
            mPedals.push_back(child);
        else if (name.find("Effect") != std::string::npos)
            mEffects.push_back(child);
        child->setVisible(false);
        // Keeps pedals and effects in front of sibling cables, even those added to the front
        // later.
        child->setAlwaysOnTop(true);
    }
    const int w = getWidth();
    // A slot of 150 in a width of 600 becomes 0.25, so positions can be worked out again from the
    // current width. A width of 0 gives 0 instead of a division by zero.
    mSlotWidth = w > 0 ? mSlotWidth / static_cast<float>(w) : 0.0f;
    // The lists get their size before the early return below, so they are valid even without
    // pedals. The last position has no later one to link to, hence one row fewer.
    mLinkCables.assign(static_cast<std::size_t>(std::max(mPositionCount - 1, 0)), {});
    mInCables.assign(static_cast<std::size_t>(std::max(mPositionCount, 0)), nullptr);
    mOutCables = mInCables;
    mDirectOutCables = mInCables;
    if (mPedals.empty())
    {
        GetLogger().Log("init", CLog::Error, "The list of pedals is empty ", " UpdateAfterChildrenLoading ",
                        kSitePedals);
        return;
    }
    const float f = mSlotWidth;
    const float W = static_cast<float>(w);
    const int sw = static_cast<int>(W * f);
    const SmartComponent& first = *mPedals.front();
    const int x0 = first.getX();
    const int y0 = first.getY();
    const int w0 = first.getWidth();
    // A number outside the list gives an empty name, which AddCable reports as a missing picture.
    auto numbered = [](const std::vector<std::string>& files, int number)
    {
        return number >= 1 && static_cast<std::size_t>(number) <= files.size()
                   ? files[static_cast<std::size_t>(number - 1)]
                   : std::string();
    };
    for (int p = 0; p < mPositionCount; ++p)
    {
        const auto at = static_cast<std::size_t>(p);
        // The picture sizes are added by AddCable; these are the offsets.
        mInCables[at] = AddCable("In Cable " + std::to_string(p), mPictures.in,
                                 {static_cast<int>(f * static_cast<float>(p) * W), y0 + sw / 6, 0, 0}, true,
                                 "There is no background image for the IN cable ", kSiteIn);
        // Without its in cable a position gets no link or out cables either; their entries stay
        // empty.
        if (mInCables[at] == nullptr)
            continue;
        // The in cable's top is y0 + sw/6 - ph: move it up by its height.
        mInCables[at]->setTopLeftPosition(mInCables[at]->getX(),
                                          mInCables[at]->getY() - mInCables[at]->getHeight());
        SetAttachedComponentBounds(mInCables[at], mInCables[at]->getBounds().toFloat());
        // Row p holds the links to p + 1, p + 2 and so on, so the link from 1 to 3 uses picture 2
        // and sits at index 1. A failed link is pushed as null to keep the later indexes right.
        if (at < mLinkCables.size())
            for (int q = p + 1; q < mPositionCount; ++q)
                mLinkCables[at].push_back(
                    AddCable("Link Cable " + std::to_string(p) + " to " + std::to_string(q),
                             numbered(mPictures.link, q - p),
                             {static_cast<int>(f * static_cast<float>(p) * W + static_cast<float>(x0 + w0) -
                                               static_cast<float>(sw / 2)),
                              y0 - sw / 4, 0, 0},
                             true, "There is no background image for the link cable ", kSiteLink));
        // The rectangle is the same for every position; the numbered picture is what differs.
        const juce::Rectangle<int> out(x0 + w0 - sw / 2, y0 - sw / 3 - 12, 20, 10);
        mOutCables[at] = AddCable("Out Cable " + std::to_string(p), numbered(mPictures.out, p + 1), out, true,
                                  "There is no background image for the out cable ", kSiteOut);
        // The direct cable is built only where the normal one exists, and goes to the back.
        if (mOutCables[at] != nullptr)
            mDirectOutCables[at] =
                AddCable("Out Cable " + std::to_string(p), numbered(mPictures.directOut, p + 1), out, false,
                         "There is no background image for the direct out cable ", kSiteDirectOut);
    }
    const int stompY = (2 * sw) / 5 + 8;
    mNoStompCable =
        AddCable("No Stomp Cable", mPictures.noStomp,
                 {static_cast<int>(static_cast<float>(sw / 3) + 2.0f * f * W) + 128, stompY, 20, 10}, false,
                 "There is no background image for the no stomp cable ", kSiteNoStomp);
    if (mNoStompCable != nullptr)
        mNoStompDirectCable =
            AddCable("No Stomp Direct Cable", mPictures.noStompDirect,
                     {static_cast<int>(2.0f * f * W + 30.0f) + 128, stompY, 20, 10}, false,
                     "There is no background image for the no stomp direct cable ", kSiteNoStompDirect);
    // The placeholder id matches no slot, so this lays everything out without the search for
    // duplicate effects.
    OnParameterChanged(kNoParamId);
}

// Effects are placed from the current width, so a resize has to place them again. Before loading,
// the lists are empty and mSlotWidth is still in pixels, which is why nothing is laid out then.
void EffectPedals::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    if (!mPedals.empty() && !mEffects.empty())
        OnParameterChanged(kNoParamId);
}

std::vector<SmartComponent*> EffectPedals::AllCables() const
{
    std::vector<SmartComponent*> cables;
    for (const auto* list : {&mInCables, &mOutCables, &mDirectOutCables})
        cables.insert(cables.end(), list->begin(), list->end());
    for (const auto& row : mLinkCables)
        cables.insert(cables.end(), row.begin(), row.end());
    cables.push_back(mNoStompCable);
    cables.push_back(mNoStompDirectCable);
    // Failed cables are null in the lists; dropping them here lets the callers use each pointer
    // unchecked.
    cables.erase(std::remove(cables.begin(), cables.end(), nullptr), cables.end());
    return cables;
}

// Out cables come before direct ones in AllCables, so a name the two share finds the normal out
// cable.
SmartComponent* EffectPedals::FindCable(const std::string& name) const
{
    for (SmartComponent* cable : AllCables())
        if (cable->getName().toStdString() == name)
            return cable;
    return nullptr;
}

std::vector<std::string> EffectPedals::VisibleCables() const
{
    // A direct-out cable bears its out cable's name: it is told apart here.
    std::vector<std::string> names;
    for (SmartComponent* cable : AllCables())
        if (cable->isVisible())
        {
            const bool direct =
                std::find(mDirectOutCables.begin(), mDirectOutCables.end(), cable) != mDirectOutCables.end();
            names.push_back(cable->getName().toStdString() + (direct ? " (direct)" : ""));
        }
    return names;
}

// Rebuilds the whole display from the parameters, whichever one changed. A slot change first
// clears the same effect from other slots, so the slot changed last keeps it.
void EffectPedals::OnParameterChanged(std::uint32_t paramId)
{
    const auto slot = std::find(mSlotParamIds.begin(), mSlotParamIds.end(), paramId);
    if (paramId != kNoParamId && slot != mSlotParamIds.end())
    {
        // An effect stands in one slot at most. Empty slots are many: they
        // are left alone (rewriting them would echo back without end).
        const int effect = IndexOf(paramId);
        if (effect != 0)
            for (const std::uint32_t other : std::vector<std::uint32_t>(mSlotParamIds))
                if (other != paramId && IndexOf(other) == effect)
                    SetParamValue(other, false, 0.0f);
    }
    const int W = getWidth();
    const int pedal = IndexOf(mPedalParamId);
    // The pedal at index 0 is shown like the others, but index 0 leaves position 0 out of the
    // active ones, so the cables pass it by.
    for (std::size_t i = 0; i < mPedals.size(); ++i)
        mPedals[i]->setVisible(static_cast<int>(i) == pedal);
    for (SmartComponent* effect : mEffects)
        effect->setVisible(false);
    mActivePositions.clear();
    if (pedal != 0)
        mActivePositions.push_back(0);
    // Slot j is position j + 1: with slots 150 wide, the effect in slot 1 stands at 310. An index
    // past the list shows no effect, yet still counts as occupied.
    for (std::size_t j = 0; j < mSlotParamIds.size(); ++j)
    {
        const int index = IndexOf(mSlotParamIds[j]);
        if (index >= 0 && static_cast<std::size_t>(index) < mEffects.size())
        {
            SmartComponent* effect = mEffects[static_cast<std::size_t>(index)];
            effect->setTopLeftPosition(
                static_cast<int>(static_cast<float>(j + 1) * mSlotWidth * static_cast<float>(W)) + 10,
                effect->getY());
            effect->setVisible(true);
        }
        // Positions are added in rising order, which the link lookup below needs to get a distance
        // of at least 1.
        if (index != 0)
            mActivePositions.push_back(static_cast<int>(j) + 1);
    }
    for (SmartComponent* cable : AllCables())
        cable->setVisible(false);
    // Tolerates positions out of range and null entries, so a missing picture leaves a gap in the
    // chain and nothing more.
    auto show = [](const std::vector<SmartComponent*>& cables, int position)
    {
        if (position >= 0 && static_cast<std::size_t>(position) < cables.size() &&
            cables[static_cast<std::size_t>(position)] != nullptr)
            cables[static_cast<std::size_t>(position)]->setVisible(true);
    };
    const bool normalOutput = IndexOf(mOutputModeParamId) != 0;
    if (!mActivePositions.empty())
    {
        // One in cable leads to the first active position, links join neighbours and one out cable
        // leaves the last. With the pedal and slot 1 active, positions 0 and 2 show in cable 0,
        // link 0 to 2 and out cable 2.
        show(mInCables, mActivePositions.front());
        for (std::size_t i = 0; i + 1 < mActivePositions.size(); ++i)
        {
            const int p = mActivePositions[i];
            const int q = mActivePositions[i + 1];
            if (static_cast<std::size_t>(p) < mLinkCables.size())
                show(mLinkCables[static_cast<std::size_t>(p)], q - p - 1);
        }
        show(normalOutput ? mOutCables : mDirectOutCables, mActivePositions.back());
    }
    else if (SmartComponent* stomp = normalOutput ? mNoStompCable : mNoStompDirectCable)
    {
        stomp->setVisible(true);
        stomp->toBack();
    }
    repaint();
}

} // namespace Velkaro::JuceVelkaroLib
