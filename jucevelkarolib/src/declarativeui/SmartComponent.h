#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "jucevelkarolib/src/graphics/VDrawable.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// The build context; the GUI builder defines it.
struct SShared;
class ISmartComponentListener;
class IRegisterSignalSlotListener;
struct RenderContext;

// Base of every widget of the declarative GUI: a toolkit component that is
// also its own drawable (VDrawable), a slot registry and a signal registry,
// named after its XML element. It owns the children built for it and lays
// them out relative to its size, keeps a set of observers that may veto
// visibility changes, and creates its built-in signals and slots only when
// they are first asked for by name.
//
// Some drawable operations are the component's here: SetSize and SetSkin
// through the drawable act on the component (which then resizes or re-skins
// its drawable), Paint is the component's default painting, and SetText and
// SetTextColour also keep the component's own state in step.
//
// Toolkit callbacks (mouse, paint, layout, enablement) never let an
// exception reach the toolkit's event dispatch: they log it and return.
// GUI message thread only.
class SmartComponent : public juce::Component, public VDrawable, public Slots, public Signals
{
public:
    using Node = rapidxml::xml_node<char>;
    using ImageList = std::vector<std::pair<std::string, std::string>>;

    // How the parent lays this component out.
    enum ResizeMode : int
    {
        kResizeFixed = 0,
        kResizeRelative = 1,
        kResizeScale = 2,
        kResizeDesktopScale = 3,
    };

    static constexpr int kPositionUnset = 2147483647;
    static constexpr std::uint32_t kDefaultDisableColour = 0xD4555555u;

    struct XmlBounds
    {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    // Fractions of the component's width and height; none while w or h is
    // not positive.
    struct ExcludedRegion
    {
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
        float h = 0.0f;
    };

    // One owned child. rel* are quotients by the parent's width (x, w) or
    // height (y, h); x..h are the bounds divided by the parent's scale.
    struct AttachedComponentEntry
    {
        std::string name;
        std::unique_ptr<SmartComponent> component;
        double relX = 0.0;
        double relY = 0.0;
        double relW = 0.0;
        double relH = 0.0;
        double x = 0.0;
        double y = 0.0;
        double w = 0.0;
        double h = 0.0;
    };

    explicit SmartComponent(const std::string& name);
    ~SmartComponent() override;

    SmartComponent(const SmartComponent&) = delete;
    SmartComponent& operator=(const SmartComponent&) = delete;

    // The factory shape of every widget: construct, then read the element's
    // own attributes. The common attributes are read by the builder.
    static std::unique_ptr<SmartComponent> Create(const Node* node, const std::string& name, SShared& shared);
    // Element-specific attributes; the base reads none.
    virtual void SetSpecificAttributes(const Node* node, SShared& shared);

    // ---- Toolkit overrides.
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    // Asks every listener first; one refusal keeps the toolkit visibility
    // (the request is remembered for ApplyRequestedVisibility).
    void setVisible(bool shouldBeVisible) override;
    void enablementChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void moved() override;

    // ---- The component's own operations, for widgets to extend.
    virtual void RenderOpenGL(juce::Point<int> offset);
    virtual void UpdateAfterChildrenLoading();
    virtual void InitAfterAllGUILoaded(juce::Component* rootView);
    virtual void InitAsynchronouslyAtTheEnd();
    void Paint(juce::Graphics& g) override;
    virtual void PaintDisabledOverlay(juce::Graphics& g);
    virtual void PaintDebugFrame(juce::Graphics& g);
    virtual void DrawOpenGL();
    virtual void OpenGLContextCreated();
    virtual void OpenGLContextClosing();
    virtual bool IsOpenGLRendered() const;
    virtual void InheritRenderContext();
    virtual void DeclareOpenGLUse();
    virtual void ResizeDrawables();
    virtual void UpdateChildBounds();
    virtual void UpdateDisplayScale();
    void SetSkin(const std::string& skin) override;
    virtual void UpdateSkin();
    void SetSize(int width, int height) override; // keeps x and y
    virtual void SetHeight(int height);
    virtual void SetWidth(int width);
    virtual int GetHeightBelowOnDisplay() const;
    virtual float GetScale() const;
    virtual juce::Rectangle<int> GetScaledBounds() const;
    virtual void UpdateOnColorChanged();
    virtual void Show(const std::string& reason);
    virtual void Hide(const std::string& reason);
    virtual void OpenOrClose(int value);
    virtual void CloseOrOpen(int value);
    virtual const juce::Colour& GetHoverColour() const;
    virtual void SetURL(const std::string& url);
    void SetText(std::string_view text) override;
    void SetTextColour(const juce::Colour& colour) override;
    virtual bool GetShouldSaveBounds() const;
    virtual void SetShouldSaveBounds(bool on);
    virtual void NotifyVisibilityChanged(bool showing);
    virtual void SetAlpha(bool withChildren, float alpha);
    virtual bool IsHovered() const;
    virtual bool NeedsOpenGLPass() const;
    virtual void SizeFromImage(const std::string& imageName);
    const AttributesMap& GetAttributesMap() const override;
    // The table of the class itself, for derived tables to start from.
    static const AttributesMap& GetSmartComponentAttributesMap();

    // ---- Child list.
    void AttachComponent(std::unique_ptr<SmartComponent> child);
    std::unique_ptr<SmartComponent> DetachComponent(const std::string& name);
    void ReleaseAttachedComponent(SmartComponent* child);
    void RemoveAttachedComponent(SmartComponent* child);
    void RemoveAllAttachedComponents();
    SmartComponent* GetAttachedComponent(unsigned index) const;
    std::size_t GetAttachedComponentCount() const noexcept { return mChildren.size(); }
    const AttachedComponentEntry* GetAttachedEntry(const SmartComponent* child) const;
    // Callers start with depth 0.
    SmartComponent* FindChild(const std::string& name, bool recursive, int depth) const;
    SmartComponent* GetParentSmartComponent() const;
    const std::string& GetLastAttachedName() const noexcept { return mLastAttachedName; }
    void StoreBoundsInParent();
    void SetAttachedComponentBounds(SmartComponent* child, const juce::Rectangle<float>& bounds);
    void SetAttachedComponentBounds(SmartComponent* child, int x, int y, int w, int h);
    std::string GetDescription(int x, int y) const;

    // ---- Listeners, never owned. Adding twice keeps one entry.
    void AddListener(ISmartComponentListener* listener);
    void RemoveListener(ISmartComponentListener* listener);
    const std::set<ISmartComponentListener*>& GetListeners() const noexcept { return mListeners; }

    // The extension asked for signal and slot names that are not built in.
    void SetSignalSlotExtension(IRegisterSignalSlotListener* extension) noexcept { mExtension = extension; }
    IRegisterSignalSlotListener* GetSignalSlotExtension() const noexcept { return mExtension; }

    // ---- OpenGL path. Clips, the frame entry and the snapshot pass issue
    // OpenGL calls only on a thread where an OpenGL context is current; the
    // stack and tree bookkeeping runs either way.

    // Scales r by the context's glScale outward (r is changed), pushes it as
    // viewport and its intersection with the enclosing clip as scissor.
    static void BeginOpenGLClip(RenderContext& context, juce::Rectangle<int>& r);
    // Closes the latest BeginOpenGLClip; an unpaired call does nothing.
    static void EndOpenGLClip(RenderContext& context);
    // For the root view's renderer, on the render thread: borrows the tree
    // under the context's treeLock and walks it. False when the lock was not
    // had (the frame is skipped) or the walk failed; never throws.
    static bool RenderOpenGLFrame(SmartComponent& root) noexcept;
    // Message thread, or the render thread inside a frame. The component at
    // the display's scale, OpenGL parts included; a null image when the
    // snapshot failed. The overloads taking a scale render at that one
    // instead (a caller that already chose the display's scale).
    static juce::Image CreateSnapshotImage(SmartComponent& component);
    static juce::Image CreateSnapshotImage(SmartComponent& component, float scale);
    // area of the component into the part of target that area covers at the
    // scale; that part is cleared first.
    static void CreateSnapshot(SmartComponent& component, juce::Image& target,
                               const juce::Rectangle<int>& area);
    static void CreateSnapshot(SmartComponent& component, juce::Image& target,
                               const juce::Rectangle<int>& area, float scale);
    // The scale of the display that holds the component's top-left screen
    // point, else of the nearest display; 1 without displays.
    static float GetDisplayScale(const juce::Component& component);
    // Draws the OpenGL-rendered parts of the component over area of g. From
    // the message thread the OpenGL pass runs as a job on the render thread
    // while this thread waits, which is what makes the tree safe to read.
    // Inside a frame or another such pass of the same context it draws
    // nothing: the frame draws those parts itself, and a pass of its own
    // would clear the window under it (or, for a component whose drawing
    // takes the snapshot, start again without end).
    static void RenderOpenGLIntoSnapshot(SmartComponent& component, juce::Graphics& g,
                                         const juce::Rectangle<int>& area);
    // The toolkit's picture of an area of the component and its children,
    // whole: nothing is left open for the OpenGL-drawn widgets, as the
    // window's own painting is.
    static juce::Image PaintSnapshot(SmartComponent& component, const juce::Rectangle<int>& area,
                                     float scale);

    // ---- Render context (owned by the root view).
    RenderContext* GetRenderContext() const noexcept { return mRenderContext; }
    void SetRenderContext(RenderContext* context) noexcept { mRenderContext = context; }

    // ---- Geometry and appearance.
    const XmlBounds& GetXmlBounds() const noexcept { return mXmlBounds; }
    void SetXmlBounds(const XmlBounds& bounds) noexcept { mXmlBounds = bounds; }
    std::pair<int, int> GetPopupPosition() const noexcept { return {mPopupX, mPopupY}; }
    void SetPopupPosition(int x, int y) noexcept;
    int GetResizeMode() const noexcept { return mResizeMode; }
    void SetResizeMode(int mode) noexcept { mResizeMode = mode; }
    bool GetFitHeightToText() const noexcept { return mFitHeightToText; }
    void SetFitHeightToText(bool on);
    bool GetFitWidthToText() const noexcept { return mFitWidthToText; }
    void SetFitWidthToText(bool on);
    bool GetBgImageCorners() const noexcept { return mBgImageCorners; }
    void SetBgImageCorners(bool on) noexcept { mBgImageCorners = on; }
    void SetOpenGLRendered(bool on) noexcept { mOpenGLRendered = on; }
    void SetDropShadow(bool on);
    bool HasDropShadow() const noexcept { return mDropShadow != nullptr; }
    // The toolkit visibility as last requested, bypassing listeners and
    // notifications.
    void ApplyRequestedVisibility();
    bool GetRequestedVisibility() const noexcept { return mRequestedVisibility; }
    void SetHoverColour(const juce::Colour& colour);
    const juce::Colour& GetDisableColour() const noexcept { return mDisableColour; }
    void SetDisableColour(const juce::Colour& colour) noexcept { mDisableColour = colour; }
    const juce::Colour& GetBgDisableColour() const noexcept { return mBgDisableColour; }
    void SetBgDisableColour(const juce::Colour& colour) noexcept { mBgDisableColour = colour; }
    const juce::Colour& GetForegroundColour() const noexcept { return mForegroundColour; }
    void SetForegroundColour(const juce::Colour& colour) noexcept { mForegroundColour = colour; }
    const juce::Colour& GetDisabledTextColour() const noexcept { return mDisabledTextColour; }
    // Only the disabled colour; the enabled one is not filled in.
    void SetDisabledTextColour(const juce::Colour& colour);
    const juce::Colour& GetEnabledTextColour() const noexcept { return mTextColourEnabled; }
    const juce::Colour& GetOpenGLOverlayColour() const noexcept { return mOpenGLOverlayColour; }
    void SetOpenGLOverlayColour(const juce::Colour& colour) noexcept { mOpenGLOverlayColour = colour; }
    bool GetBgGradient() const noexcept { return mBgGradient; }
    void SetBgGradient(bool on) noexcept { mBgGradient = on; }
    bool GetFgGradient() const noexcept { return mFgGradient; }
    void SetFgGradient(bool on) noexcept { mFgGradient = on; }
    const std::string& GetURL() const noexcept { return mURL; }
    float GetRotation() const noexcept { return mRotation; }
    void SetRotation(float degrees) noexcept { mRotation = degrees; }
    bool GetCheckBounds() const noexcept { return mCheckBounds; }
    void SetCheckBounds(bool on) noexcept { mCheckBounds = on; }
    bool GetForcedHover() const noexcept { return mForcedHover; }
    void SetForcedHover(bool on) noexcept { mForcedHover = on; }
    bool GetAlphaHitTest() const noexcept { return !mAlphaHitTestOff; }
    void SetAlphaHitTest(bool on) noexcept { mAlphaHitTestOff = !on; }
    float GetAlphaHitTestThreshold() const noexcept { return mAlphaHitTestThreshold; }
    void SetAlphaHitTestThreshold(float threshold) noexcept { mAlphaHitTestThreshold = threshold; }
    bool GetEllipsize() const noexcept { return mEllipsize; }
    void SetEllipsize(bool on) noexcept { mEllipsize = on; }
    const ExcludedRegion& GetExcludedRegion() const noexcept { return mExcludedRegion; }
    void SetExcludedRegion(const ExcludedRegion& region) noexcept { mExcludedRegion = region; }
    int GetTooltipOffsetXLeft() const noexcept { return mTooltipOffsetXLeft; }
    int GetTooltipOffsetX() const noexcept { return mTooltipOffsetX; }
    int GetTooltipOffsetY() const noexcept { return mTooltipOffsetY; }
    void SetTooltipOffsets(int xLeft, int x, int y) noexcept;
    const std::string& GetTooltip() const noexcept { return mTooltip; }
    void SetTooltip(std::string tooltip) { mTooltip = std::move(tooltip); }
    bool GetClickedOnPress() const noexcept { return mClickedOnPress; }
    void SetClickedOnPress(bool on) noexcept { mClickedOnPress = on; }
    bool IsDebugFrameVisible() const noexcept { return mDebugFrameVisible; }
    // Repaints even when the value does not change.
    void SetDebugFrameVisible(bool visible);
    // True when this component or an ancestor is disabled.
    bool IsDisabledInTree() const;

    // ---- Named images; the image manager owns the pixels.
    const ImageList& GetImages() const noexcept { return mImages; }
    bool AddImage(const std::string& name, const std::string& path, bool search);
    void SetImage(const std::string& name, std::string path);
    // Like SetImage, reusing the held path's storage: an animation swapping
    // frames at every tick allocates nothing once each name exists.
    void AssignImage(const std::string& name, const std::string& path);
    bool SetImageStrip(const std::string& name, const std::string& path);
    void RemoveImage(const std::string& name);
    bool HasImage(const std::string& name) const;
    VelkaroImageManager::ImageHandle GetImage(const std::string& name) const;
    bool GetImageInfo(const std::string& name, int& width, int& height) const;
    bool GetStripFrameInfo(const std::string& name, int frame, int& width, int& height) const;
    VelkaroImageManager::ImageHandle GetImageFromStrip(const std::string& name, int frame) const;
    std::string GetBackgroundImagePath() const;

    // ---- Extra drawables (plain, image and line) painted after the
    // component's own one, in the order they were added.
    const std::vector<std::unique_ptr<IDrawable>>& GetDrawableImages() const noexcept
    {
        return mDrawableImages;
    }
    void AddDrawableImage(std::unique_ptr<IDrawable> drawable);
    IDrawable* FindDrawableImage(const std::string& name) const;

    // ---- Text fitting: the height (multi-line text) or the width follows
    // the drawable's text now.
    void FitHeightToText();
    void FitWidthToText();

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // Emits the built-in "TextChanged" signal with a text of the widget's
    // choosing (SetText emits it only with the shown text, on a change).
    void EmitTextChanged(const std::string& text);

    // Opens the URL of a press; only web and mail addresses are handed to
    // the system (the toolkit passes the text through a shell).
    virtual void OpenURL(const std::string& url);

private:
    struct BuiltInSignals
    {
        std::unique_ptr<SignalOf<e_void_string>> componentChanged;
        std::unique_ptr<SignalOf<e_void_string>> mouseDown;
        std::unique_ptr<SignalOf<e_void_void>> mouseDownVoid;
        std::unique_ptr<SignalOf<e_void_void>> mouseUpVoid;
        std::unique_ptr<SignalOf<e_void_void>> mouseDoubleClickVoid;
        std::unique_ptr<SignalOf<e_void_int>> mouseHover;
        std::unique_ptr<SignalOf<e_void_void>> isVisible;
        std::unique_ptr<SignalOf<e_void_void>> isNotVisible;
        std::unique_ptr<SignalOf<e_void_int>> visibilityChanged;
        std::unique_ptr<SignalOf<e_void_void>> switchToVisible;
        std::unique_ptr<SignalOf<e_void_void>> switchToNotVisible;
        std::unique_ptr<SignalOf<e_void_int>> heightChanged;
        std::unique_ptr<SignalOf<e_void_int>> widthChanged;
        std::unique_ptr<SignalOf<e_void_int>> componentDraggedY;
        std::unique_ptr<SignalOf<e_void_string>> textChanged;
        std::unique_ptr<SignalOf<e_void_void>> textChangedVoid;
        std::unique_ptr<SignalOf<e_void_string>> newTooltipMessage;

        // Destroys the signals in reverse declaration order; whatever was
        // connected to them is disconnected.
        void Reset() noexcept;
        ~BuiltInSignals();
    };

    template <typename Call> bool NotifyListeners(const char* operation, Call&& call);
    void LogMouseEvent(const char* word, const juce::MouseEvent& event) const;
    void ApplyEnablementToTextColour();
    std::vector<juce::Component::SafePointer<SmartComponent>> ChildSnapshot() const;
    void BeginExcludedRegion(juce::Graphics& g, bool overChildren) const;
    // While the painting goes into the component image of the render
    // context's OpenGL context: the OpenGL-drawn widgets this painting lies
    // beneath stay out of g's clip.
    void LeaveOpenGLAreasOpen(juce::Graphics& g, bool overChildren) const;
    std::vector<AttachedComponentEntry>::iterator FindEntry(const SmartComponent* child);
    void SetEntryBounds(AttachedComponentEntry& entry, const juce::Rectangle<float>& bounds) const;

    bool mDebugFrameVisible = false;
    ExcludedRegion mExcludedRegion;
    XmlBounds mXmlBounds;
    juce::Colour mDisableColour{kDefaultDisableColour};
    juce::Colour mBgDisableColour{kUnsetColourArgb};
    juce::Colour mForegroundColour{kUnsetColourArgb};
    juce::Colour mHoverColour;
    juce::Colour mDisabledTextColour{kUnsetColourArgb};
    juce::Colour mTextColourEnabled{kUnsetColourArgb};
    juce::Colour mOpenGLOverlayColour{kUnsetColourArgb};
    bool mBgGradient = false;
    bool mFgGradient = false;
    std::string mURL;
    float mRotation = 0.0f;
    bool mCheckBounds = true;
    bool mShouldSaveBounds = true;
    bool mOpenGLRendered = false;
    bool mForcedHover = false;
    bool mRequestedVisibility = true;
    bool mAlphaHitTestOff = false;
    float mAlphaHitTestThreshold = 64.0f / 255.0f;
    std::unique_ptr<juce::DropShadowEffect> mDropShadow;
    bool mEllipsize = false;
    bool mBgImageCorners = false;
    bool mFitHeightToText = false;
    bool mFitWidthToText = false;
    int mPopupX = kPositionUnset;
    int mPopupY = kPositionUnset;
    int mTooltipOffsetXLeft = 0;
    int mTooltipOffsetX = 0;
    int mTooltipOffsetY = 0;
    std::string mTooltip;
    ImageList mImages;
    std::vector<std::unique_ptr<IDrawable>> mDrawableImages;
    // This component's recoloured copy of its SVG background, for the file
    // and text colour it was made with.
    std::unique_ptr<juce::Drawable> mRecolouredSvg;
    std::string mRecolouredSvgPath;
    juce::Colour mRecolouredSvgColour;
    bool mClickedOnPress = false;
    std::set<ISmartComponentListener*> mListeners;
    IRegisterSignalSlotListener* mExtension = nullptr;
    std::vector<AttachedComponentEntry> mChildren;
    RenderContext* mRenderContext = nullptr;
    int mResizeMode = kResizeRelative;
    std::string mLastAttachedName;
    // Last: destroyed first, so nothing connected to them fires into a
    // half-destroyed component.
    BuiltInSignals mBuiltInSignals;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
