/*
 * Draws a parameter's current item text as three pictures from the "image" strip.
 * UpdateAfterChildrenLoading must run once the strip and the bounds are set, because it records
 * the digit height as a share of the slider height. Paint then reads the item text from the
 * controller, has ChooseFrames turn it into three frame numbers and lays the pictures out left,
 * centred and right. The single current frame that the base class tracks plays no part in this
 * painting.
 */
#include "jucevelkarolib/src/widgets/sliders/ImageTextSlider.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

ImageTextSlider::~ImageTextSlider() = default;

// Reads just the strip and does not call ImageSlider's version, so mImageNb keeps its initial 1
// and there is no marker, hover strip or mapping table.
void ImageTextSlider::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const SliderXmlReader read(node, shared);
    const std::string name = getName().toStdString();
    const std::string path = read.RequiredString("image", name);
    if (!SetImageStrip("image", path))
        ThrowCException("Can't find image strip " + path + " for slider " + name, {kViewsSource});
}

void ImageTextSlider::UpdateCursor()
{
    setMouseCursor(IsDisabledInTree() ? juce::MouseCursor::NormalCursor
                                      : juce::MouseCursor::UpDownResizeCursor);
}

void ImageTextSlider::enablementChanged()
{
    UpdateCursor();
    ImageSlider::enablementChanged();
}

void ImageTextSlider::UpdateAfterChildrenLoading()
{
    // The reference height is recorded like every view's, so the features'
    // pixel sizes scale here too.
    mLoadedHeight = getHeight();
    UpdateCursor();
    int width = 0;
    int height = 0;
    // Frame 11, the blank, stands for the height of the whole digit set. A 30 pixel frame in a 60
    // pixel slider gives 0.5, so the digits are 60 pixels high if the slider later grows to 120.
    // If the frame or the height is missing, the ratio keeps its former value.
    if (GetStripFrameInfo("image", 11, width, height) && getHeight() > 0)
        mDigitHeightRatio = static_cast<float>(height) / static_cast<float>(getHeight());
}

void ImageTextSlider::OnParamValueChanged(int paramId)
{
    // Calls ISlider directly and passes over ImageSlider's version. That one repaints on a change
    // of frame, and with mImageNb at 1 the frame is 1 for every value, so new items would not be
    // shown.
    ISlider::OnParamValueChanged(paramId);
    if (IsPainted(paramId))
        repaint();
}

// The text must not be empty, which Paint checks first. "12" gives 11, 1, 2; "5" gives 11, 0, 5;
// "-12" gives 10, 1, 2; "-7" gives 10, 0, 7; and "0" gives 11, 10, 11. Characters past the last
// digit used are ignored.
void ImageTextSlider::ChooseFrames(const std::string& text, int& a, int& b, int& c)
{
    auto digit = [](char ch) { return static_cast<int>(ch) - static_cast<int>('0'); };
    const char second = text.size() > 1 ? text[1] : '\0';
    if (text[0] == '0')
    {
        a = 11;
        b = 10;
        c = 11;
    }
    else if (text[0] == '-')
    {
        a = 10;
        if (text.size() > 2)
        {
            b = digit(text[1]);
            c = digit(text[2]);
        }
        else
        {
            b = 0;
            c = digit(second);
        }
    }
    else if (text.size() > 1)
    {
        a = 11;
        b = digit(text[0]);
        c = digit(text[1]);
    }
    else
    {
        a = 11;
        b = 0;
        c = digit(text[0]);
    }
}

void ImageTextSlider::Paint(juce::Graphics& g)
{
    IParameterController* controller =
        GetParameterController(static_cast<std::uint32_t>(GetPaintedParamId()));
    if (!controller->HasItemList())
        return;
    const std::vector<std::string>& names = controller->GetItemNames();
    const int index = controller->GetItemIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= names.size() ||
        names[static_cast<std::size_t>(index)].empty())
        return;
    int frames[3] = {0, 0, 0};
    ChooseFrames(names[static_cast<std::size_t>(index)], frames[0], frames[1], frames[2]);
    const int W = getWidth();
    const int H = getHeight();
    // For a width of 100 the margin is 7 and the inner width 85. Pictures 20 wide then start at 7,
    // at 7 + 65 / 2 = 39 and at 7 + 85 - 20 = 72.
    const int margin = static_cast<int>(static_cast<float>(W) * 0.0749999881f);
    const int inner = static_cast<int>(static_cast<float>(W) * 0.85f);
    const int dh = static_cast<int>(static_cast<float>(H) * mDigitHeightRatio);
    for (int i = 0; i < 3; ++i)
    {
        const auto picture = GetImageFromStrip("image", frames[i]);
        // A frame number without a picture, such as one made from a character that is no digit,
        // leaves its place empty while the others are still drawn. The height test also protects
        // the division below.
        if (picture == nullptr || !picture->isValid() || picture->getHeight() <= 0)
            continue;
        const int drawnWidth =
            static_cast<int>(static_cast<float>(dh) * picture->getWidth() / picture->getHeight());
        const int top = (H - dh) / 2;
        const int x =
            i == 0 ? margin : (i == 1 ? margin + (inner - drawnWidth) / 2 : margin + inner - drawnWidth);
        g.drawImage(*picture, juce::Rectangle<float>(static_cast<float>(x), static_cast<float>(top),
                                                     static_cast<float>(drawnWidth), static_cast<float>(dh)));
    }
}

} // namespace Velkaro::JuceVelkaroLib
