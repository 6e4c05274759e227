/*
 * Shows the sound-design tool as a toolbar, tabbed pages and a status bar that share one
 * controller held by the window's content. The worker thread never touches a component: the status
 * bar's timer polls the status, progress and task state, and acknowledges a finished task on the
 * message thread. That acknowledgement notifies the observers, the bar among them, which restarts
 * its fade and its timer. Steps that need a confirmation go through a popup living in another
 * window, so this window hides while the question is open and returns through its listener
 * callbacks. AskThrough has to be called after construction to make such questions possible.
 */
#include "jucevelkarolib/src/sounddesign/SoundDesignerWindow.h"

#include <algorithm>
#include <cmath>

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/sounddesign/TabExport.h"
#include "jucevelkarolib/src/sounddesign/TabLeveling.h"
#include "jucevelkarolib/src/sounddesign/TabOrganize.h"
#include "jucevelkarolib/src/sounddesign/TabPresetValidator.h"
#include "jucevelkarolib/src/sounddesign/TabUtils.h"

namespace Velkaro::JuceVelkaroLib
{

// --- BottomInfoBar -------------------------------------------------------------

BottomInfoBar::BottomInfoBar(SoundDesignerModeController& controller) : mController(controller)
{
    // These pointers let the look and feel read the worker's progress and state without a lock;
    // the controller must therefore outlive this bar.
    mLookAndFeel.mProgressValue = &controller.GetProgressValue();
    mLookAndFeel.mTaskStateValue = &controller.GetTaskStateValue();
    mLookAndFeel.mProgressColour = juce::Colour::fromString("FF03bcfa");
    mStatusLabel.setText("Please select a Pack and press Validate", juce::dontSendNotification);
    mStatusLabel.setJustificationType(juce::Justification::centred);
    mStatusLabel.setFont(juce::Font(20.0f));
    addAndMakeVisible(mStatusLabel);
    // Added without being made visible: the button first appears when OnStateChanged runs.
    addChildComponent(mCancelButton);
    mCancelButton.setButtonText("CANCEL");
    mCancelButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF03BCFA));
    mCancelButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF03BCFA));
    mCancelButton.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    mCancelButton.setLookAndFeel(&mLookAndFeel);
    mCancelButton.addListener(this);
    controller.AddObserver(this);
}

BottomInfoBar::~BottomInfoBar()
{
    stopTimer();
    // The button must let go of mLookAndFeel before that member is destroyed, whatever order the
    // members go in.
    mCancelButton.setLookAndFeel(nullptr);
}

// Only three quarters of the width belong to progress, as the last quarter holds the cancel
// button. For a width of 800, progress 0.5 gives 300, while 1.2 would give 720 and is clamped to
// 600; a negative progress gives 0.
int BottomInfoBar::GetProgressWidth(int width, double progress)
{
    const int full = static_cast<int>(std::lround(0.75 * width));
    return std::clamp(static_cast<int>(std::lround(0.75 * width * progress)), 0, full);
}

juce::uint8 BottomInfoBar::GetFadeAlpha(float fade)
{
    // Written as a negation so that NaN, for which every comparison is false, also ends up as 0
    // and never reaches the cast.
    if (!(fade > 0.0f))
        return 0;
    if (fade >= 1.0f)
        return 255;
    // The factor stays just under 256, so a fade below 1 cannot overflow the byte: 0.5 gives
    // 127.998, cut to 127.
    return static_cast<juce::uint8>(fade * 255.996f);
}

void BottomInfoBar::paint(juce::Graphics& g)
{
    if (mController.GetTaskState() == SoundDesignerModeController::kRunning)
    {
        g.fillAll(juce::Colours::black);
        g.setColour(juce::Colour(0xFF03BCFA));
        g.fillRect(0, 0, GetProgressWidth(getWidth(), mController.GetProgress()), getHeight());
        return;
    }
    // Black is laid over the status colour with growing opacity, so the colour is full at fade 0
    // and has turned black at fade 1.
    g.fillAll(mStatusColour.overlaidWith(juce::Colours::black.withAlpha(GetFadeAlpha(mFade))));
}

void BottomInfoBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    if (mController.GetTaskState() == SoundDesignerModeController::kRunning)
    {
        const int label = static_cast<int>(0.75 * w);
        mStatusLabel.setBounds(0, 0, label, h);
        mCancelButton.setBounds(label, 0, static_cast<int>(0.25 * w), h);
    }
    else
        mStatusLabel.setBounds(0, 0, w, h);
}

// Lays the bar out as for a running task without looking at the state. If no task runs, the
// timer's default branch hides the button again and widens the label. This is also where the timer
// starts, so a new status reaches the label only while ticks follow such a notification.
void BottomInfoBar::OnStateChanged(int32_t&)
{
    const int w = getWidth();
    const int h = getHeight();
    mCancelButton.setVisible(true);
    mStatusLabel.setBounds(0, 0, static_cast<int>(0.75 * w), h);
    mCancelButton.setBounds(static_cast<int>(0.75 * w), 0, static_cast<int>(0.25 * w), h);
    mFade = 0.0f;
    stopTimer();
    startTimer(3);
}

void BottomInfoBar::buttonClicked(juce::Button* button)
{
    if (button == &mCancelButton)
        mController.RequestCancel();
}

void BottomInfoBar::timerCallback()
{
    const std::string message = mController.GetStatusMessage();
    const int32_t kind = mController.GetStatusKind();
    bool changed = message != mShownMessage || kind != mShownKind;
    mShownMessage = message;
    mShownKind = kind;
    mStatusLabel.setText(message, juce::dontSendNotification);
    // Failure is red, success green and a notice orange; another kind keeps the colour shown
    // before.
    if (kind == 0)
        mStatusColour = juce::Colour(0xFFFF0000);
    else if (kind == 1)
        mStatusColour = juce::Colour(0xFF008000);
    else if (kind == 2)
        mStatusColour = juce::Colour(0xFFFFA500);
    switch (mController.GetTaskState())
    {
    case SoundDesignerModeController::kFinished:
        // Notifies every observer, this bar too (its fade restarts).
        mController.AcknowledgeTask();
        // GetProgressWidth never returns -1, so the first tick of the next run always differs and
        // repaints, even at progress 0.
        mShownProgressWidth = -1;
        changed = true;
        break;
    case SoundDesignerModeController::kRunning:
    {
        // The timer ticks every few milliseconds while a task runs: the bar
        // is drawn again only when its progress rectangle moves (or when it
        // starts to show one).
        const int width = GetProgressWidth(getWidth(), mController.GetProgress());
        changed = changed || width != mShownProgressWidth;
        mShownProgressWidth = width;
        break;
    }
    default:
        // Tested so that the label is laid out once, not on every tick of the fade.
        if (mCancelButton.isVisible())
        {
            mCancelButton.setVisible(false);
            mStatusLabel.setBounds(0, 0, getWidth(), getHeight());
        }
        mShownProgressWidth = -1;
        // Ticks come at most every 3 ms, and about 100 of them bring the fade to 0.75, roughly a
        // third of a second. It then jumps to fully black and the timer stops, so an idle bar
        // costs nothing.
        mFade += 0.0075f;
        if (mFade >= 0.75f)
        {
            mFade = 1.0f;
            stopTimer();
        }
        changed = true;
        break;
    }
    if (changed)
        repaint();
}

// --- Tab --------------------------------------------------------------------

Tab::Tab(SoundDesignerModeController& controller, ToolbarSoundDesigner& toolbar)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtLeft), mController(controller), mToolbar(toolbar)
{
}

// Pages are told apart by name because the controller's indices are not page positions: Export is
// the fifth page added but has index 3. Renaming a page means changing the text here too. A name
// not tested here changes neither the index nor the button.
void Tab::currentTabChanged(int, const juce::String& name)
{
    juce::TextButton& validate = mToolbar.GetRefreshButton();
    if (name == "Validation")
    {
        mController.mCurrentTab = SoundDesignerModeController::kTabValidation;
        validate.setVisible(true);
        validate.setButtonText("Validate/Refresh");
    }
    else if (name == "Featured" || name == "Utilities" || name == "Export")
    {
        mController.mCurrentTab = name == "Featured"    ? SoundDesignerModeController::kTabFeatured
                                  : name == "Utilities" ? SoundDesignerModeController::kTabUtilities
                                                        : SoundDesignerModeController::kTabExport;
        validate.setVisible(false);
    }
}

// --- ContentWindow ------------------------------------------------------------

ContentWindow::ContentWindow(IPresetManager& presetManager, float width, float height)
    : mController(presetManager), mToolbar(mController), mTab(mController, mToolbar), mBottomBar(mController)
{
    // Adding the first page makes it current: the validate button shows.
    const juce::Colour tabColour = mTab.mTabColour;
    // The final true hands the page to the tabbed component, which deletes it; the same holds for
    // the pages below.
    mTab.addTab("Validation", tabColour,
                new TabPresetValidator(mController, static_cast<int>(width - mTab.mTabBarDepth),
                                       static_cast<int>(height)),
                true);
    // In validator mode the tool has the Validation page alone.
    if (!presetManager.IsPresetValidatorMode())
    {
        mTab.addTab("Featured", tabColour, new TabOrganize(mController), true);
        mTab.addTab("Utilities", tabColour, new TabUtils(mController), true);
        mTab.addTab("Leveling", tabColour, new TabLeveling(mController), true);
        mTab.addTab("Export", tabColour, new TabExport(mController), true);
    }
    mTab.setTabBarDepth(static_cast<int>(mTab.mTabBarDepth));
    addAndMakeVisible(mToolbar);
    addAndMakeVisible(mTab);
    addAndMakeVisible(mBottomBar);
}

// The body runs before any member is destroyed, so the worker has been waited for while the pages
// and bars still exist.
ContentWindow::~ContentWindow()
{
    // No task may outlive the views it reports to.
    mController.StopTask();
}

void ContentWindow::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

// The pages take what the two bars leave, rounding remainders included: a height of 1000 gives 31
// to the toolbar, 41 to the bottom bar and 928 to the pages.
void ContentWindow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int t = std::min(h / 32, h);
    mToolbar.setBounds(0, 0, w, t);
    const int b = std::min(h / 24, h - t);
    mBottomBar.setBounds(0, h - b, w, b);
    mTab.setBounds(0, t, w, h - t - b);
}

// --- SoundDesignerWindow -------------------------------------------------------

SoundDesignerWindow::SoundDesignerWindow(IPresetManager& presetManager, bool ordinaryWindow, float width,
                                         float height)
    : juce::DocumentWindow("Sound Design Manager", juce::Colour(0xFFF0F0F0), juce::DocumentWindow::allButtons,
                           true),
      mContent(presetManager, width, height)
{
    // mContent is a member, so the window must not delete it; false keeps the window from resizing
    // itself to the content.
    setContentNonOwned(&mContent, false);
    setAlwaysOnTop(!ordinaryWindow);
    setResizable(true, true);
}

SoundDesignerWindow::~SoundDesignerWindow()
{
    // The popup is not owned here and may live longer, so it must not keep a listener that is
    // gone.
    if (mQuestionPopup != nullptr)
        mQuestionPopup->removeComponentListener(this);
    // The base class outlives the mContent member and therefore releases it here first.
    clearContentComponent();
}

// The window does not close or delete itself; that is left to whoever set mOnClose, and without it
// the press does nothing.
void SoundDesignerWindow::closeButtonPressed()
{
    if (mOnClose)
        mOnClose();
}

// Makes popup the way the controller asks for confirmation, replacing an earlier one. With null
// the question is cleared, and AskFirst then refuses the step instead of running it unasked.
void SoundDesignerWindow::AskThrough(MessagePopup* popup)
{
    if (mQuestionPopup != nullptr)
        mQuestionPopup->removeComponentListener(this);
    mQuestionPopup = popup;
    if (popup == nullptr)
    {
        mContent.GetController().SetQuestion({});
        return;
    }
    popup->addComponentListener(this);
    // The function is stored in the controller and called much later, when the popup may already
    // have been deleted, so it holds pointers that turn null.
    const juce::Component::SafePointer<MessagePopup> shown(popup);
    const juce::Component::SafePointer<SoundDesignerWindow> self(this);
    mContent.GetController().SetQuestion(
        [shown, self](const std::string& title, const std::string& message, std::function<void()> onOk)
        {
            MessagePopup* question = shown.getComponent();
            // Without a popup onOk is dropped, so no step runs unconfirmed.
            if (question == nullptr || self == nullptr)
                return;
            if (juce::Component* editor = question->getTopLevelComponent())
                editor->toFront(true);
            question->Reset();
            // An answer is needed: a click beside the popup is none.
            question->mIgnoreOutsideClick = true;
            question->SetTitle(title);
            question->SetMessage(message);
            question->SetButton(
                0, "Ok",
                [onOk = std::move(onOk)]
                {
                    // Once the popup has closed: the step rebuilds the tool's pages.
                    juce::MessageManager::callAsync(onOk);
                    return true;
                },
                true, true);
            question->SetButton(
                1, "Cancel", [] { return true; }, true, true);
            // Escape acts as button 1, Cancel, and so never runs onOk.
            question->SetEscapeButton(1);
            question->Show({});
            // The popup lies in the editor, which a host's window holds: that
            // window cannot be raised from here, and this one (on top of the
            // others, or made anew by a system that cannot take it off the
            // top) would cover the question. It steps aside until the popup
            // closes, however it closes (componentVisibilityChanged).
            if (self != nullptr && shown != nullptr && shown->isVisible() && self->isVisible())
            {
                // The flag records that the window was hidden for the question. A window that was
                // already hidden leaves it false, and ComeBack will not bring that one up.
                self->mAsideForQuestion = true;
                self->setVisible(false);
            }
        });
}

// The window listens to its question popup only.
void SoundDesignerWindow::componentVisibilityChanged(juce::Component& popup)
{
    // The callback also arrives when the popup appears, hence the test.
    if (!popup.isVisible())
        ComeBack();
}

// The editor that holds the popup may leave the screen with the question
// unanswered.
void SoundDesignerWindow::componentParentHierarchyChanged(juce::Component& popup)
{
    if (!popup.isShowing())
        ComeBack();
}

void SoundDesignerWindow::componentBeingDeleted(juce::Component&)
{
    ComeBack();
}

void SoundDesignerWindow::ComeBack()
{
    // One closing can arrive through several of the listener callbacks; the flag lets the first
    // bring the window back and makes the rest do nothing.
    if (!mAsideForQuestion)
        return;
    mAsideForQuestion = false;
    setVisible(true);
    // false raises the window without taking the keyboard focus.
    toFront(false);
}

// Hands the browser toolbar a function that builds this window, so the toolbar needs no knowledge
// of its class. It must run before the toolbar is asked to open the tool.
void RegisterSoundDesignWindowMaker()
{
    BrowserToolbarPreset::SetToolWindowMaker(
        BrowserToolbarPreset::ToolWindow::kSoundDesign,
        [](IPresetManager& manager, bool showHints, int width, int height, std::function<void()> onClose,
           DeclarativeUI::UIBuilder* builder) -> std::unique_ptr<juce::Component>
        {
            // The showHints argument arrives as ordinaryWindow: true gives a window that is not
            // kept on top.
            auto window = std::make_unique<SoundDesignerWindow>(manager, showHints, static_cast<float>(width),
                                                                static_cast<float>(height));
            window->mOnClose = std::move(onClose);
            window->setUsingNativeTitleBar(true);
            // A missing builder, a missing component or one of another type all give null, and the
            // tool then opens without a way to confirm.
            window->AskThrough(builder != nullptr
                                   ? dynamic_cast<MessagePopup*>(builder->FindComponent(MessagePopup::kName))
                                   : nullptr);
            return window;
        });
}

} // namespace Velkaro::JuceVelkaroLib
