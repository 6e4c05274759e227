/*
 * Adds or removes a fixed extra size on the root view on behalf of a button. ChangeSize does the
 * work at once if the button's render context leads to a ViewComp; otherwise it sets mPending and
 * starts the timer. timerCallback then tries again, taking the direction from IsOn, which the
 * button class supplies.
 */
#include "jucevelkarolib/src/widgets/controls/WindowResizer.h"

#include <limits>

#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/declarativeui/ViewComp.h"

namespace Velkaro::JuceVelkaroLib
{

WindowResizer::Sizes WindowResizer::ReadResizerAttributes(const rapidxml::xml_node<char>* node,
                                                          DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    Sizes sizes;
    sizes.width = element.Int("width-resize", 0, std::numeric_limits<std::int32_t>::max());
    sizes.height = element.Int("height-resize", 0, std::numeric_limits<std::int32_t>::max());
    return sizes;
}

WindowResizer::WindowResizer(DeclarativeUI::SmartComponent& button, Sizes sizes)
    : mButton(button), mSizes(sizes)
{
}

WindowResizer::~WindowResizer()
{
    stopTimer();
}

void WindowResizer::ChangeSize(int sign)
{
    const DeclarativeUI::RenderContext* context = mButton.GetRenderContext();
    auto* root = context != nullptr ? dynamic_cast<DeclarativeUI::ViewComp*>(context->root) : nullptr;
    if (root == nullptr)
    {
        mPending = true;
        startTimer(kRetryMs);
        return;
    }
    const float factor = context->scale * static_cast<float>(sign);
    const auto width =
        static_cast<int>(static_cast<float>(root->getWidth()) + static_cast<float>(mSizes.width) * factor);
    const auto height = static_cast<int>(static_cast<float>(root->GetRequestedHeight()) +
                                         static_cast<float>(mSizes.height) * factor);
    root->SetSize(width, height);
    mPending = false;
}

void WindowResizer::ApplyExtraSize()
{
    // An off button has added nothing yet, so there is nothing to take away.
    if (IsOn())
        ChangeSize(1);
}

void WindowResizer::timerCallback()
{
    if (!mPending)
        return;
    const DeclarativeUI::RenderContext* context = mButton.GetRenderContext();
    if (context == nullptr || context->root == nullptr)
        return;
    // The state is read now, so toggles made during the wait end in one change.
    ChangeSize(IsOn() ? 1 : -1);
    // Nothing waits any more: the timer need not wake the editor again.
    if (!mPending)
        stopTimer();
}

} // namespace Velkaro::JuceVelkaroLib
