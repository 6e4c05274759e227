// One pass of the "layout" action over a row of fifty components, one of them
// limited, whose holder changes width every iteration: the packing plus the
// components' own bounds calls.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/actions/layout/Layout.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace
{

using Velkaro::JuceVelkaroLib::Layout;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

void BM_LayoutFiftyItems(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SmartComponent holder("holder");
    holder.setBounds(0, 0, 2000, 30);
    Layout::LayoutAttribute attribute;
    attribute.mLayoutComponent = &holder;
    attribute.mHorizontal = true;
    attribute.mListenComps = false; // only the explicit passes below
    for (int i = 0; i < 50; ++i)
    {
        auto child = std::make_unique<SmartComponent>("item" + std::to_string(i));
        child->setBounds(0, 0, 40, 30);
        Layout::LayoutItem item;
        item.mComponent = child.get();
        item.mLength = 40.0f;
        if (i == 10)
            item.mMaxLength = 20;
        attribute.mItems.push_back(item);
        holder.AttachComponent(std::move(child));
    }
    {
        Layout layout("row", attribute);
        int width = 2000;
        for (auto _ : state)
        {
            width = width == 2000 ? 2001 : 2000;
            holder.setSize(width, 30);
            layout.UpdateLayout(true);
            benchmark::DoNotOptimize(holder.getWidth());
        }
    }
}
BENCHMARK(BM_LayoutFiftyItems)->Unit(benchmark::kMicrosecond);

} // namespace
