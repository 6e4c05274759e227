#include "zam/src/controller/gui/ZamKeyboardSelector.h"

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"
#include "zam/src/controller/gui/ZamReadout.h"
#include "zam/src/controller/gui/ZamSampleName.h"
#include "zam/src/controller/gui/ZamZoneBinding.h"

namespace Velkaro::Zam
{

ZamKeyboardSelector::ZamKeyboardSelector(
    const std::string& name, JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& boundNames,
    const JuceVelkaroLib::KeyboardSelectorAttributes& attributes, int zone, std::uint32_t selectedZoneId,
    const std::array<std::uint32_t, 8>& lowNoteIds, std::uint32_t samplePathId)
    : KeyboardSelector(name, generator, paramIds, boundNames, attributes), mZone(zone),
      mLowNoteIds(lowNoteIds), mSamplePathId(samplePathId)
{
    if (zone != 0 && generator != nullptr)
        mSelectedZone = generator->CreateParameterController(selectedZoneId, this, nullptr);
    if (samplePathId != kNoParamId && generator != nullptr)
    {
        mSamplePath = generator->CreateParameterController(samplePathId, this, nullptr);
    }
}

ZamKeyboardSelector::~ZamKeyboardSelector() = default;

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamKeyboardSelector::Create(const Node* node, const std::string& name,
                            JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for keyboard selector " + name, {kSource});
    const ZamZoneBinding binding(*node, name, shared,
                                 {{"LowNote", "FirstNote"},
                                  {"HighNote", "LastNote"},
                                  {"RootNote", "RootNote"},
                                  {"LowFadeNote", "LowFading"},
                                  {"HighFadeNote", "HighFading"}});
    const auto parameters = JuceVelkaroLib::DeclarativeUI::ParametersAttributes::ReadParameterAttributes(
        binding.GetNode(), name, shared);
    std::vector<std::string> names = parameters.paramNames;
    names.resize(parameters.paramIds.size());
    std::uint32_t selectedZoneId = kNoParamId;
    std::uint32_t samplePathId = kNoParamId;
    std::array<std::uint32_t, 8> lowNoteIds{};
    lowNoteIds.fill(kNoParamId);
    if (binding.GetZone() != 0)
    {
        selectedZoneId = ZamZoneBinding::FindParamId(name, kSelectedZoneParam, shared);
        samplePathId = ZamZoneBinding::FindParamId(
            name, ZamZoneBinding::ParamName(binding.GetZone(), "SamplePath"), shared);
        for (int zone = 1; zone <= ZamZoneBinding::kZoneCount; ++zone)
            lowNoteIds[static_cast<std::size_t>(zone - 1)] =
                ZamZoneBinding::FindParamId(name, ZamZoneBinding::ParamName(zone, "LowNote"), shared);
    }
    auto selector = std::make_unique<ZamKeyboardSelector>(
        name, shared.mGenerator, parameters.paramIds, names,
        JuceVelkaroLib::GetKeyboardSelectorAttributes(&binding.GetNode(), name, shared), binding.GetZone(),
        selectedZoneId, lowNoteIds, samplePathId);
    // The library's selector reads its notes only when they change: an editor
    // opened on a zone of 48..72 would show, and drag from, 0..127.
    selector->RefreshAllParameters();
    JuceVelkaroLib::ParamTooltipManager::Register(shared, *selector, *selector, parameters);
    if (selector->GetFirstNote() > selector->GetLastNote())
        ThrowCException(name + ": the zone's low note is above its high note", {kSource});
    return selector;
}

void ZamKeyboardSelector::OnParamIdChanged(std::size_t index, std::uint32_t newId)
{
    KeyboardSelector::OnParamIdChanged(index, newId);
    if (mZone == 0 || newId != GetParamIdAt(kFirstNote))
        return;
    for (std::size_t zone = 0; zone < mLowNoteIds.size(); ++zone)
        if (mLowNoteIds[zone] == newId)
            mZone = static_cast<int>(zone) + 1;
}

void ZamKeyboardSelector::CollectParamSnapshot(std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries)
{
    bool shown = false;
    switch (GetMode())
    {
    case kModeFirst:
        shown = ZamReadoutOf(*this, GetParamIdAt(kFirstNote), entries, ZamReadoutName("LowNote", mZone));
        break;
    case kModeLast:
        shown = ZamReadoutOf(*this, GetParamIdAt(kLastNote), entries, ZamReadoutName("HighNote", mZone));
        break;
    case kModeRoot:
        shown = ZamReadoutOf(*this, GetParamIdAt(kRootNote), entries, ZamReadoutName("RootNote", mZone));
        break;
    case kModeLowFading:
        shown = ZamReadoutOf(*this, GetParamIdAt(kLowFading), entries, ZamReadoutName("LowFadeNote", mZone));
        break;
    case kModeHighFading:
        shown =
            ZamReadoutOf(*this, GetParamIdAt(kHighFading), entries, ZamReadoutName("HighFadeNote", mZone));
        break;
    default:
        shown = ZamReadoutOf(*this, GetParamIdAt(kFirstNote), entries, ZamReadoutName("LowNote", mZone));
        shown =
            ZamReadoutOf(*this, GetParamIdAt(kLastNote), entries, ZamReadoutName("HighNote", mZone)) || shown;
        break;
    }
    if (!shown)
        KeyboardSelector::CollectParamSnapshot(entries);
}

void ZamKeyboardSelector::mouseDown(const juce::MouseEvent& event)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "mouseDown", this,
        [&]
        {
            if (mSelectedZone != nullptr)
            {
                mSelectedZone->BeginEdit();
                mSelectedZone->SetValue(true, static_cast<float>(mZone) / kSelectedZoneSteps);
                mSelectedZone->EndEdit();
            }
        });
    if (mSelectedZone == nullptr)
    {
        KeyboardSelector::mouseDown(event);
        return;
    }
    // A click on a row only selects its zone: the end under the pointer is
    // taken as a hover takes it, and moves with the drag that follows. The
    // library's press would put that end on the clicked key at once.
    const juce::MouseEvent hover(
        event.source, event.position, event.mods.withoutMouseButtons(), event.pressure, event.orientation,
        event.rotation, event.tiltX, event.tiltY, event.eventComponent, event.originalComponent,
        event.eventTime, event.mouseDownPosition, event.mouseDownTime, event.getNumberOfClicks(), false);
    KeyboardSelector::mouseMove(hover);
    if (GetMode() == kModeMove)
        KeyboardSelector::mouseDown(event); // takes the anchor, writes nothing
    else
        SmartComponent::mouseDown(event);
}

void ZamKeyboardSelector::OnParamValueChanged(std::uint32_t paramId)
{
    if (paramId == mSamplePathId && mSamplePathId != kNoParamId)
    {
        repaint();
        return;
    }
    KeyboardSelector::OnParamValueChanged(paramId);
}

std::string ZamKeyboardSelector::GetKeyLabel() const
{
    // Read when drawn: the path's controller holds the zone's latest one.
    if (mSamplePath == nullptr)
        return {};
    const std::string sample = ZamSampleName::NameOfPath(mSamplePath->GetDataText());
    if (sample == ZamSampleName::kNoSample)
        return {};
    if (GetFirstNote() == GetLastNote())
        return sample + " " + GetNoteName(GetFirstNote());
    return sample;
}

juce::Rectangle<int> ZamKeyboardSelector::GetKeyLabelBounds() const
{
    const std::string label = GetKeyLabel();
    if (label.empty() || GetFirstNote() > GetLastNote())
        return {};
    const juce::Font font(static_cast<float>(getHeight()) * 0.45f);
    const int width = font.getStringWidth(label) + 6;
    const auto& keys = GetKeyBounds();
    const int left = keys[static_cast<std::size_t>(GetFirstNote())].getX();
    const int right = keys[static_cast<std::size_t>(GetLastNote())].getRight();
    if (right + 2 + width <= getWidth())
        return {right + 2, 0, width, getHeight()};
    if (left - 2 - width >= 0)
        return {left - 2 - width, 0, width, getHeight()};
    return {left, 0, std::min(width, getWidth() - left), getHeight()};
}

void ZamKeyboardSelector::Paint(juce::Graphics& g)
{
    KeyboardSelector::Paint(g);
    const juce::Rectangle<int> bounds = GetKeyLabelBounds();
    if (bounds.isEmpty())
        return;
    g.setFont(juce::Font(static_cast<float>(getHeight()) * 0.45f));
    g.setColour(rootInactive);
    g.drawText(GetKeyLabel(), bounds.reduced(3, 0), juce::Justification::centredLeft, false);
}

} // namespace Velkaro::Zam
