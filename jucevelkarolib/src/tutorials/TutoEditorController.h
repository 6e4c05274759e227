#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/tutorials/TutoCompObserver.h"
#include "jucevelkarolib/src/tutorials/TutoEditorStep.h"
#include "jucevelkarolib/src/tutorials/TutoZoneSelection.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
class SpellChecker;
class TutorialAction;

// The model of the tutorial editor: the tutorial file being edited, kept as
// its parsed document so that whatever the editor does not understand is
// written back unchanged, the steps mirrored from it, the selection with
// which the author picks components of the running GUI, and the observers
// that redraw after every change. A load replaces the model only once the
// whole file has been read; a failed load or save leaves the previous model
// and file as they were. GUI message thread only.
class TutoEditorController : public DeclarativeUI::ISmartComponentListener,
                             public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kListenerName = "Tuto Editor Listener";
    static constexpr const char* kComponentName = "Tuto Editor";
    static constexpr std::size_t kSignalRowCount = 6;

    enum Mode : int
    {
        kModeNone = 0,
        kModeComponents = 1,
        kModeZones = 2,
        kModeSignal = 3,
    };

    struct SignalTarget
    {
        std::string name;
        int slot = TutoEditorStep::kSwitchOn;
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> component;
    };

    using StepList = std::list<TutoEditorStep>;

    // componentRegistry: the GUI builder's components by name.
    TutoEditorController(IPresetManager* presetManager, TutorialAction* tutoAction,
                         TutoZoneSelection* zoneSelection,
                         const std::map<std::string, DeclarativeUI::SmartComponent*>* componentRegistry);
    ~TutoEditorController() override;

    // False when nothing exists at the path (the model stays). A file that
    // cannot be read as a tutorial throws a message naming the file and the
    // fault; the previous model is kept whole.
    bool LoadTuto(const std::string& path);
    // Writes every step back into the document and the document into the
    // file, replacing it atomically. False, with the file untouched, when the
    // file no longer exists or cannot be written. A step holding a style or
    // slot number without a name throws before anything is written.
    bool SaveTuto();
    // Where a save of the file goes: the user's copy for a tutorial of the
    // engine's (bundle) folder, the file itself otherwise.
    std::string SavePathFor(const std::string& path) const;

    // Forgets the tutorial: no steps, no selection, no path, an empty
    // document; the observers are told. The file is not touched.
    void UnloadTuto();

    void AddStep();
    void MoveStepUp();
    void MoveStepDown();
    void SelectStep(int id);
    void RemoveStep(int id);
    void RebuildSelectionFromStep();
    void ApplySelectionMode();
    DeclarativeUI::SmartComponent* GetSignalComponent(int row) const;
    void SetSignalSlot(const std::string& name, int slot);
    void AddObserver(TutoCompObserver* observer);
    // A panel going before the controller stops being told.
    void RemoveObserver(TutoCompObserver* observer);
    // Tells every observer, in registration order, that the model changed.
    void Notify();
    // Local time as day-month_hours-minutes-seconds, month in full, in the
    // C locale: the suffix of backup and export folders.
    static std::string GetTimeStamp();

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // ---- State the other editor panels read.
    bool IsTutoLoaded() const noexcept { return mIsTutoLoaded; }
    const std::string& GetTutoFilePath() const noexcept { return mTutoFilePath; }
    // Position of the loaded file in the engine's list; -1 when it is not
    // there (or there is no engine).
    int GetCurrentTutoIndex() const noexcept { return mCurrentTutoIndex; }
    const StepList& GetSteps() const noexcept { return mSteps; }
    TutoEditorStep* GetCurrentStep();
    // The highlighted components still alive, in order.
    std::vector<DeclarativeUI::SmartComponent*> GetHighlighted() const;
    const std::map<int, SignalTarget>& GetSignalRows() const noexcept { return mSignalRows; }
    const std::string& GetTutoPresetsPath() const noexcept { return mTutoPresetsPath; }
    const std::string& GetTutoPresetsFolder() const noexcept { return mTutoPresetsFolder; }
    xml_tools::Node* GetRootNode() const noexcept { return mRootNode; }
    TutoZoneSelection* GetZoneSelection() const noexcept { return mZoneSelection.getComponent(); }
    void SetMode(int mode) noexcept { mMode = mode; }
    int GetMode() const noexcept { return mMode; }
    void SetPendingSignalRow(int row) noexcept { mPendingSignalRow = row; }
    int GetPendingSignalRow() const noexcept { return mPendingSignalRow; }
    IPresetManager* GetPresetManager() const noexcept { return mPresetManager; }
    TutorialAction* GetTutoAction() const noexcept { return mTutoAction; }
    const std::map<std::string, DeclarativeUI::SmartComponent*>* GetComponentRegistry() const noexcept
    {
        return mComponentRegistry;
    }
    xml_tools::Document* GetDocument() const noexcept { return mDocument.get(); }
    // Null when the dictionaries are missing.
    const SpellChecker* GetSpellChecker() const noexcept { return mSpellChecker.get(); }
    // Replaces the checker (the dictionaries of the resources by default).
    void SetSpellChecker(std::unique_ptr<SpellChecker> checker);
    std::vector<std::string>& GetSpellWarnings() noexcept { return mSpellWarnings; }
    // The 1-based position of the current step, one past the last without one.
    int GetCurrentStepNumber() const;

private:
    float OverlayScale() const;
    void ShowZonesOf(const TutoEditorStep* step);
    void StoreOverlayZonesInto(TutoEditorStep* step);
    DeclarativeUI::SmartComponent* FindRegistered(const std::string& name) const;
    void SetFrames(bool highlighted, bool signalRows, int onlyRow);

    IPresetManager* mPresetManager = nullptr;
    std::unique_ptr<xml_tools::Document> mDocument;
    // The text the document's names and values point into; held apart so
    // that its buffer never moves.
    std::unique_ptr<std::string> mDocumentText;
    xml_tools::Node* mRootNode = nullptr;
    TutorialAction* mTutoAction = nullptr;
    juce::Component::SafePointer<TutoZoneSelection> mZoneSelection;
    StepList mSteps;
    // Safe pointers: a component the GUI destroys is never used again.
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mHighlighted;
    std::map<int, SignalTarget> mSignalRows;
    StepList::iterator mCurrentStep;
    std::string mTutoFilePath;
    int mCurrentTutoIndex = -1;
    std::string mTutoPresetsPath;
    std::string mTutoPresetsFolder;
    bool mIsTutoLoaded = false;
    std::unique_ptr<SpellChecker> mSpellChecker;
    std::vector<std::string> mSpellWarnings;
    std::vector<TutoCompObserver*> mObservers;
    const std::map<std::string, DeclarativeUI::SmartComponent*>* mComponentRegistry = nullptr;
    int mMode = kModeNone;
    int mPendingSignalRow = 0;
};

} // namespace Velkaro::JuceVelkaroLib
