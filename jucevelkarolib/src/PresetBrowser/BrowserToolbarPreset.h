#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/DeclarativeUI/FunctionType.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
struct SShared;
} // namespace DeclarativeUI

// The preset toolbar of the browser (element "browser_toolbar_preset"):
// it hears the outcome of every preset load the browser controller makes,
// and its signal "TutoClicked" tells the GUI that its tutorial button was
// clicked. GUI message thread only.
class BrowserToolbarPreset : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kElement = "browser_toolbar_preset";

    BrowserToolbarPreset(const std::string& name, IPresetManager& manager);
    ~BrowserToolbarPreset() override;

    // The factory of the element; the GUI must give it the preset manager.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // The outcome of a preset load: 0 loaded, otherwise the preset loader's
    // code, which is kept until the next load and logged.
    void OnPresetLoadResult(int code);
    int GetLastLoadResult() const { return mLastLoadResult; }

    // Emits "TutoClicked".
    void OnTutorialClicked() { mTutoClicked(); }

    IPresetManager& GetPresetManager() const { return mManager; }

private:
    IPresetManager& mManager;
    int mLastLoadResult = 0;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mTutoClicked;
};

void RegisterBrowserToolbarPresetFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
