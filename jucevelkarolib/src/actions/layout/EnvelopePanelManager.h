#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
class SmartComponent;
} // namespace DeclarativeUI

// The panel switchers of the envelope editors: each watches a few parameters
// and shows exactly one of a small fixed set of components, hiding the
// others. The panels are components of the GUI tree, found by name when the
// action is built and never owned. Nothing of theirs throws once built: a
// switcher with too few panels, or a selector past its envelopes, leaves
// the panels as they are. GUI message thread only.

// "envelopepanelmanager": a selector parameter chooses the envelope on
// display (index - 1), and that envelope's mode parameter (three values)
// chooses which of three panels is visible.
class EnvelopePanelManager : public DeclarativeUI::IViewControlled,
                             public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/EnvelopePanelManager";
    static constexpr std::size_t kMaxPanels = 3;

    EnvelopePanelManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<std::uint32_t>& paramIds, int envelopeCount);

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void AddPanel(DeclarativeUI::SmartComponent* panel) { mPanels.push_back(panel); }
    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void InitAfterAllGUILoaded(juce::Component*) override;

    int GetCurrentEnvelope() const noexcept { return mCurrentEnvelope; }
    int GetCurrentPanel() const noexcept { return mCurrentPanel; }

private:
    void Apply(std::uint32_t paramId);

    int mEnvelopeCount = 0;
    int mCurrentEnvelope = 0;
    int mCurrentPanel = 0;
    std::vector<DeclarativeUI::SmartComponent*> mPanels;
};

// "msegpanelmanager": the same selection of the envelope, whose parameter is
// read as on (above 0) or off and chooses between two panels; up to two
// "presets" components follow the panel of their rank.
class MsegPanelManager : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/EnvelopePanelManager";
    static constexpr std::size_t kMaxPanels = 2;

    MsegPanelManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<std::uint32_t>& paramIds, int envelopeCount);

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void AddPanel(DeclarativeUI::SmartComponent* panel) { mPanels.push_back(panel); }
    void AddPreset(DeclarativeUI::SmartComponent* preset) { mPresets.push_back(preset); }
    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void InitAfterAllGUILoaded(juce::Component*) override;

    int GetCurrentEnvelope() const noexcept { return mCurrentEnvelope; }
    bool IsSecondShown() const noexcept { return mShowSecond; }

private:
    void Apply(std::uint32_t paramId);

    int mEnvelopeCount = 0;
    int mCurrentEnvelope = 0;
    bool mShowSecond = false;
    std::vector<DeclarativeUI::SmartComponent*> mPanels;
    std::vector<DeclarativeUI::SmartComponent*> mPresets;
};

// "env_tabbed_group": one discrete parameter chooses one of three pages;
// with the sync switch bound, its third value shows page 2 (sync off) or
// page 3 (sync on).
class EnvelopeTabbedGroup : public DeclarativeUI::IViewControlled,
                            public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/EnvelopePanelManager";
    static constexpr std::size_t kMaxPages = 4;

    EnvelopeTabbedGroup(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<std::uint32_t>& paramIds, bool synced);

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void AddPage(DeclarativeUI::SmartComponent* page) { mPages.push_back(page); }
    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void InitAfterAllGUILoaded(juce::Component*) override;

    int GetCurrentPage() const noexcept { return mCurrentPage; }
    bool IsSyncOn() const noexcept { return mSyncOn; }

private:
    void Apply(std::uint32_t paramId);
    // Pages that were not declared are skipped.
    void ShowPage(std::size_t index, bool visible);

    bool mSynced = true;
    bool mSyncOn = false;
    int mCurrentPage = 0;
    std::vector<DeclarativeUI::SmartComponent*> mPages;
};

void RegisterEnvelopePanelActionFactories(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
