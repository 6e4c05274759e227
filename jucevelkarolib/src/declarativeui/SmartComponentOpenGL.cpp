// The OpenGL half of SmartComponent: the tree walk of the root view's
// renderer, the clip stacks, and the snapshot pass.

#include <algorithm>
#include <cmath>
#include <exception>

#include <juce_opengl/juce_opengl.h>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

using namespace juce::gl;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// OpenGL calls with no context current on the calling thread are undefined
// (the toolkit's entry points may not even be loaded yet).
bool CanCallOpenGL() noexcept
{
    return juce::OpenGLContext::getCurrentContext() != nullptr;
}

// Rounds the edges, not the size, so that the result covers each pixel the scaled rectangle
// touches. With s = 1.5, x = 1 and width 3 the edges 1.5 and 6 become 1 and 6, giving width 5.
juce::Rectangle<int> ScaleOutward(const juce::Rectangle<int>& r, float s) noexcept
{
    const auto x0 = static_cast<int>(std::floor(s * static_cast<float>(r.getX())));
    const auto y0 = static_cast<int>(std::floor(s * static_cast<float>(r.getY())));
    const auto x1 = static_cast<int>(std::ceil(s * static_cast<float>(r.getX() + r.getWidth())));
    const auto y1 = static_cast<int>(std::ceil(s * static_cast<float>(r.getY() + r.getHeight())));
    return {x0, y0, x1 - x0, y1 - y0};
}

// The two rectangles have different jobs: the viewport is the whole box that coordinates map onto,
// the scissor the part of it that may be drawn. Using the cut rectangle for both would squeeze a
// partly hidden widget instead of cropping it.
void ApplyClip(const juce::Rectangle<int>& scissor, const juce::Rectangle<int>& viewport) noexcept
{
    if (!CanCallOpenGL())
        return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor.getX(), scissor.getY(), scissor.getWidth(), scissor.getHeight());
    glViewport(viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());
}

} // namespace

// The component's top left corner decides, so one that spans two displays takes the scale of the
// display holding that corner. If no display is found, the scale is 1.
float SmartComponent::GetDisplayScale(const juce::Component& component)
{
    const juce::Point<int> corner = component.localPointToGlobal(juce::Point<int>());
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForPoint(corner))
        return static_cast<float>(display->scale);
    if (const auto* display = displays.getDisplayForRect({corner.x, corner.y, 1, 1}))
        return static_cast<float>(display->scale);
    return 1.0f;
}

// Takes r in unscaled units with the origin at the bottom left and hands it back in pixels. It
// pushes one entry on each stack, so each call needs a matching EndOpenGLClip.
void SmartComponent::BeginOpenGLClip(RenderContext& context, juce::Rectangle<int>& r)
{
    r = ScaleOutward(r, context.glScale);
    context.viewportStack.push_back(r);
    if (context.scissorStack.empty())
        context.scissorStack.push_back(r);
    else
    {
        // The scissor is the overlap with the enclosing one, so a child cannot draw outside its
        // ancestors. With {0, 0, 100, 100} on top, r = {80, 80, 50, 50} gives the scissor {80, 80,
        // 20, 20} and keeps its full viewport. The edges are copied to integers before push_back,
        // which may move the element that top refers to.
        const juce::Rectangle<int>& top = context.scissorStack.back();
        const int x0 = std::max(r.getX(), top.getX());
        const int y0 = std::max(r.getY(), top.getY());
        const int x1 = std::min(r.getRight(), top.getRight());
        const int y1 = std::min(r.getBottom(), top.getBottom());
        // Boxes that do not meet would give a negative size, which glScissor rejects, so an empty
        // rectangle is stored instead.
        context.scissorStack.push_back(x1 - x0 < 0 || y1 - y0 < 0
                                           ? juce::Rectangle<int>()
                                           : juce::Rectangle<int>(x0, y0, x1 - x0, y1 - y0));
    }
    ApplyClip(context.scissorStack.back(), r);
}

// Drops the newest clip and puts the enclosing one back in force. After the outermost clip the
// whole root view becomes the drawing area again. With either stack empty it does nothing.
void SmartComponent::EndOpenGLClip(RenderContext& context)
{
    if (context.scissorStack.empty() || context.viewportStack.empty())
        return;
    context.scissorStack.pop_back();
    context.viewportStack.pop_back();
    if (!context.scissorStack.empty() && !context.viewportStack.empty())
        context.ApplyClip();
    else if (context.root != nullptr)
    {
        const juce::Rectangle<int> whole = ScaleOutward(context.root->getBounds(), context.glScale);
        ApplyClip(whole, whole);
    }
}

// Draws this component, then its visible SmartComponent children in order, then the overlay
// colour. The offset is this component's top left corner in root coordinates with y pointing down;
// the recursion adds the child's position at each level. Without a current OpenGL context the walk
// and the clip stacks still run, but the OpenGL calls made here are skipped.
void SmartComponent::RenderOpenGL(juce::Point<int> offset)
{
    if (mRenderContext == nullptr)
        return;
    RenderContext& context = *mRenderContext;
    const bool gl = CanCallOpenGL();
    if (IsOpenGLRendered())
        DrawOpenGL();

    std::vector<SmartComponent*> children;
    // A hidden child is left out together with everything below it, and so is a child that is not
    // a SmartComponent.
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child); smart != nullptr && smart->isVisible())
            children.push_back(smart);

    // Without a root there is no height to flip y against, so the children are drawn without clips
    // and the overlay is left out.
    if (context.root == nullptr)
    {
        for (SmartComponent* child : children)
            child->RenderOpenGL(offset + child->getPosition());
        return;
    }

    const int rootHeight = context.root->getHeight();
    for (SmartComponent* child : children)
    {
        const juce::Point<int> p = offset + child->getPosition();
        const int w = child->getWidth();
        const int h = child->getHeight();
        // OpenGL counts y from the bottom, so this is the child's lower edge: with a root height
        // of 400, p.y = 50 and h = 30 it is 320.
        const int gy = rootHeight - p.y - h;
        const float rotation = child->GetRotation();
        juce::Rectangle<int> clip;
        if (rotation != 0.0f)
        {
            if (gl)
            {
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                // The shifts before and after the rotation make the child turn about its centre
                // instead of its corner. OpenGL turns anticlockwise for positive angles, hence the
                // minus sign.
                glTranslatef(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f, 0.0f);
                glRotatef(-rotation, 0.0f, 0.0f, 1.0f);
                glTranslatef(static_cast<float>(-w) * 0.5f, static_cast<float>(-h) * 0.5f, 0.0f);
            }
            // The rotated child's extents beyond its own box, rounded.
            const double theta = -static_cast<double>(rotation) * kPi / 180.0;
            const double halfW = w / 2.0;
            const double halfH = h / 2.0;
            // Measures how far the corner at (halfW, halfH) from the centre moves along each axis.
            // A 100 by 40 child turned by 90 degrees gives dx = |0 - 50 + 20| = 30 and dy = |0 -
            // 20 - 50| = 70, so its clip becomes 160 by 180.
            const int dx =
                static_cast<int>(std::abs(std::cos(theta) * halfW - halfW - std::sin(theta) * halfH) + 0.5);
            const int dy =
                static_cast<int>(std::abs(std::cos(theta) * halfH - halfH + std::sin(theta) * halfW) + 0.5);
            clip = {p.x - dx, gy - dy, std::max(0, w + 2 * dx), std::max(0, h + 2 * dy)};
            BeginOpenGLClip(context, clip);
            if (gl)
                glTranslatef(static_cast<float>(dx), static_cast<float>(dy), 0.0f);
        }
        else
        {
            clip = {p.x, gy, w, h};
            BeginOpenGLClip(context, clip);
        }

        // An empty scissor hides the whole subtree, because the clips below it can only get
        // smaller, so the recursion is skipped.
        const bool open = context.scissorStack.empty() || (context.scissorStack.back().getWidth() > 0 &&
                                                           context.scissorStack.back().getHeight() > 0);
        if (open)
        {
            if (child->IsOpenGLRendered() && gl)
            {
                glEnable(GL_LINE_SMOOTH);
                glMatrixMode(GL_PROJECTION);
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glLoadIdentity();
            }
            child->RenderOpenGL(p);
        }
        // Runs for skipped children too, since their clip was pushed all the same.
        EndOpenGLClip(context);
        if (rotation != 0.0f && gl)
        {
            // The set-up for a drawn child leaves the projection matrix selected; popping without
            // this switch would take from the wrong stack.
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
    }

    // Comes after the children, so the colour lies on top of them. An alpha of 0 turns the overlay
    // off.
    if (mOpenGLOverlayColour.getAlpha() > 0 && gl)
    {
        const auto w = static_cast<double>(getWidth());
        const auto h = static_cast<double>(getHeight());
        glPushMatrix();
        glLoadIdentity();
        // Maps the component's width and height onto the current viewport, so the rectangle below
        // fills it whatever the display scale.
        glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        constexpr float kByteToUnit = 1.0f / 255.0f;
        glColor4f(mOpenGLOverlayColour.getRed() * kByteToUnit, mOpenGLOverlayColour.getGreen() * kByteToUnit,
                  mOpenGLOverlayColour.getBlue() * kByteToUnit,
                  mOpenGLOverlayColour.getAlpha() * kByteToUnit);
        glRectf(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
        glPopMatrix();
    }
}

// Draws one frame for the whole tree and returns true only if it was completed. A missing render
// context, an interrupted wait for the lock or an exception gives false.
bool SmartComponent::RenderOpenGLFrame(SmartComponent& root) noexcept
{
    RenderContext* context = root.GetRenderContext();
    if (context == nullptr)
        return false;
    // Despite its name, JUCE's try lock waits for the message manager. It comes back unlocked when
    // another thread calls abort(), as RenderOpenGLIntoSnapshot does.
    const juce::MessageManager::Lock::ScopedTryLockType lock(context->treeLock);
    if (!lock.isLocked())
        return false;
    const OpenGLPassScope pass(*context);
    if (GuardGuiCallback("RenderOpenGLFrame", nullptr, [&root] { root.RenderOpenGL({}); }))
        return true;
    // A throw may have left clips open; the next frame starts clean.
    context->scissorStack.clear();
    context->viewportStack.clear();
    return false;
}

void SmartComponent::LeaveOpenGLAreasOpen(juce::Graphics& g, bool overChildren) const
{
    // A component made after the tree was built (a list's rows) may never
    // have been handed the view's context: it paints in its ancestors', or
    // it would cover the OpenGL-drawn widgets above it, an open popup among
    // them.
    RenderContext* context = mRenderContext;
    // The nearest ancestor with a context is used. If there is none up to the top, the method
    // returns below and everything gets painted.
    for (const SmartComponent* parent = GetParentSmartComponent(); context == nullptr && parent != nullptr;
         parent = parent->GetParentSmartComponent())
        context = parent->mRenderContext;
    // Snapshots and software painting run where no context of the tree is
    // current: they paint everything, the snapshot pass adds the OpenGL part.
    if (context == nullptr || context->root == nullptr || context->glContext == nullptr ||
        !context->usesOpenGL || context->snapshotsPainting > 0 ||
        juce::OpenGLContext::getCurrentContext() != context->glContext)
        return;
    context->openGLAreas.ExcludeBeneath(*context->root, *this, g, overChildren);
}

// ---------------------------------------------------------------- snapshots

juce::Image SmartComponent::CreateSnapshotImage(SmartComponent& component)
{
    return CreateSnapshotImage(component, GetDisplayScale(component));
}

// Paints the software part of the picture. While it runs, snapshotsPainting is above 0, which
// makes LeaveOpenGLAreasOpen return early; being a counter, it also works for snapshots taken
// inside one another.
juce::Image SmartComponent::PaintSnapshot(SmartComponent& component, const juce::Rectangle<int>& area,
                                          float scale)
{
    // A cached image is brought up to date inside a frame, where the
    // window's painting leaves the OpenGL-drawn widgets' areas open: this
    // picture is the component's own and keeps every pixel of it.
    RenderContext* context = component.GetRenderContext();
    if (context != nullptr)
        ++context->snapshotsPainting;
    juce::Image image;
    try
    {
        image = component.createComponentSnapshot(area, true, scale);
    }
    catch (...)
    {
        // Without this a throw would leave the counter raised, and later frames would paint over
        // the OpenGL widgets.
        if (context != nullptr)
            --context->snapshotsPainting;
        throw;
    }
    if (context != nullptr)
        --context->snapshotsPainting;
    return image;
}

// The software part is painted first and the OpenGL part drawn over it. An invalid image, such as
// that of a component with no size, is returned as it is.
juce::Image SmartComponent::CreateSnapshotImage(SmartComponent& component, float scale)
{
    juce::Image image = PaintSnapshot(component, component.getLocalBounds(), scale);
    if (image.isValid())
    {
        juce::Graphics g(image);
        RenderOpenGLIntoSnapshot(component, g, component.getLocalBounds());
    }
    return image;
}

void SmartComponent::CreateSnapshot(SmartComponent& component, juce::Image& target,
                                    const juce::Rectangle<int>& area)
{
    CreateSnapshot(component, target, area, GetDisplayScale(component));
}

// Refreshes just the given area of target, which holds the whole component at displayScale. The
// edges are rounded outward: an area with x = 10 and width 25 at scale 1.5 covers the pixels from
// 15 to 53.
void SmartComponent::CreateSnapshot(SmartComponent& component, juce::Image& target,
                                    const juce::Rectangle<int>& area, float displayScale)
{
    const double scale = displayScale;
    const auto x0 = static_cast<int>(std::floor(area.getX() * scale));
    const auto y0 = static_cast<int>(std::floor(area.getY() * scale));
    const auto x1 = static_cast<int>(std::ceil((area.getX() + area.getWidth()) * scale));
    const auto y1 = static_cast<int>(std::ceil((area.getY() + area.getHeight()) * scale));
    // A clipped JUCE image shares its pixels with the source, so drawing into part changes target
    // itself. It is invalid when the area lies wholly outside target, which then stays unchanged.
    juce::Image part = target.isValid() ? target.getClippedImage({x0, y0, x1 - x0, y1 - y0}) : juce::Image();
    if (!part.isValid())
    {
        GetLogger().Log("gui", CLog::Error, "Could not create snapshot for component ",
                        component.getName().toStdString());
        return;
    }
    // The snapshot may have transparent pixels, through which the old content would show if it
    // were not cleared first.
    part.clear(part.getBounds(), juce::Colour(0x00FFFFFFu));
    juce::Graphics g(part);
    const juce::Image snapshot = PaintSnapshot(component, area, static_cast<float>(scale));
    if (!g.isClipEmpty())
        g.drawImageTransformed(snapshot, juce::AffineTransform());
    RenderOpenGLIntoSnapshot(component, g, area);
}

// Renders the component with OpenGL, reads the pixels back and draws them into g. On an early
// return g keeps just the software painting.
void SmartComponent::RenderOpenGLIntoSnapshot(SmartComponent& component, juce::Graphics& g,
                                              const juce::Rectangle<int>& area)
{
    RenderContext* context = component.GetRenderContext();
    // A snapshot taken during a running pass must not start another one, as both would use the
    // same clip stacks and this one clears them at its end.
    if (context == nullptr || context->glContext == nullptr || !context->usesOpenGL ||
        context->openGLPassRunning || !component.NeedsOpenGLPass())
        return;

    bool rendered = false;
    // The size of readbackImage decides how much is read back; if it is invalid, nothing is read
    // or drawn.
    const int imageWidth = context->readbackImage.isValid() ? context->readbackImage.getWidth() : 0;
    const int imageHeight = context->readbackImage.isValid() ? context->readbackImage.getHeight() : 0;
    // Runs with the OpenGL context current; the message thread is either this
    // thread or parked waiting for it, so the tree holds still.
    const auto pass = [&component, context, area, imageWidth, imageHeight, &rendered]() noexcept
    {
        rendered = GuardGuiCallback(
            "RenderOpenGLIntoSnapshot", nullptr,
            [&]
            {
                const OpenGLPassScope scope(*context);
                glClear(GL_DEPTH_BUFFER_BIT);
                glClear(GL_COLOR_BUFFER_BIT);
                juce::Rectangle<int> clip = area;
                BeginOpenGLClip(*context, clip);
                if (component.isVisible())
                {
                    const int rootHeight = context->root != nullptr ? context->root->getHeight() : 0;
                    // Places the component at the bottom of the window, where reading starts. With
                    // a root height of 400 and a component height of 100 the offset is 300, so a
                    // child at y = 20 with height 30 gets the lower edge 400 - 320 - 30 = 50.
                    component.RenderOpenGL({0, std::max(0, rootHeight - component.getHeight())});
                }
                EndOpenGLClip(*context);
                if (imageWidth > 0 && imageHeight > 0)
                {
                    context->readbackPixels.resize(static_cast<std::size_t>(imageWidth) * imageHeight * 4);
                    // Asks for rows without padding, which the index arithmetic of the copy loop
                    // relies on.
                    glPixelStorei(GL_PACK_ALIGNMENT, 1);
                    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                    glReadPixels(0, 0, imageWidth, imageHeight, GL_BGRA, GL_UNSIGNED_BYTE,
                                 context->readbackPixels.data());
                }
                rendered = true;
            });
        // Needed after a throw, which skips EndOpenGLClip and would leave entries for the next
        // pass.
        context->scissorStack.clear();
        context->viewportStack.clear();
    };

    juce::OpenGLContext& gl = *context->glContext;
    // With the context already current the pass runs directly. If neither branch applies, rendered
    // stays false and the OpenGL part is left out.
    if (juce::OpenGLContext::getCurrentContext() == &gl)
        pass();
    else if (gl.isAttached() && juce::MessageManager::existsAndIsCurrentThread())
    {
        // A render thread waiting for the tree lock would wait for this
        // thread, which waits for it: make it give up this frame first.
        context->treeLock.abort();
        // The last argument makes the call wait until the pass is done, which keeps the locals it
        // captured by reference alive.
        gl.executeOnGLThread([&pass](juce::OpenGLContext&) { pass(); }, true);
    }
    if (!rendered || imageWidth <= 0 || imageHeight <= 0)
        return;

    // Rows as read: the bottom of the OpenGL window first. The flip below
    // turns them the right way up.
    {
        // The enclosing block ends the BitmapData, and with it the write access, before the image
        // is used below.
        juce::Image::BitmapData pixels(context->readbackImage, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < imageHeight; ++y)
            for (int x = 0; x < imageWidth; ++x)
            {
                // Four bytes per pixel: x = 2, y = 1 in an image 10 wide starts at byte (10 + 2) *
                // 4 = 48. The bytes come as blue, green, red, alpha, while Colour takes red first.
                const juce::uint8* bgra =
                    context->readbackPixels.data() + (static_cast<std::size_t>(y) * imageWidth + x) * 4;
                pixels.setPixelColour(x, y, juce::Colour(bgra[2], bgra[1], bgra[0], bgra[3]));
            }
    }
    const juce::Rectangle<int> k = g.getClipBounds();
    const juce::Image part = context->readbackImage.getClippedImage(
        {k.getX(), std::max(0, k.getY()), k.getWidth(), k.getHeight()});
    // The flip sends y to height - y, so the first row read, the bottom of the window, ends up as
    // the last row of the picture.
    if (part.isValid() && !g.isClipEmpty())
        g.drawImageTransformed(part, juce::AffineTransform::verticalFlip(static_cast<float>(k.getHeight())));
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
