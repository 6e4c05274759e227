#include "jucevelkarolib/src/widgets/opengl/OpenGLRenderedSmartComponent.h"

#include "jucevelkarolib/src/appearance/VCachedComponentImage.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

namespace Velkaro::JuceVelkaroLib
{

OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent(const std::string& name) : SmartComponent(name)
{
    SetOpenGLRendered(true);
}

OpenGLRenderedSmartComponent::~OpenGLRenderedSmartComponent()
{
    ReleaseTexture();
}

void OpenGLRenderedSmartComponent::InstallCachedImage()
{
    auto image = std::make_unique<VCachedComponentImage>(this);
    mCachedImage = image.get();
    // The toolkit owns it from here and deletes the previous one.
    setCachedComponentImage(image.release());
    mCachedImage->invalidateAll();
    mImageDirty = false;
}

void OpenGLRenderedSmartComponent::ReleaseTexture()
{
    if (mTexture == nullptr)
        return;
    // The OpenGL name belongs to the context current now, if to any; without
    // one the name went with its context.
    if (juce::OpenGLContext::getCurrentContext() != nullptr)
        mTexture->release();
    mTexture.reset();
}

void OpenGLRenderedSmartComponent::DrawOpenGL()
{
    if (mCachedImage == nullptr)
        return;
    // A new display scale, or a context closed and opened again, starts
    // from a fresh image.
    DeclarativeUI::RenderContext* context = GetRenderContext();
    const float pixelScale = context != nullptr ? context->desktopScale : mLastPixelScale;
    if (pixelScale != mLastPixelScale || mImageDirty)
    {
        mLastPixelScale = pixelScale;
        InstallCachedImage();
    }
    const bool changed = mCachedImage->UpdateCache();
    const juce::Image& image = mCachedImage->GetImage();
    if (!image.isValid() || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    if (mTexture == nullptr)
        mTexture = std::make_unique<juce::OpenGLTexture>();
    if (mTexture->getTextureID() == 0 || changed)
    {
        mTexture->loadImage(image);
        ++mUploads;
    }
    // The texture shader copies the snapshot as it is; the fixed pipeline
    // would modulate it by the current colour.
    if (context != nullptr)
    {
        context->UseShader(kTextureShader);
        if (juce::OpenGLShaderProgram* program = context->GetCurrentProgram())
            program->setUniform("texture0", 0);
    }
    juce::gl::glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
    OpenGLGraphicalUtility::DrawTexturedQuad(mTexture->getTextureID(), {0, 0, getWidth(), getHeight()}, false,
                                             false);
    if (context != nullptr)
        context->UseShader(0);
}

void OpenGLRenderedSmartComponent::OpenGLContextCreated()
{
    SmartComponent::OpenGLContextCreated();
    InstallCachedImage();
}

void OpenGLRenderedSmartComponent::OpenGLContextClosing()
{
    if (mCachedImage != nullptr)
    {
        mCachedImage->releaseResources();
        mCachedImage = nullptr;
        setCachedComponentImage(nullptr);
        repaint();
    }
    ReleaseTexture();
    mImageDirty = true;
    SmartComponent::OpenGLContextClosing();
}

void OpenGLRenderedSmartComponent::DeclareOpenGLUse() {}

bool OpenGLRenderedSmartComponent::NeedsOpenGLPass() const
{
    return false;
}

void OpenGLRenderedSmartComponent::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    if (mCachedImage != nullptr)
        mCachedImage->invalidateAll();
}

} // namespace Velkaro::JuceVelkaroLib
