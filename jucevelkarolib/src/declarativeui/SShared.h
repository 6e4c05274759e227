#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/BuilderObject.h"
#include "jucevelkarolib/src/declarativeui/PredefinedStyleTable.h"

namespace Velkaro::JuceVelkaroLib
{
class IMidiAssignmentManager;
class IPresetManager;
class ISamplesManager;
class MessageManager;
class ParamTooltipManager;
class TextTooltipManager;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class SmartComponent;
class ISmartComponentListener;
class IParameterControllerGenerator;

// One size at which the editor can be shown.
struct SResolution
{
    // A decimal number followed by exactly one character ("75%", "150%").
    std::string name;
    // The image-set name for this size, in the same form; the name by default.
    std::string path;
    // Pixels of the root view at this size.
    int width = 0;
    int height = 0;
};

// The build context: everything the GUI XML has defined so far, shared by the
// builder and every widget and action factory Create(node, name, SShared&).
// Owned by the builder and living exactly as long as it. GUI thread only, no
// lock. Maps and the set are ordered byte-wise by key.
struct SShared
{
    static constexpr std::uint32_t kNoParameterId = 0xFFFFFFFFu;

    // (component name, parameter text, internal flag in and out) -> id, -1
    // when the text names no parameter.
    using ParamIdResolver = std::function<std::int32_t(const std::string&, const std::string&, bool&)>;

    // Numeric constants: numbers in expressions; also the layout constants
    // PW, PH, PXB, PXE, PYB, PYE and FILL that component layout fills in.
    std::map<std::string, double> mNumericConstants;
    std::vector<SResolution> mResolutions;
    // The name given to the last SetResolution, found or not.
    std::string mCurrentResolution;
    // Scale factor of the current resolution against the largest.
    float mScale = 1.0f;
    // Processor slot of the builder; 0 is the main editor.
    std::int32_t mSlotIndex = 0;
    std::string mResourcesFolder;
    // Text constants: substituted into text attributes by bare name.
    std::map<std::string, std::string> mTextConstants;
    std::map<std::string, juce::Colour> mColourConstants;
    std::string mSkin;
    // Value text of the size parameter when "__SIZE__" was read.
    std::string mSizeText;
    std::uint32_t mSizeParamId = kNoParameterId;
    bool mDebugToolbar = false;
    // Not owned.
    SmartComponent* mRootView = nullptr;
    // Owned by the builder.
    MessageManager* mMessageManager = nullptr;
    ParamTooltipManager* mParamTooltipManager = nullptr;
    TextTooltipManager* mTextTooltipManager = nullptr;
    // Given by the plug-in before the build; not owned.
    ISamplesManager* mSamplesManager = nullptr;
    IPresetManager* mPresetManager = nullptr;
    // The plug-in object's MIDI-learn interface, handed to the learn records
    // of parameter-bound widgets; may stay null (no assignments shown).
    IMidiAssignmentManager* mMidiAssignmentManager = nullptr;
    // The GUI's missing-sample popup, its tutorial zone selection (each the
    // last one built) and its window resizers, as the build made them; owned
    // by the component tree, so they read null once gone.
    juce::Component::SafePointer<SmartComponent> mSampleMissingPopup;
    juce::Component::SafePointer<SmartComponent> mTutoZoneSelection;
    std::vector<juce::Component::SafePointer<SmartComponent>> mWindowResizers;
    // Owns its style nodes, so it may be consulted at any time.
    PredefinedStyleTable mStyles;
    // Every named component; owned by their parents in the component tree.
    std::map<std::string, SmartComponent*> mComponents;
    // The objects of the top-level elements (ComponentFactoryRegistry::
    // AddTopLevel), in document order; destroyed first by the builder's
    // destructor.
    std::vector<std::unique_ptr<BuilderObject>> mBuilderObjects;
    // Every named action; destroyed by the builder's destructor.
    std::map<std::string, ISmartComponentListener*> mActions;
    IParameterControllerGenerator* mGenerator = nullptr;
    bool mRecordUsedComponents = false;
    std::set<std::string> mUsedComponents;
    ParamIdResolver mGetParamId;
    // A parameter text the resolver does not know is an error instead of
    // being read as a decimal id.
    bool mStrictParamIds = false;
    // The GUI is an instrument slot's view hosted inside a larger view.
    bool mHosted = false;
    bool mHostNksCallbacks = false;
    bool mStandalone = false;
    std::int32_t mHostKind = 0;
    // Component layout checks children against their parent's bounds.
    bool mCheckBounds = true;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
