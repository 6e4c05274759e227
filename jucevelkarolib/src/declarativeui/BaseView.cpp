/*
 * Ties a GUI view to its builder and adds a developer toolbar and an error screen around them. A
 * non-null builder given to SetBuilder, also from the constructor, decides whether the toolbar
 * shows. A toolbar click arrives through ComponentClicked and OnClick, which either starts the
 * timer that leads to Rebuild or saves the picked component's bounds. View and builder are raw
 * pointers that may be null but, when set, must still be alive when the destructor runs, because
 * it can call into both.
 */
#include "jucevelkarolib/src/declarativeui/BaseView.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/ComponentPositionSaver.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/ViewComp.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// The members are set before the body runs, so SetBuilder, which may show the toolbar at once,
// finds mToolbar filled. The view is only stored here, not added as a child.
BaseView::BaseView(ViewComp* view, UIBuilder* builder, bool errorHandled,
                   std::unique_ptr<SmartComponent> toolbar)
    : SmartComponent(kName), ISmartComponentListener(kName), mViewComponent(view),
      mErrorHandled(errorHandled), mToolbar(std::move(toolbar))
{
    GetLogger().Log("gui", CLog::Notice, "CTOR BaseView");
    mRebuildHelper.mOwner = this;
    SetBuilder(builder);
}

// The order matters: the timer stops first so that no Rebuild starts on a half-destroyed object,
// and the view is unlinked only after its OpenGL context is released. The base-view and parent
// checks leave alone a view that now belongs elsewhere.
BaseView::~BaseView()
{
    mRebuildHelper.stopTimer();
    mRebuildHelper.mOwner = nullptr;
    GuardGuiCallback("~BaseView", nullptr,
                     [this]
                     {
                         if (mViewComponent != nullptr)
                         {
                             mViewComponent->ReleaseOpenGLContext();
                             // The view may outlive this one; it must not reach back here.
                             if (mViewComponent->GetBaseView() == this)
                                 mViewComponent->SetBaseView(nullptr);
                             if (mViewComponent->getParentComponent() == this)
                                 removeChildComponent(mViewComponent);
                         }
                         // The toolbar is owned here and dies with this object, so the builder
                         // must not keep it as its global listener.
                         if (mToolbarShown && mBuilder != nullptr)
                             mBuilder->SetGlobalListener(nullptr);
                         GetLogger().Log("gui", CLog::Notice, "DTOR BaseView");
                     });
    if (mToolbar != nullptr)
        mToolbar->RemoveListener(this);
    setLookAndFeel(nullptr);
}

// A null builder is ignored and the earlier one stays.
void BaseView::SetBuilder(UIBuilder* builder)
{
    if (builder == nullptr)
        return;
    mBuilder = builder;
    ShowDebugToolbar(builder->GetShared().mDebugToolbar);
}

// The toolbar becomes the global listener only if it is itself an ISmartComponentListener. Without
// a toolbar, a request to show changes nothing and mToolbarShown stays false.
void BaseView::ShowDebugToolbar(bool show)
{
    if (show)
    {
        if (mToolbar == nullptr)
            return;
        mToolbar->AddListener(this);
        mToolbar->setBounds(0, 0, mToolbar->getWidth(), mToolbar->getHeight());
        mToolbar->setVisible(true);
        addAndMakeVisible(mToolbar.get());
        if (mBuilder != nullptr)
            if (auto* listener = dynamic_cast<ISmartComponentListener*>(mToolbar.get()))
                if (mBuilder->GetGlobalListener() != listener)
                    mBuilder->SetGlobalListener(listener);
        mToolbarShown = true;
        return;
    }
    // Only a toolbar that was shown clears the global listener, so a constructor call with the
    // debug flag off leaves a listener set by someone else in place.
    if (mBuilder != nullptr && mToolbarShown)
        mBuilder->SetGlobalListener(nullptr);
    if (mToolbar != nullptr)
        removeChildComponent(mToolbar.get());
    mToolbarShown = false;
}

int BaseView::GetToolbarHeight() const
{
    return mToolbarShown && mToolbar != nullptr ? mToolbar->getHeight() : 0;
}

void BaseView::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    // Only the width follows this component; the toolbar keeps its position and height.
    if (mToolbarShown && mToolbar != nullptr)
        mToolbar->setBounds(mToolbar->getX(), mToolbar->getY(), getWidth(), mToolbar->getHeight());
}

void BaseView::UpdateDisplayScale()
{
    SmartComponent::UpdateDisplayScale();
    if (mBuilder != nullptr)
        mBuilder->UpdateImageResolution();
    // The view component is a child, not an attached component: the base
    // class's pass does not reach it.
    if (mViewComponent != nullptr)
        mViewComponent->UpdateDisplayScale();
    repaint();
}

bool BaseView::PaintsNatively() const
{
#if JUCE_MAC
    if (juce::SystemStats::getOperatingSystemType() >= juce::SystemStats::MacOS_11)
        return false;
    return mViewComponent == nullptr || !mViewComponent->HasRenderedOnce();
#else
    return false;
#endif
}

void BaseView::PaintDebugFrame(juce::Graphics& g)
{
    if (mErrorHandled)
        return;
    GuardGuiCallback("PaintDebugFrame", nullptr,
                     [&]
                     {
                         const int w = getWidth();
                         const int h = getHeight();
                         g.fillAll(juce::Colour(0x7F000000u));
                         const juce::Rectangle<int> box(w / 4, h / 4, w / 2, h / 2);
                         g.setColour(juce::Colours::black);
                         g.fillRect(box);
                         g.setColour(juce::Colour(0xFFFFFFFFu));
                         g.drawRect(box, 1);
                         g.drawText("Unexpected error on gui loading",
                                    juce::Rectangle<int>(w / 4, h / 4, w / 2, (h / 2) / 8),
                                    juce::Justification(36), false);
                         const std::string error =
                             mBuilder != nullptr ? mBuilder->GetLastError() : std::string("Unkwown error");
                         // A view too small for a line of text has nowhere to draw it.
                         const int lineWidth = w / 2 - w / 8;
                         if (lineWidth > 0)
                             g.drawMultiLineText(juce::String::fromUTF8(error.c_str()), w / 4 + w / 16,
                                                 h / 4 + (h / 2) / 8, lineWidth);
                     });
}

void BaseView::OnClick(SmartComponent* component)
{
    if (mViewComponent == nullptr || component == nullptr)
        return;
    const std::string name = component->getName().toStdString();
    if (name == "Rebuild_Button")
    {
        mRebuildHelper.mOwner = this;
        // The rebuild waits for the timer instead of running inside the button's own click. A
        // second click within the delay starts the wait again, so the two give one rebuild.
        mRebuildHelper.startTimer(kRebuildDelayMs);
    }
    else if (name == "Save_Button")
    {
        if (mBuilder == nullptr || !mBuilder->GetShared().mDebugToolbar ||
            mBuilder->GetGlobalListener() == nullptr)
            return;
        if (SmartComponent* current = GetToolbarCurrentComponent())
            SaveComponentBounds(*current);
        else
            GetLogger().Log(
                "gui", CLog::Error,
                "Could not save the current component's position since no current component is set");
    }
}

SmartComponent* BaseView::GetToolbarCurrentComponent() const
{
    // The cast of an empty mToolbar gives null, so having no toolbar ends the same way as having
    // one that picks nothing.
    const auto* picker = dynamic_cast<const IComponentPicker*>(mToolbar.get());
    return picker != nullptr ? picker->GetSelectedComponent() : nullptr;
}

// A failed save is only logged; the caller gets no result.
void BaseView::SaveComponentBounds(SmartComponent& component)
{
    if (mBuilder == nullptr)
        return;
    ComponentPositionSaver saver(mBuilder->GetShared().mScale);
    if (!saver.SaveComponentBoundsInFile(component, mBuilder->GetGuiFile()))
        GetLogger().Log("gui", CLog::Error, "Could not save the position of ",
                        component.getName().toStdString(), " in ", mBuilder->GetGuiFile());
}

void BaseView::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    GuardGuiCallback("OnClick", nullptr, [&] { OnClick(component); });
}

void BaseView::RebuildHelper::timerCallback()
{
    // One start, one rebuild; stopped first so a rebuild that restarts the
    // timer is not cancelled.
    stopTimer();
    if (mOwner != nullptr)
        GuardGuiCallback("Rebuild", nullptr, [this] { mOwner->Rebuild(); });
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
