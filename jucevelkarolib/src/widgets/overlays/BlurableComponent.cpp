/*
 * Shows a component's content blurred by swapping its live children for a still picture drawn
 * through blur shaders. SetBlur changes the mode on the message thread and posts RefreshSnapshots,
 * which captures the picture and hides the children; DrawOpenGL then uploads the picture once and
 * draws it in one or two passes. Both sides share the snapshot and two flags: nothing is drawn
 * while a snapshot is pending, and clearing the loaded flag is what brings a new picture into the
 * texture. GL objects are created on first use while drawing and dropped when the context closes.
 */
#include "jucevelkarolib/src/widgets/overlays/BlurableComponent.h"

#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The quad helper multiplies its projection onto the current one.
void ResetBlurMatrices()
{
    using namespace juce::gl;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Projection stays the current matrix mode, because that is the one the quad helper multiplies
    // onto.
    glMatrixMode(GL_PROJECTION);
}

void SetBlurUniforms(DeclarativeUI::RenderContext& context, const char* sizeName, float size, float blurSize)
{
    // Uniforms go to the program in use, so UseShader has to come first; without a current program
    // nothing is set.
    if (juce::OpenGLShaderProgram* program = context.GetCurrentProgram())
    {
        program->setUniform(sizeName, size);
        program->setUniform("texture0", 0);
        program->setUniform("blurSize", blurSize);
        program->setUniform("bloom", 1.0f);
    }
}

} // namespace

BlurableComponent::BlurableComponent(const std::string& name) : SmartComponent(name)
{
    SetOpenGLRendered(true);
}

BlurableComponent::~BlurableComponent() = default;

std::unique_ptr<DeclarativeUI::SmartComponent> BlurableComponent::Create(const Node*, const std::string& name,
                                                                         DeclarativeUI::SShared&)
{
    return std::make_unique<BlurableComponent>(name);
}

void BlurableComponent::SetBlur(int mode, float size)
{
    // The flag describes this call alone: it ends up true when the mode changed or, with a blur
    // on, when the size did.
    mRedrawNeeded = false;
    // Only the step from off to on captures a picture. Going from horizontal to vertical reuses
    // the snapshot, since the children are already hidden.
    if (mode != kOff && mMode == kOff)
    {
        mTextureLoaded = false;
        bool self = true;
        bool children = true;
        // Read before the clicks are switched off below, so that kOff can restore the container's
        // own settings.
        getInterceptsMouseClicks(self, children);
        mSavedAcceptsClicks = self;
        mSavedChildrenClickable = children;
        setInterceptsMouseClicks(false, false);
        mSnapshotPending = true;
        // The snapshot is taken once the present message is handled, when
        // the children have painted what the blur should show.
        juce::MessageManager::callAsync(
            [safe = juce::Component::SafePointer<BlurableComponent>(this)]
            {
                // The component may be deleted before the posted message runs.
                if (safe != nullptr)
                    safe->RefreshSnapshots();
            });
    }
    else if (mode == kOff)
    {
        // A snapshot still to come would hide the children of a container
        // that no longer draws them blurred.
        mSnapshotPending = false;
        setInterceptsMouseClicks(mSavedAcceptsClicks, mSavedChildrenClickable);
        for (int i = 0; i < getNumChildComponents(); ++i)
            if (auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i)))
                child->setVisible(true);
    }
    if (mode != mMode)
        mRedrawNeeded = true;
    mMode = mode;
    if (mode != kOff && size != mSize)
    {
        mSize = size;
        mRedrawNeeded = true;
    }
    repaint();
}

void BlurableComponent::RefreshSnapshots()
{
    // Switching on, off and on again before the message loop runs posts two calls: the first takes
    // the snapshot, the second ends here instead of capturing a container whose children are
    // hidden.
    if (!mSnapshotPending)
        return;
    // Must come before the loop that hides the children, or they would be missing from the
    // picture.
    mSnapshot = CreateSnapshotImage(*this);
    mSnapshotPending = false;
    mTextureLoaded = false;
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i)))
            child->setVisible(false);
    repaint();
}

void BlurableComponent::DrawOpenGL()
{
    using namespace juce::gl;
    DeclarativeUI::RenderContext* context = GetRenderContext();
    // While a snapshot is pending, mSnapshot may still hold the picture of an earlier blur, so the
    // pending flag is tested as well as the image.
    if (mSnapshotPending || context == nullptr || mMode == kOff || !mSnapshot.isValid() ||
        juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const int w = getWidth();
    const int h = getHeight();
    if (mTexture == nullptr)
        mTexture = std::make_unique<juce::OpenGLTexture>();
    if (!mTextureLoaded)
    {
        mTexture->loadImage(mSnapshot);
        mTextureLoaded = true;
    }
    const juce::Rectangle<int> area(0, 0, w, h);
    GLuint source = mTexture->getTextureID();
    glActiveTexture(GL_TEXTURE0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (mMode == kBoth)
    {
        if (mPass == nullptr && context->glContext != nullptr)
        {
            mPass = std::make_unique<juce::OpenGLFrameBuffer>();
            mPass->initialise(*context->glContext, w, h);
        }
        context->UseShader(kBlurX);
        // With mSize 4 the x pass of a two-pass blur gets 0.5 * 4 + 1 = 3 and the y pass below
        // gets 5.
        SetBlurUniforms(*context, "width", static_cast<float>(w), 0.5f * mSize + 1.0f);
        // The pass sets both matrices for its target; the second pass draws
        // with the ones this component was given.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        const int pass = OpenGLGraphicalUtility::RenderToFrameBuffer(
            mPass.get(), juce::Colour(0u),
            [&]
            {
                ResetBlurMatrices();
                OpenGLGraphicalUtility::DrawTexturedQuad(source, area, false, false);
            },
            area.toFloat());
        // The second pass has to land in the view, not in the buffer it reads from.
        if (mPass != nullptr && mPass->isValid())
            mPass->releaseAsRenderingTarget();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        // The pass drew with its own viewport and scissor: the second pass
        // draws inside this component's clip again.
        context->ApplyClip();
        // Without a usable first pass the source stays the snapshot, and the picture is blurred
        // along y only.
        if (pass > 0)
            source = static_cast<GLuint>(pass);
    }
    const bool vertical = mMode == kVertical || mMode == kBoth;
    context->UseShader(vertical ? kBlurY : kBlurX);
    SetBlurUniforms(*context, vertical ? "height" : "width", static_cast<float>(vertical ? h : w),
                    mSize + 1.0f);
    OpenGLGraphicalUtility::DrawTexturedQuad(source, area, false, false);
    context->UseShader(0);
}

bool BlurableComponent::NeedsOpenGLPass() const
{
    const std::size_t count = GetAttachedComponentCount();
    if (count == 0)
        return IsOpenGLRendered();
    for (unsigned i = 0; i < count; ++i)
        if (const SmartComponent* child = GetAttachedComponent(i);
            child != nullptr && child->NeedsOpenGLPass())
            return true;
    return false;
}

void BlurableComponent::ReleaseTextures()
{
    // Deleting GL objects needs a current context; the wrappers are dropped either way.
    if (juce::OpenGLContext::getCurrentContext() != nullptr)
    {
        if (mTexture != nullptr)
            mTexture->release();
        if (mPass != nullptr)
            mPass->release();
    }
    mTexture.reset();
    mPass.reset();
    // The snapshot itself stays in memory, so the next draw can upload it again.
    mTextureLoaded = false;
}

void BlurableComponent::OpenGLContextClosing()
{
    ReleaseTextures();
    SmartComponent::OpenGLContextClosing();
}

} // namespace Velkaro::JuceVelkaroLib
