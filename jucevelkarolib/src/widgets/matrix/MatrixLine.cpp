/*
 * Shows one parameter as a row of on/off cells and lets a click flip one of them. Create collects
 * the attributes and the parameter id, and the constructor checks the column count and loads the
 * images. UpdateChildBounds derives the cell size and spacing that Paint uses to place cells and
 * ColumnAt uses to find the clicked one. The row keeps no copy of the bit set: Paint and mouseDown
 * each read it from the parameter controller, so the parameter stays the single source of the
 * state.
 */
#include "jucevelkarolib/src/widgets/matrix/MatrixLine.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Singleton.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

MatrixLine::MatrixLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::uint32_t paramId, const Settings& settings)
    : SmartComponent(name), IViewControlled(generator, paramId, this), mParamId(paramId),
      mMask(settings.mask), mColumnCount(settings.columnCount), mMouseToParent(settings.mouseToParent)
{
    // The spacing divides by the column count less one.
    if (mColumnCount < 2)
        ThrowCException("matrixline " + name + ": nb-column must be at least 2", {"MatrixLine"});
    // The keys are the ones Paint looks up. An empty path is allowed and loads nothing; a path
    // that is given but cannot be loaded throws.
    for (const auto& [key, path] : {std::pair<const char*, const std::string&>{"img-on", settings.onImage},
                                    std::pair<const char*, const std::string&>{"img-off", settings.offImage}})
        if (!path.empty() && !AddImage(key, path, true))
            ThrowCException("Can't find image " + path + " for matrixline " + name, {"MatrixLine"});
}

std::int32_t MatrixLine::MaskOf(const std::string& text, int columnCount)
{
    // Base 0 lets the prefix choose the notation: "0x0F", "15" and "017" all give the same mask.
    const long value = std::strtol(text.c_str(), nullptr, 0);
    if (value == 0)
    {
        GetLogger().Log("description", CLog::Warning, "unknown mask :", text);
        return 0;
    }
    // Shifting up and back within 24 bits drops the bits above the column count. With 4 columns
    // the shift is 20: 0x1F becomes 0x1F00000, is cut to 0xF00000 and returns as 0xF. The modulo
    // keeps the shift below 32, as a larger one would be undefined.
    const unsigned shift = static_cast<unsigned>(kMaximumColumns - columnCount) % 32u;
    return static_cast<std::int32_t>(((static_cast<std::uint32_t>(value) << shift) & 0xFFFFFFu) >> shift);
}

std::unique_ptr<DeclarativeUI::SmartComponent> MatrixLine::Create(const Node* node, const std::string& name,
                                                                  DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for matrixline " + name, {"MatrixLine::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    auto find = [&](const char* attribute) { return element.Find(attribute); };
    auto text = [&](const rapidxml::xml_attribute<char>* attribute)
    { return UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*attribute), shared.mTextConstants); };
    Settings settings;
    // The common path fills both images first, so that "img-on" or "img-off" below can replace
    // either one alone.
    if (const auto* path = find("img-path"))
    {
        settings.onImage = text(path) + "On.png";
        settings.offImage = text(path) + "Off.png";
    }
    if (const auto* on = find("img-on"))
        settings.onImage = text(on);
    if (const auto* off = find("img-off"))
        settings.offImage = text(off);
    // The column count must be known before the mask is read, because MaskOf trims the mask to it.
    // Without a "mask" the mask stays 0, and the row neither shows nor toggles a cell.
    if (const auto* columns = node->first_attribute("nb-column"))
        settings.columnCount = std::atoi(xml_tools::ValueOf(*columns).c_str());
    if (const auto* mask = find("mask"))
        settings.mask = MaskOf(xml_tools::ValueOf(*mask), settings.columnCount);
    if (const auto* toParent = find("mouse-to-parent"))
        settings.mouseToParent = xml_tools::GetBool(toParent, xml_tools::NameOf(*node));
    // The first listed parameter wins, then the current one, where -1 stands for none. A row
    // without either cannot work, so it throws.
    std::uint32_t paramId = 0;
    if (!parameters.paramIds.empty())
        paramId = parameters.paramIds.front();
    else if (parameters.currentParamId != -1)
        paramId = static_cast<std::uint32_t>(parameters.currentParamId);
    else
        ThrowCException("matrixline " + name + " binds no parameter", {"MatrixLine::Create"});
    auto line = std::make_unique<MatrixLine>(name, shared.mGenerator, paramId, settings);
    line->InitMidiAssignables(shared.mMidiAssignmentManager, line.get());
    if (shared.mParamTooltipManager != nullptr)
        ParamTooltipManager::Register(shared, *line, *line, parameters);
    return line;
}

void MatrixLine::UpdateAfterChildrenLoading()
{
    if (!mMouseToParent)
        return;
    // The parent is known only once the row has been attached, hence not in the constructor. A
    // parent that is not also a listener is passed over silently.
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
        if (auto* listener = dynamic_cast<DeclarativeUI::ISmartComponentListener*>(parent))
            AddListener(listener);
}

void MatrixLine::UpdateChildBounds()
{
    mCellSize = getHeight();
    const int half = getHeight() / 2;
    // A row 480 wide and 20 high with 24 columns has cells 20 apart. The constructor's minimum of
    // two columns keeps the divisor above zero.
    mColumnSpacing = static_cast<float>(getWidth() - 2 * half) / static_cast<float>(mColumnCount - 1);
    OnParameterChanged(mParamId);
}

void MatrixLine::OnParameterChanged(std::uint32_t)
{
    repaint();
}

bool MatrixLine::IsHovered() const
{
    return isMouseOver(false);
}

std::int32_t MatrixLine::BitsOf(float value) noexcept
{
    if (std::isnan(value))
        return 0;
    // The comparison is done in double because a float cannot hold the upper int32 limit exactly.
    const double wide = std::trunc(static_cast<double>(value));
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(wide < low ? low : wide > high ? high : wide);
}

int MatrixLine::ColumnAt(float x) const
{
    // Before the first layout, or in a row no wider than one cell, there is no spacing to divide
    // by.
    if (mColumnSpacing <= 0.0f)
        return 0;
    // A quarter of a cell is added, so a column's click area begins a little left of its image.
    // With cell size 20 and spacing 20, column 2 is drawn at x 40 and answers from 35 up to, but
    // not including, 55.
    const double column = std::trunc((static_cast<float>(mCellSize / 4) + x) / mColumnSpacing);
    // The test is written as a negation so that a NaN, which fails both comparisons, is turned
    // away before the cast too.
    if (!(column >= std::numeric_limits<int>::min() && column <= std::numeric_limits<int>::max()))
        return -1;
    return static_cast<int>(column);
}

void MatrixLine::Paint(juce::Graphics& g)
{
    const std::int32_t bits = BitsOf(GetParameterController(mParamId)->GetValue());
    const auto on = GetImage("img-on");
    const auto off = GetImage("img-off");
    g.setOpacity(1.0f);
    // The limit of 32 keeps the shift below within the width of the bit set.
    for (int i = 0; i < mColumnCount && i < 32; ++i)
    {
        const std::uint32_t bit = 1u << static_cast<unsigned>(i);
        // A column outside the mask leaves a gap; the columns after it keep their places.
        if ((static_cast<std::uint32_t>(mMask) & bit) == 0)
            continue;
        const auto& image = (static_cast<std::uint32_t>(bits) & bit) != 0 ? on : off;
        if (image == nullptr || !image->isValid())
            continue;
        const int x = static_cast<int>(static_cast<float>(i) * mColumnSpacing);
        // The last cell is narrowed to end at the row's edge. At width 480 and height 21 the
        // halved height rounds down to 10, the last of 24 cells starts at 460, and only 20 of its
        // 21 pixels fit.
        const int w = x + mCellSize > getWidth() ? getWidth() - x : mCellSize;
        g.drawImage(*image, x, 0, w, mCellSize, 0, 0, image->getWidth(), image->getHeight());
    }
    // While a learn display is on, the row shows whether its parameter can
    // be or is assigned.
    if (GetBindingCount() > 0 && GetBinding(0).midi.PaintLearnOverlay(g))
        g.fillRect(getLocalBounds());
}

void MatrixLine::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    const int column = ColumnAt(event.position.x) % 32;
    // A negative column yields an empty bit, which fails the mask test below, so such a click
    // toggles nothing.
    const std::uint32_t bit = column >= 0 ? 1u << static_cast<unsigned>(column) : 0u;
    // While a learn display is on, a click picks the row, it edits nothing.
    const MidiAssignable* midi = GetMidiAssignable(mParamId);
    const bool learning = midi != nullptr && midi->IsLearnDisplayActive();
    if (!learning && (static_cast<std::uint32_t>(mMask) & bit) != 0)
    {
        const std::int32_t bits = BitsOf(GetParameterController(mParamId)->GetValue());
        // A click is one edit of the row.
        DeclarativeUI::IParameterController* controller = GetParameterController(mParamId);
        controller->BeginEdit();
        // The exclusive or flips just the clicked cell: value 5 has columns 0 and 2 on, a click on
        // column 1 makes it 7, and a second click makes it 5 again. A float holds integers exactly
        // up to 2^24, enough for the bits of 24 columns.
        SetParamValue(mParamId, true,
                      static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^ bit)));
        controller->EndEdit();
    }
    // Clicks that toggle nothing still get here; only a disabled row returns earlier.
    SmartComponent::mouseDown(event);
}

void MatrixLine::mouseMove(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    SmartComponent::mouseMove(event);
}

void MatrixLine::mouseEnter(const juce::MouseEvent& event)
{
    // Unlike clicks and moves, entering and leaving reach the base class only with mouse-to-parent
    // on, and they do so for a disabled row as well.
    if (mMouseToParent)
        SmartComponent::mouseEnter(event);
}

void MatrixLine::mouseExit(const juce::MouseEvent& event)
{
    if (mMouseToParent)
        SmartComponent::mouseExit(event);
}

} // namespace Velkaro::JuceVelkaroLib
