/*
 * Creates the browser's preset toolbar for the declarative GUI. Registration hands Create() to the
 * factory registry; Create() checks the shared state and passes the preset manager on by
 * reference, and the toolbar then keeps just the latest load code and one signal.
 */
#include "jucevelkarolib/src/PresetBrowser/BrowserToolbarPreset.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

BrowserToolbarPreset::BrowserToolbarPreset(const std::string& name, IPresetManager& manager)
    : SmartComponent(name), mManager(manager)
{
    // Binds the name to the member that OnTutorialClicked() fires, so the two must stay the same
    // object.
    RegisterSignal("TutoClicked", DeclarativeUI::e_void_void, &mTutoClicked);
}

BrowserToolbarPreset::~BrowserToolbarPreset() = default;

std::unique_ptr<DeclarativeUI::SmartComponent>
BrowserToolbarPreset::Create(const Node*, const std::string& name, DeclarativeUI::SShared& shared)
{
    // The constructor takes a reference, so a null manager has to be refused before it is
    // dereferenced.
    if (shared.mPresetManager == nullptr)
        ThrowCException("A browser_toolbar_preset needs the plug-in's preset manager: " + name);
    return std::make_unique<BrowserToolbarPreset>(name, *shared.mPresetManager);
}

void BrowserToolbarPreset::OnPresetLoadResult(int code)
{
    // Stored before the test, so that a success (0) also replaces an earlier failure code.
    mLastLoadResult = code;
    if (code != 0)
        LogWarning("preset",
                   "BrowserToolbarPreset: the preset load failed with code " + std::to_string(code));
}

void RegisterBrowserToolbarPresetFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // In a part's editor the toolbar stands without the children of the
    // main one.
    registry.Add(BrowserToolbarPreset::kElement, &BrowserToolbarPreset::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalkedOutsideMainEditor);
}

} // namespace Velkaro::JuceVelkaroLib
