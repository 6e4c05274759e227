#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/MouseEnterGroup.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/samplebrowser/SampleBrowserItemStyle.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;

// One row of a sample browser list, named after its entry (a bank folder
// name or a sample file's full path): the entry's name as ellipsized text, a
// remove glyph on its right end that shows only while the pointer is over
// the row, and a logo glyph on its left end for protected factory entries.
// The row removes nothing itself: its container asks and acts.
// GUI message thread only.
class SampleBrowserItem : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::MouseEnterGroup
{
public:
    // Receives the request of a row's remove glyph.
    class Container
    {
    public:
        virtual ~Container() = default;
        virtual void onItemRemoved(SampleBrowserItem* item) = 0;
    };

    static constexpr const char* kIconFont = "Velkaro.ttf";
    static constexpr const char* kRemoveGlyph = "\xEE\xA8\x8A";
    static constexpr const char* kLogoGlyph = "\xEE\xA4\x80";

    // removable: the entry may be removed although it is protected (editing
    // factory content is allowed); the list asks the special modes once.
    SampleBrowserItem(const std::string& entry, bool isProtected, bool showLogo,
                      const SampleBrowserItemStyle& style, bool isDefault, bool editingFactory);
    ~SampleBrowserItem() override;

    void ApplyStyle(const SampleBrowserItemStyle& style);
    void SetColours(juce::Colour text, juce::Colour border);

    bool IsProtected() const noexcept { return mIsProtected; }
    bool IsDefault() const noexcept { return mIsDefault; }
    void SetContainer(Container* container) noexcept { mContainer = container; }
    Button* GetRemoveButton() const noexcept { return mRemoveButton.get(); }
    DeclarativeUI::SmartComponent* GetLogo() const noexcept { return mLogo.get(); }

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void UpdateChildBounds() override;

protected:
    void OnMouseEnterGroup(const juce::MouseEvent& event) override;
    void OnMouseExitGroup(const juce::MouseEvent& event) override;

private:
    void LayoutText();

    bool mIsProtected;
    bool mIsDefault;
    std::unique_ptr<Button> mRemoveButton;
    std::unique_ptr<DeclarativeUI::SmartComponent> mLogo;
    Container* mContainer = nullptr;
    std::int32_t mTextMargin = 0;
};

} // namespace Velkaro::JuceVelkaroLib
