/*
 * Builds one image slider per parameter and turns pointer positions into parameter values. Loading
 * creates the sliders and fixes a reference width and a column for each; from then on sliders are
 * placed in units of that width, and a scale transform fits them to the present size. A press or
 * drag goes through ChooseSlider and HitSlider to a parameter, and OnParameterChanged moves the
 * matching slider. Both maps are keyed by parameter id and must be filled before a slider can be
 * placed. The gesture opened by a press ends through CloseGesture.
 */
#include "jucevelkarolib/src/widgets/bareditors/CorvaneWaveDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;
using DeclarativeUI::SmartComponent;

namespace
{

// With a count that matches, the bound ids are used as they are. Otherwise the ids 0, 1, 2 and so
// on stand in, only as map keys: three bound ids and four sliders give 0 to 3. A negative count
// gives an empty list.
std::vector<std::uint32_t> WaveDrawerIds(const std::vector<std::uint32_t>& bound, int sliderCount)
{
    if (static_cast<int>(bound.size()) == sliderCount)
        return bound;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < std::max(0, sliderCount); ++i)
        ids.push_back(static_cast<std::uint32_t>(i));
    return ids;
}

} // namespace

CorvaneWaveDrawer::CorvaneWaveDrawer(const std::string& name,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<std::uint32_t>& paramIds, int sliderCount,
                                     std::string imageFolder)
    : SmartComponent(name), IViewControlled(generator, paramIds, this),
      mParamIds(WaveDrawerIds(paramIds, sliderCount)), mSliderCount(std::max(0, sliderCount)),
      mUnbound(static_cast<int>(paramIds.size()) != sliderCount), mImageFolder(std::move(imageFolder))
{
}

CorvaneWaveDrawer::~CorvaneWaveDrawer()
{
    CloseGesture();
}

std::string CorvaneWaveDrawer::FolderOf(const std::string& imagePath)
{
    const std::size_t slash = imagePath.rfind('/');
    return slash == std::string::npos ? imagePath : imagePath.substr(0, slash);
}

std::unique_ptr<SmartComponent> CorvaneWaveDrawer::Create(const Node* node, const std::string& name,
                                                          DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for corvane-wavedrawer " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    const auto* image = node->first_attribute("image");
    UIBuilderUtils::CheckRequiredAttribute(image, kSource, 204, "image", "");
    const auto* count = node->first_attribute("nb-sliders");
    UIBuilderUtils::CheckRequiredAttribute(count, kSource, 208, "nb-sliders", "");
    // Text that is no number reads as 0, which makes a widget with no sliders.
    const int sliderCount = std::atoi(xml_tools::ValueOf(*count).c_str());
    // Only the folder of the image attribute is used, since the slider images in it are named by
    // number: a/b/1.png yields a/b.
    return std::make_unique<CorvaneWaveDrawer>(name, shared.mGenerator, ids, sliderCount,
                                               FolderOf(xml_tools::ValueOf(*image)));
}

int CorvaneWaveDrawer::GetColumn(std::size_t index) const
{
    if (index >= mParamIds.size())
        return 0;
    const auto found = mColumnById.find(mParamIds[index]);
    return found != mColumnById.end() ? found->second : 0;
}

SmartComponent* CorvaneWaveDrawer::GetSlider(std::size_t index) const
{
    if (index >= mParamIds.size())
        return nullptr;
    const auto found = mSliderById.find(mParamIds[index]);
    return found != mSliderById.end() ? found->second : nullptr;
}

void CorvaneWaveDrawer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Columns and image sizes are in units of this width, so later resizes only change the scale.
    mReferenceWidth = getWidth();
    for (int i = 0; i < mSliderCount; ++i)
    {
        auto slider =
            std::make_unique<SmartComponent>(getName().toStdString() + "Slider" + std::to_string(i + 1));
        const std::string path = mImageFolder + "/" + std::to_string(i + 1) + ".png";
        if (!slider->AddImage("bg-image", path, true))
            ThrowCException("Can't find image " + path + " for corvane-wavedrawer " + getName().toStdString(),
                            {"UpdateAfterChildrenLoading", 48});
        slider->SizeFromImage("bg-image");
        // Presses must reach the row itself, which picks the slider by distance.
        slider->setInterceptsMouseClicks(false, false);
        // Taken before the move, which empties slider; the map holds pointers that it does not
        // own.
        SmartComponent* raw = slider.get();
        AttachComponent(std::move(slider));
        raw->setVisible(true);
        addAndMakeVisible(raw);
        const std::uint32_t id = mParamIds[static_cast<std::size_t>(i)];
        mSliderById[id] = raw;
        // Halves round away from zero (the toolkit's rounding takes them to even).
        mColumnById[id] =
            static_cast<int>(std::lround(static_cast<float>(getWidth()) * (static_cast<float>(i) * 0.98f) /
                                         static_cast<float>(mSliderCount)));
    }
    // Set before the call, which does nothing until the row is built.
    mBuilt = true;
    UpdateChildBounds();
}

void CorvaneWaveDrawer::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    // Before loading there is no reference width to divide by.
    if (!mBuilt || mSliderCount <= 0 || mReferenceWidth <= 0 || getWidth() <= 0)
        return;
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(mReferenceWidth);
    for (int i = 0; i < mSliderCount; ++i)
    {
        // The transform applies on top of the bounds, so PlaceSlider can stay in reference units.
        if (SmartComponent* slider = GetSlider(static_cast<std::size_t>(i)))
            slider->setTransform(juce::AffineTransform::scale(scale));
        PlaceSlider(mParamIds[static_cast<std::size_t>(i)]);
    }
}

// Puts a slider at the height of its value: 1 at the top, 0 at the bottom. Unknown ids are
// ignored. The column also leans right by up to 1.5 percent as the value falls, so a column of 100
// gives x 100 at 1 and, cut to a whole number, 101 at 0.
void CorvaneWaveDrawer::PlaceSlider(std::uint32_t paramId)
{
    const auto slider = mSliderById.find(paramId);
    if (slider == mSliderById.end() || getWidth() <= 0)
        return;
    const float v = mUnbound ? 0.5f : GetParamValue(paramId);
    // The height in reference units: at twice the reference width, a height of 300 counts as 150.
    const float h = static_cast<float>(getHeight()) * static_cast<float>(mReferenceWidth) /
                    static_cast<float>(getWidth());
    SmartComponent& component = *slider->second;
    const int x = static_cast<int>(static_cast<float>(mColumnById[paramId]) * (1.0f + 0.015f * (1.0f - v)));
    const int y = static_cast<int>((h - static_cast<float>(component.getHeight())) * (1.0f - v));
    component.setBounds(x, y, component.getWidth(), component.getHeight());
}

// Finds the column nearest to the pointer, after turning x into reference units and applying a
// lean like that of PlaceSlider for the pointer's height. With reference width 400, a widget 800
// wide and columns 49 apart, x 200 at the top becomes 100, and column 98 (index 2) wins. On a tie
// the lower index stays, and an empty row or size gives 0.
int CorvaneWaveDrawer::HitSlider(int x, int y) const
{
    if (mSliderCount <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return 0;
    const float g =
        static_cast<float>(mReferenceWidth) * static_cast<float>(x) / static_cast<float>(getWidth());
    int best = 0;
    float bestDistance = -1.0f;
    for (int i = 0; i < mSliderCount; ++i)
    {
        const int column =
            static_cast<int>(static_cast<float>(GetColumn(static_cast<std::size_t>(i))) *
                             (1.0f + 0.015f * static_cast<float>(y) / static_cast<float>(getHeight())));
        const float distance = std::abs(g - static_cast<float>(column));
        if (bestDistance < 0.0f || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return std::clamp(best, 0, mSliderCount - 1);
}

void CorvaneWaveDrawer::OnParameterChanged(std::uint32_t paramId)
{
    // Without a binding the ids are only map keys, so a parameter change must not move a slider.
    if (!mUnbound)
        GuardGuiCallback("OnParameterChanged", this, [this, paramId] { PlaceSlider(paramId); });
}

// Command locks the first slider it hits, and while it stays held every later call returns that
// slider wherever the pointer is. The first call without command drops the lock and picks by
// position again. A release of the mouse alone keeps the lock.
int CorvaneWaveDrawer::ChooseSlider(const juce::MouseEvent& event)
{
    const bool command =
        (event.mods.getRawFlags() | juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags()) &
        juce::ModifierKeys::commandModifier;
    const bool locked = mLockedSlider >= 0 && mLockedSlider < mSliderCount;
    if (locked && command)
        return mLockedSlider;
    if (locked)
        mLockedSlider = -1;
    const int hit = HitSlider(event.getPosition().x, event.getPosition().y);
    if (!locked && command)
        mLockedSlider = hit;
    return hit;
}

void CorvaneWaveDrawer::SetFromPointer(const juce::MouseEvent& event)
{
    // Top is 1 and bottom 0: y 25 in a height of 100 gives 0.75. A pointer dragged outside the
    // widget is clamped to the ends.
    const float f =
        getHeight() > 0 ? std::clamp(event.position.y / static_cast<float>(getHeight()), 0.0f, 1.0f) : 0.0f;
    const int slider = ChooseSlider(event);
    SetParamValue(mParamIds[static_cast<std::size_t>(slider)], true, 1.0f - f);
}

void CorvaneWaveDrawer::mouseDown(const juce::MouseEvent& event)
{
    if (mUnbound || !mBuilt || mSliderCount <= 0)
        return;
    GuardGuiCallback("mouseDown", this,
                     [this, &event]
                     {
                         if (!mGestureOpen)
                         {
                             // A drag may cross any column, so every parameter is opened at the
                             // press.
                             for (std::uint32_t id : mParamIds)
                                 GetParameterController(id)->BeginEdit();
                             mGestureOpen = true;
                         }
                         SetFromPointer(event);
                     });
}

void CorvaneWaveDrawer::mouseDrag(const juce::MouseEvent& event)
{
    if (mUnbound || !mBuilt || mSliderCount <= 0)
        return;
    GuardGuiCallback("mouseDrag", this, [this, &event] { SetFromPointer(event); });
}

void CorvaneWaveDrawer::CloseGesture()
{
    if (!mGestureOpen)
        return;
    // Cleared first, so that a nested or repeated call ends nothing twice.
    mGestureOpen = false;
    for (std::uint32_t id : mParamIds)
        GuardGuiCallback("EndEdit", this, [this, id] { GetParameterController(id)->EndEdit(); });
}

void CorvaneWaveDrawer::mouseUp(const juce::MouseEvent&)
{
    CloseGesture();
}

void CorvaneWaveDrawer::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    // A widget hidden during a press may get no release, so its gesture ends here.
    if (!isVisible())
        CloseGesture();
}

void CorvaneWaveDrawer::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (mUnbound || !mBuilt || mSliderCount <= 0)
        return;
    GuardGuiCallback("mouseDoubleClick", this,
                     [this, &event]
                     {
                         const bool shift =
                             (event.mods.getRawFlags() |
                              juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags()) &
                             juce::ModifierKeys::shiftModifier;
                         std::vector<std::uint32_t> targets;
                         if (shift)
                             targets = mParamIds;
                         else
                             targets.push_back(mParamIds[static_cast<std::size_t>(
                                 HitSlider(event.getPosition().x, event.getPosition().y))]);
                         // Outside a press a reset is a gesture of its own.
                         for (std::uint32_t id : targets)
                         {
                             DeclarativeUI::IParameterController* controller = GetParameterController(id);
                             if (!mGestureOpen)
                                 controller->BeginEdit();
                             SetParamValue(id, true, controller->GetDefaultValue());
                             if (!mGestureOpen)
                                 controller->EndEdit();
                         }
                     });
}

} // namespace Velkaro::JuceVelkaroLib
