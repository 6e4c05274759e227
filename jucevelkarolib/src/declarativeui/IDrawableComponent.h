#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// A drawable child widget's switch: while it is cleared the widget should
// leave the pointer to its parent (a range selector clears it on the
// keyboard under it while a handle is dragged). Set after construction.
class IDrawableComponent
{
public:
    virtual ~IDrawableComponent() = default;

    bool IsDrawable() const noexcept { return mDrawable; }
    void SetDrawable(bool drawable) noexcept { mDrawable = drawable; }

private:
    bool mDrawable = true;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
