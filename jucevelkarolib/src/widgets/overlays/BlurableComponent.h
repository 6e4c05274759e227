#pragma once

#include <memory>
#include <string>

#include <juce_opengl/juce_opengl.h>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "blurable-component": a container whose content can be shown
// motion-blurred. Switching a blur on captures the container with its
// children into a snapshot (on the next message-loop pass), hides the
// children and draws the snapshot in the OpenGL pass through the render
// context's one-dimensional blur programs (1 along x, 2 along y, or both in
// two passes); switching it off brings the children and their clicks back.
// Message thread, except DrawOpenGL (render thread, under the tree lock).
class BlurableComponent : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kBlurX = 1;
    static constexpr int kBlurY = 2;

    enum Mode : int
    {
        kOff = 0,
        kHorizontal = 1,
        kVertical = 2,
        kBoth = 3,
    };

    explicit BlurableComponent(const std::string& name);
    ~BlurableComponent() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void SetBlur(int mode, float size);
    // Takes the pending snapshot, if any, and hides the children.
    void RefreshSnapshots();
    void DrawOpenGL() override;
    void OpenGLContextClosing() override;
    // Without children its own drawing; with children only theirs, shown or
    // hidden (a blur hides them): a snapshot of plain children needs no
    // OpenGL pass.
    bool NeedsOpenGLPass() const override;

    int GetBlurMode() const noexcept { return mMode; }
    float GetBlurSize() const noexcept { return mSize; }
    bool IsRedrawNeeded() const noexcept { return mRedrawNeeded; }
    bool IsSnapshotPending() const noexcept { return mSnapshotPending; }
    const juce::Image& GetSnapshot() const noexcept { return mSnapshot; }

private:
    void ReleaseTextures();

    bool mRedrawNeeded = false;
    bool mTextureLoaded = false;
    bool mSavedAcceptsClicks = true;
    bool mSavedChildrenClickable = true;
    std::unique_ptr<juce::OpenGLTexture> mTexture;
    std::unique_ptr<juce::OpenGLFrameBuffer> mPass;
    juce::Image mSnapshot;
    float mSize = 0.0f;
    int mMode = kOff;
    bool mSnapshotPending = false;
};

} // namespace Velkaro::JuceVelkaroLib
