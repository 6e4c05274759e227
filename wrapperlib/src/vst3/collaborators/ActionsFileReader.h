#pragma once

#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/SlotActions.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/collaborators/ActionsIncludeChain.h"
#include "wrapperlib/src/vst3/tables/ControllerSlot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace rapidxml
{
template <class Ch> class xml_node;
} // namespace rapidxml

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}

namespace Velkaro::WrapperLib
{

class ControllerDescriptionFiles;
class IParamActionHost;
class PresetManager;
class SamplesMissingPopupLink;

// The plug-in object's one reader of actions files: it finds a slot's file,
// expands its preprocessing directives, builds every element's action by
// name into the slot's holders and follows includes, refusing a file that
// includes itself. Message thread.
class ActionsFileReader
{
public:
    using Shared = JuceVelkaroLib::DeclarativeUI::SShared;

    // The calls only the plug-in object can make.
    struct Calls
    {
        // Full parameter ids of a slot by name.
        std::function<ParamNameToId(std::uint32_t slot)> nameToId;
        // The folder under which the user's own samples lie.
        std::function<std::string()> userContentFolder;
        // The product's own action elements; null for names it does not know.
        std::function<std::unique_ptr<IParamAction>(std::uint32_t slot, const rapidxml::xml_node<char>& node,
                                                    Shared& shared, const ParamNameToId& nameToId)>
            createParamAction;
        // The object's building of a node's children, which an included file's
        // root goes through.
        std::function<void(std::uint32_t slot, const void* node, Shared& shared)> buildNode;
    };

    // The objects it works on are the plug-in object's: the host the actions
    // are made for, the slots' holders and records, the popup the samples
    // managers join, the preset manager's owner and the description files.
    struct Parts
    {
        IParamActionHost& host;
        std::array<SlotActions, ParameterIds::kSlotCount>& actions;
        const std::array<ControllerSlot, ParameterIds::kSlotCount>& slots;
        SamplesMissingPopupLink& samplesPopup;
        const std::unique_ptr<PresetManager>& presetManager;
        const ControllerDescriptionFiles& files;
    };

    ActionsFileReader(Parts parts, Calls calls) : mParts(parts), mCalls(std::move(calls)) {}

    ActionsFileReader(const ActionsFileReader&) = delete;
    ActionsFileReader& operator=(const ActionsFileReader&) = delete;

    // Builds one slot's actions from its actions file (slot 0: the file found
    // beside the contents; slots 1 and 2: name + "_actions.xml"). A failure is
    // logged with the file's path and passed on; what was built stays.
    void ReadSlotFile(std::uint32_t slot, const std::string& name);
    // Builds the actions of node's children (an XML element) into the slot.
    void BuildNode(std::uint32_t slot, const void* node, Shared& shared);

private:
    // The element's action appended to the slot's holders; false for a name
    // that is not one of the framework's actions.
    bool BuildFrameworkAction(std::uint32_t slot, const rapidxml::xml_node<char>& element,
                              const std::string& elementName, const ParamNameToId& nameToId, Shared& shared);
    void BuildSamplesManager(std::uint32_t slot, const rapidxml::xml_node<char>& element,
                             const ParamNameToId& nameToId);
    // An included actions file read into the slot; a missing file is logged.
    void ReadIncludedFile(std::uint32_t slot, const rapidxml::xml_node<char>& element, Shared& shared);

    Parts mParts;
    Calls mCalls;
    // The actions files being read, so an include cycle is refused.
    ActionsIncludeChain mIncludes;
};

} // namespace Velkaro::WrapperLib
