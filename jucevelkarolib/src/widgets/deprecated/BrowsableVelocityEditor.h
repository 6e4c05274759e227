#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/deprecated/VelocityCurvePopupItem.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;
class DeprecatedVelocityCurveEditor;
class OkCancelDialog;
class VelkaroDialog;

// A velocity curve editor (child "<name> Editor") with a browser of stored
// curves behind its list button (child "<name> List Button"): the menu lists
// the ".vel" files of resources/vel_profiles/Factory and /User, loads the
// chosen one into the editor (and so into its parameters), deletes a user
// curve through the cross of its row and offers "Save As", which writes the
// editor's points as a user curve. A curve file is a "rootnode" document of
// "velocity-curve-point" elements with "x" (0 left, 1 right) and "y"
// (0 bottom, 1 top). The menu and the naming dialog are asynchronous. GUI
// message thread only.
class BrowsableVelocityEditor : public DeclarativeUI::SmartComponent,
                                public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/deprecated/BrowsableVelocityEditor";
    static constexpr const char* kExtension = "vel";

    struct Curve
    {
        std::string name;
        bool user = false;
    };

    explicit BrowsableVelocityEditor(const std::string& name);
    ~BrowsableVelocityEditor() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // The folder of the installed "Factory" curves, ending with "/".
    static std::string GetCurveFolder();
    // The user's own curves, ending with "/": below the per-user root, never
    // in the installation.
    static std::string GetUserCurveFolder();
    void ScanCurves();
    // The menu of one opening, kept until OnMenuResult.
    VelocityCurveMenuContext& BuildMenu();
    void ShowMenu();
    void OnMenuResult(int result);
    void LoadProfile(std::size_t index);
    // The naming dialog's OK: true when the file was written.
    bool SaveVelocityCurveFile(VelkaroDialog& dialog);
    void OpenNamingDialog();

    const std::vector<Curve>& GetCurves() const noexcept { return mCurves; }
    const std::string& GetCurrentName() const noexcept { return mCurrentName; }
    int GetCurrentIndex() const noexcept { return mCurrentIndex; }
    DeprecatedVelocityCurveEditor* GetEditor() const noexcept { return mEditor; }
    OkCancelDialog* GetNamingDialog() const noexcept { return mNamingDialog.get(); }

private:
    void ReadColours(const Node& node, DeclarativeUI::SShared& shared);
    void LogError(const char* category, int line, const char* operation, const std::string& message);

    DeprecatedVelocityCurveEditor* mEditor = nullptr;
    Button* mListButton = nullptr;
    std::vector<Curve> mCurves;
    std::string mCurrentName;
    int mCurrentIndex = -1;
    float mItemHeightRatio = 1.0f;
    juce::Colour mCurrentTextColour{0u};
    juce::Colour mHoverColour{0u};
    std::unique_ptr<VelocityCurveMenuContext> mMenu;
    std::unique_ptr<OkCancelDialog> mNamingDialog;
    // The name the user was warned about; a second OK with it replaces the
    // file.
    std::string mConfirmedReplace;
};

} // namespace Velkaro::JuceVelkaroLib
