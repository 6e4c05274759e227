#pragma once

#include <memory>
#include <string>

#include <juce_opengl/juce_opengl.h>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class VCachedComponentImage;

// A component drawn as one texture in the root view's OpenGL pass: once the
// OpenGL context exists it keeps a software image of itself and its
// children, uploads it into a texture only when the image changed, and
// draws the texture over its bounds. Before the context exists, and after it
// closed, it holds no image and no texture.
class OpenGLRenderedSmartComponent : public DeclarativeUI::SmartComponent
{
public:
    // The shader table's plain texture copy.
    static constexpr int kTextureShader = 3;

    explicit OpenGLRenderedSmartComponent(const std::string& name);
    ~OpenGLRenderedSmartComponent() override;

    void DrawOpenGL() override;
    void OpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    void UpdateChildBounds() override;
    // Does not turn the view's OpenGL use on by itself: the view's widgets
    // drawn straight through OpenGL do (in the editor, each slot's view
    // adapter), and its area is then left open as theirs is.
    void DeclareOpenGLUse() override;
    // Its picture is its own painting; the OpenGL pass that draws its
    // texture needs no snapshot pass of its own.
    bool NeedsOpenGLPass() const override;

    VCachedComponentImage* GetCachedImage() const noexcept { return mCachedImage; }
    int GetUploadCount() const noexcept { return mUploads; }
    bool HasTexture() const noexcept { return mTexture != nullptr; }

private:
    void InstallCachedImage();
    void ReleaseTexture();

    VCachedComponentImage* mCachedImage = nullptr;
    std::unique_ptr<juce::OpenGLTexture> mTexture;
    // The render scale the cached image was made for.
    float mLastPixelScale = 1.0f;
    bool mImageDirty = false;
    int mUploads = 0;
};

} // namespace Velkaro::JuceVelkaroLib
