/*
 * Builds a list row from an entry string, keeps its text clear of the glyphs beside it, and
 * forwards a click on the remove glyph to the container. The constructor decides which glyphs
 * exist; later steps test them for null, since either may be absent. Style arrives through
 * ApplyStyle and size through UpdateChildBounds, and both end in LayoutText so that the text area
 * follows either change.
 */
#include "jucevelkarolib/src/samplebrowser/SampleBrowserItem.h"

#include <algorithm>
#include <filesystem>

#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// For User/Drums/Kick.wav this gives Kick.wav, or Kick when extensions are hidden; a bank name
// without a dot comes out unchanged either way.
std::string RowText(const std::string& entry, bool showExtension)
{
    const std::filesystem::path path(entry);
    return showExtension ? path.filename().string() : path.stem().string();
}

juce::Font IconFont()
{
    return CSingleton<VFont>::GetInstance()->GetFont(SampleBrowserItem::kIconFont);
}

} // namespace

SampleBrowserItem::SampleBrowserItem(const std::string& entry, bool isProtected, bool showLogo,
                                     const SampleBrowserItemStyle& style, bool isDefault, bool editingFactory)
    : SmartComponent(entry), ISmartComponentListener(entry),
      MouseEnterGroup(static_cast<juce::Component&>(*this)), mIsProtected(isProtected), mIsDefault(isDefault)
{
    SetEllipsize(true);
    SetText(RowText(entry, style.mShowExtension));
    // An unprotected entry gets a remove button and no logo. A protected one gets a logo if asked,
    // and a button as well only while factory content is edited.
    if (editingFactory || !isProtected)
    {
        mRemoveButton = std::make_unique<Button>(entry + "_Remove", false);
        mRemoveButton->SetFont(IconFont());
        mRemoveButton->SetText(kRemoveGlyph);
        // A glyph on a transparent fill: the button's whole square takes the
        // click, not only opaque pixels, which it has none of.
        mRemoveButton->SetAlphaHitTest(false);
        mRemoveButton->AddListener(this);
        addChildComponent(mRemoveButton.get());
    }
    if (isProtected && showLogo)
    {
        mLogo = std::make_unique<SmartComponent>(entry + "_Logo");
        mLogo->SetFont(IconFont());
        mLogo->SetText(kLogoGlyph);
        // Clicks on the logo pass through to the row beneath, so they count as clicks on the row.
        mLogo->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(mLogo.get());
    }
    // Comes after both children are made, because it colours whichever of them exist.
    ApplyStyle(style);
}

SampleBrowserItem::~SampleBrowserItem()
{
    if (mRemoveButton != nullptr)
    {
        // Unhooked before destruction, so the button's end cannot call back into a row that is
        // itself going away.
        mRemoveButton->RemoveListener(this);
        removeChildComponent(mRemoveButton.get());
        mRemoveButton.reset();
    }
    if (mLogo != nullptr)
    {
        removeChildComponent(mLogo.get());
        mLogo.reset();
    }
}

void SampleBrowserItem::ApplyStyle(const SampleBrowserItemStyle& style)
{
    SetTextColour(style.mTextColour);
    SetFont(style.mFont);
    SetJustification(style.mJustification);
    SetHoverColour(style.mHoverColour);
    // A transparent hover colour needs no repaint on mouse activity.
    setRepaintsOnMouseActivity(style.mHoverColour.getARGB() > 0x00FFFFFFu);
    if (style.mBorderThickness > 0.0f)
    {
        SetBorder(true);
        SetBorderThickness(style.mBorderThickness);
    }
    if (style.mCornerRadius > 0.0f)
    {
        SetCornerSize(style.mCornerRadius);
        SetRoundedCorners(kAllSides);
    }
    if (mRemoveButton != nullptr)
        mRemoveButton->SetTextColours(style.mTextColour.withAlpha(static_cast<std::uint8_t>(0x19)),
                                      style.mTextColour, style.mTextColour);
    if (mLogo != nullptr)
        mLogo->SetTextColour(style.mTextColour);
    mTextMargin = style.mTextMargin;
    LayoutText();
}

void SampleBrowserItem::LayoutText()
{
    // With height 24, width 200, margin 4 and both glyphs, the logo takes 21 (21.6 cut down) and
    // the button 24: the text starts at 25 and is 200 - 24 - 21 - 4 = 151 wide.
    const int logoWidth = mLogo != nullptr ? static_cast<int>(0.9f * static_cast<float>(getHeight())) : 0;
    const int removeWidth = mRemoveButton != nullptr ? mRemoveButton->getWidth() : 0;
    SetTextX(mTextMargin + logoWidth);
    // The floor of 0 covers a row with no width yet or one narrower than its glyphs.
    SetTextWidth(std::max(0, getWidth() - removeWidth - logoWidth - mTextMargin));
}

void SampleBrowserItem::SetColours(juce::Colour text, juce::Colour border)
{
    SetTextColour(text);
    if (mLogo != nullptr)
        mLogo->SetTextColour(text);
    // The remove glyph is stronger here than in ApplyStyle: alpha 0xB3 is about 70 percent, 0x19
    // about 10.
    if (mRemoveButton != nullptr)
        mRemoveButton->SetTextColours(text.withAlpha(static_cast<std::uint8_t>(0xB3)), text, text);
    SetBorderColour(border);
}

void SampleBrowserItem::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component == mRemoveButton.get() && mContainer != nullptr)
        mContainer->onItemRemoved(this);
}

void SampleBrowserItem::ComponentBeingDeleted(SmartComponent* component)
{
    if (component == nullptr || component != mRemoveButton.get())
        return;
    component->RemoveListener(this);
    removeChildComponent(component);
    // Someone else destroys it: give up ownership without deleting it twice.
    (void)mRemoveButton.release();
}

void SampleBrowserItem::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    const int h = getHeight();
    const int w = getWidth();
    // The lower limit keeps the font height above zero while the row has no height; 24 gives 14.4.
    const float glyphHeight = std::clamp(0.6f * static_cast<float>(h), 0.1f, 10000.0f);
    if (mRemoveButton != nullptr)
    {
        mRemoveButton->setBounds(w - h, 0, h, h);
        mRemoveButton->SetFont(mRemoveButton->GetFont().withHeight(glyphHeight));
    }
    if (mLogo != nullptr)
    {
        mLogo->setBounds(0, 0, h, h);
        mLogo->SetFont(mLogo->GetFont().withHeight(glyphHeight));
    }
    // Runs last, since the text width depends on the button width just set.
    LayoutText();
}

void SampleBrowserItem::OnMouseEnterGroup(const juce::MouseEvent&)
{
    if (mRemoveButton != nullptr)
        mRemoveButton->Show("row hovered");
    SetForcedHover(true);
    repaint();
}

void SampleBrowserItem::OnMouseExitGroup(const juce::MouseEvent&)
{
    if (mRemoveButton != nullptr)
        mRemoveButton->Hide("row left");
    SetForcedHover(false);
    repaint();
}

} // namespace Velkaro::JuceVelkaroLib
