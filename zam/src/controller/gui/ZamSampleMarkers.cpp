/*
 * Draws a sample's waveform as one filled polygon beneath the markers and keeps it in step with
 * what they edit. Create gathers the parameters, the sample memory and a table of zone ids;
 * FindSlot uses that table to turn the first binding into a memory slot, and ComputeOutline turns
 * the slot's frames into mOutline. Paint and RenderUnderMarkers only read that outline, so
 * whatever alters the slot, the sample, the size or the zoom has to rebuild it. The memory may be
 * absent or be deleted first, which leaves the markers without a waveform.
 */
#include "zam/src/controller/gui/ZamSampleMarkers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <juce_opengl/juce_opengl.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"
#include "zam/src/controller/gui/ZamMultiSampleMemory.h"
#include "zam/src/controller/gui/ZamReadout.h"
#include "zam/src/controller/gui/ZamZoneBinding.h"

namespace Velkaro::Zam
{
namespace
{

// The zone's parameters the markers move, by the name after the zone's
// prefix: the sample's start and end, the loop's start and end.
constexpr const char* kMarkerSuffixes[] = {"Simpler_Slot1_TrimStart", "Simpler_Slot1_TrimStop",
                                           "Simpler_Slot1_LoopStart", "Simpler_Slot1_LoopStop"};

} // namespace

ZamSampleMarkers::ZamSampleMarkers(const std::string& name,
                                   JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<std::uint32_t>& paramIds,
                                   const std::vector<std::string>& names,
                                   JuceVelkaroLib::MultiSampleMemory* memory,
                                   std::vector<std::pair<std::uint32_t, std::uint32_t>> zoneIds)
    : SampleMarker(name, generator, paramIds, names), mZoneIds(std::move(zoneIds))
{
    mMemory = memory;
    if (mMemory != nullptr)
        mMemory->AddListener(this, JuceVelkaroLib::MultiSampleMemory::kAllSlots);
    // These must equal the names Create binds the parameters under, and their order must be that
    // of kMarkerSuffixes, because both are indexed by marker number. A name that is not found
    // leaves its marker at -1.
    const char* const markerNames[] = {"Sample Start", "Sample End", "Loop Start", "Loop End"};
    for (std::size_t marker = 0; marker < mMarkerBindings.size(); ++marker)
        for (std::size_t i = 0; i < names.size() && i < GetBindingCount(); ++i)
            if (names[i] == markerNames[marker])
                mMarkerBindings[marker] = static_cast<int>(i);
    // Comes last because it needs the memory and the bindings. The outline stays empty while the
    // component has no size; UpdateChildBounds builds it later.
    FindSlot();
}

void ZamSampleMarkers::CollectParamSnapshot(std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries)
{
    // Named as the musician knows them; the panel is the selected zone's.
    // Off the handles the line shows the sample's start.
    int marker = GetHoveredMarker();
    // Brings any number outside the four markers back to the first, since it indexes two arrays
    // below.
    if (marker < 0 || marker >= static_cast<int>(mMarkerBindings.size()))
        marker = 0;
    // Hovering marker 3 looks up its binding and names it as the loop's end. A marker with no
    // binding, or one for which ZamReadoutOf appends nothing, falls through to the base's own
    // entries.
    if (mMarkerBindings[static_cast<std::size_t>(marker)] >= 0 &&
        ZamReadoutOf(
            *this,
            GetBinding(static_cast<std::size_t>(mMarkerBindings[static_cast<std::size_t>(marker)])).paramId,
            entries, ZamReadoutName(kMarkerSuffixes[marker], 0)))
        return;
    SampleMarker::CollectParamSnapshot(entries);
}

ZamSampleMarkers::~ZamSampleMarkers()
{
    // OnMemoryDeleted clears the pointer, so a memory that went first is not called here.
    if (mMemory != nullptr)
        mMemory->RemoveListener(this, JuceVelkaroLib::MultiSampleMemory::kAllSlots);
}

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamSampleMarkers::Create(const Node* node, const std::string& name,
                         JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for sample markers " + name, {kSource});
    const ZamZoneBinding binding(*node, name, shared,
                                 {{kMarkerSuffixes[0], "Sample Start"},
                                  {kMarkerSuffixes[1], "Sample End"},
                                  {kMarkerSuffixes[2], "Loop Start"},
                                  {kMarkerSuffixes[3], "Loop End"},
                                  {"Loop", "Loop Active"},
                                  {"PlayheadPosition", "Feedback"}});
    const auto parameters = JuceVelkaroLib::DeclarativeUI::ParametersAttributes::ReadParameterAttributes(
        binding.GetNode(), name, shared);
    if (parameters.paramIds.empty())
        ThrowCException("Missing parameters for component '" + name + "' ", {kSource});

    // The memory the waveform comes from: the one "memory-index" names, else
    // the product's own.
    const UIBuilderUtils::ElementReader reader(node, shared);
    const bool named = reader.Has("memory-index");
    const std::uint64_t index = named ? reader.RequiredUInt("memory-index", 0x7fffffff, name) : 0;
    JuceVelkaroLib::MultiSampleMemory* memory = nullptr;
    // The first match wins. With no match the memory stays null and the outline stays empty.
    for (const auto& object : shared.mBuilderObjects)
    {
        auto* candidate = dynamic_cast<JuceVelkaroLib::MultiSampleMemory*>(object.get());
        if (candidate == nullptr)
            continue;
        if (named ? static_cast<std::uint64_t>(candidate->GetMemoryIndex()) == index
                  : dynamic_cast<ZamMultiSampleMemory*>(candidate) != nullptr)
        {
            memory = candidate;
            break;
        }
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> zoneIds;
    // Lists every zone, not just the bound one, so that FindSlot can recognise whichever zone the
    // markers are moved to later. Without a zone the list stays empty and no slot is found.
    if (binding.GetZone() != 0)
        for (int zone = 1; zone <= ZamZoneBinding::kZoneCount; ++zone)
            zoneIds.emplace_back(
                ZamZoneBinding::FindParamId(name, ZamZoneBinding::ParamName(zone, "Simpler_Slot1_TrimStart"),
                                            shared),
                ZamZoneBinding::FindParamId(name, ZamZoneBinding::ParamName(zone, "SamplePath"), shared));
    auto markers = std::make_unique<ZamSampleMarkers>(name, shared.mGenerator, parameters.paramIds,
                                                      parameters.paramNames, memory, std::move(zoneIds));
    markers->SetSpecificAttributes(&binding.GetNode(), shared);
    JuceVelkaroLib::ParamTooltipManager::Register(shared, *markers, *markers, parameters);
    return markers;
}

void ZamSampleMarkers::FindSlot()
{
    // Reset first, so that a zone with no matching slot shows nothing instead of the previous
    // zone's waveform.
    mWaveformSlot = -1;
    if (mMemory != nullptr && GetBindingCount() > 0)
        for (const auto& [trimStart, samplePath] : mZoneIds)
        {
            if (trimStart != GetBinding(0).paramId)
                continue;
            // A slot is the index of the memory's binding whose parameter is the zone's sample
            // path.
            for (std::size_t slot = 0; slot < mMemory->GetBindingCount(); ++slot)
                if (mMemory->GetBinding(slot).paramId == samplePath)
                    mWaveformSlot = static_cast<std::int64_t>(slot);
            break;
        }
    // Runs even when no slot was found, because it also clears the old outline and repaints.
    ComputeOutline();
}

void ZamSampleMarkers::ComputeOutline()
{
    // Cleared before the checks, so each early return below leaves an empty outline and the
    // repaint wipes the old picture.
    mOutline.clear();
    const int columns = getWidth();
    const auto height = static_cast<float>(getHeight());
    if (mMemory == nullptr || mWaveformSlot < 0 ||
        static_cast<std::uint64_t>(mWaveformSlot) >= mMemory->GetSlotCount() || columns <= 0 ||
        height <= 0.0f)
    {
        repaint();
        return;
    }
    const JuceVelkaroLib::MemorySampleData& sample =
        mMemory->GetSample(static_cast<std::uint64_t>(mWaveformSlot));
    // Takes the smaller of the stated length and the data held, so the loop below cannot read past
    // the left channel. The right channel counts only if it is at least as long.
    const std::size_t frames = std::min<std::size_t>(sample.mFrames, sample.mLeft.size());
    const bool stereo = sample.mChannels == 2 && sample.mRight.size() >= frames;
    // Positions run over the whole sample; the markers' zoom says where 0
    // and 1 fall.
    const float x0 = PositionToX(0.0f);
    const float x1 = PositionToX(1.0f);
    // The test for x1 > x0 guards the divisions by x1 - x0 below.
    if (frames == 0 || sample.mChannels == 0 || !(x1 > x0))
    {
        repaint();
        return;
    }
    const float middle = height / 2.0f;
    const float amplitude = height / 2.0f;
    // Never thinner than a pixel, so silence still shows where the sample is.
    const float thickness = std::max(1.0f, GetScale());
    std::vector<juce::Point<float>> top;
    std::vector<juce::Point<float>> bottom;
    for (int x = 0; x < columns; ++x)
    {
        // Finds the frames under one pixel column. With 1000 frames between x0 = -200 and x1 =
        // 600, column 10 runs from 262.5 to 263.75, so it reads frames 262 and 263. Columns wholly
        // before or after the sample are skipped.
        const double from = (static_cast<double>(x) - x0) / (x1 - x0) * static_cast<double>(frames);
        const double to = (static_cast<double>(x + 1) - x0) / (x1 - x0) * static_cast<double>(frames);
        if (to <= 0.0 || from >= static_cast<double>(frames))
            continue;
        const auto begin = static_cast<std::size_t>(std::max(0.0, std::floor(from)));
        // Takes at least one frame even when zoomed in so far that a frame spans several columns;
        // otherwise low and high would keep their starting limits.
        const auto end = std::min(frames, std::max(begin + 1, static_cast<std::size_t>(std::ceil(to))));
        float low = std::numeric_limits<float>::max();
        float high = -std::numeric_limits<float>::max();
        for (std::size_t k = begin; k < end; ++k)
        {
            low = std::min(low, sample.mLeft[k]);
            high = std::max(high, sample.mLeft[k]);
            if (stereo)
            {
                low = std::min(low, sample.mRight[k]);
                high = std::max(high, sample.mRight[k]);
            }
        }
        low = std::clamp(low, -1.0f, 1.0f);
        high = std::clamp(high, -1.0f, 1.0f);
        // The y axis points down, so the highest value gives the top edge. At a height of 100, a
        // column from -0.25 to 0.5 runs from y = 25 to y = 62.5, and silence from 50 to 51 at a
        // thickness of 1.
        const float yTop = middle - high * amplitude;
        const float yBottom = std::max(yTop + thickness, middle - low * amplitude);
        // Both edges of the column get the same heights, which draws it as a flat step one pixel
        // wide.
        top.emplace_back(static_cast<float>(x), yTop);
        bottom.emplace_back(static_cast<float>(x), yBottom);
        top.emplace_back(static_cast<float>(x + 1), yTop);
        bottom.emplace_back(static_cast<float>(x + 1), yBottom);
    }
    mOutline = std::move(top);
    // The lower edge is appended from right to left, so the points go once round the shape and the
    // closing line does not cross it.
    mOutline.insert(mOutline.end(), bottom.rbegin(), bottom.rend());
    repaint();
}

void ZamSampleMarkers::Paint(juce::Graphics& g)
{
    SampleMarker::Paint(g);
    // Where the OpenGL pass draws the markers this area is left open and the
    // picture below is drawn there instead; a software picture has only this.
    if (mOutline.size() < 3)
        return;
    juce::Path path;
    path.startNewSubPath(mOutline.front());
    for (std::size_t i = 1; i < mOutline.size(); ++i)
        path.lineTo(mOutline[i]);
    path.closeSubPath();
    g.setColour(juce::Colour(kWaveformColour));
    g.fillPath(path);
}

void ZamSampleMarkers::RenderUnderMarkers(int width, int height)
{
    namespace GL = JuceVelkaroLib::OpenGLGraphicalUtility;
    // Without a current OpenGL context there is nothing to draw into. Outline and colour are those
    // Paint uses, so both pictures agree.
    if (mOutline.size() < 3 || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    GL::FillPath(GL::ToVertexList(mOutline),
                 {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)},
                 juce::Colour(kWaveformColour));
}

void ZamSampleMarkers::OnParamIdChanged(std::size_t index, std::uint32_t newId)
{
    SampleMarker::OnParamIdChanged(index, newId);
    // FindSlot recognises the zone by binding 0 alone, so moving the other markers needs no new
    // search. It reads the id from the binding, not from newId, which is why the base is called
    // first.
    if (index == 0)
        FindSlot();
}

void ZamSampleMarkers::OnSampleChanged(std::uint64_t slot)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "OnSampleChanged", this,
        [&]
        {
            // Changes to other slots are ignored, which spares a walk through the whole sample.
            if (slot == JuceVelkaroLib::MultiSampleMemory::kAllSlots ||
                static_cast<std::int64_t>(slot) == mWaveformSlot)
                ComputeOutline();
        });
}

void ZamSampleMarkers::OnMemoryDeleted()
{
    // Keeps the destructor and later rebuilds from touching the deleted memory.
    mMemory = nullptr;
    mWaveformSlot = -1;
    mOutline.clear();
}

void ZamSampleMarkers::UpdateChildBounds()
{
    SampleMarker::UpdateChildBounds();
    // The outline is held in component pixels and does not scale by itself, so a new size needs a
    // new one.
    ComputeOutline();
}

void ZamSampleMarkers::OnZoomChanged()
{
    SampleMarker::OnZoomChanged();
    // Rebuilt after the base has run, because PositionToX depends on the zoom.
    ComputeOutline();
}

} // namespace Velkaro::Zam
