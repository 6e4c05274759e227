/*
 * Keeps the edited tutorial in two linked forms, a parsed XML document and a list of steps, where
 * each step read or added points at its own "screen" element in that document. LoadTuto fills the
 * steps through TutoReadStep, the step methods change list and element order together, and
 * SaveTuto turns the step contents back into attributes and child elements before writing. The
 * current step drives what the author sees: ShowZonesOf hands its zones to the overlay,
 * RebuildSelectionFromStep looks up its components and signal rows, and Notify lets the panels
 * redraw. Element pointers are valid only while mDocument lives, so document and steps have to be
 * replaced together.
 */
#include "jucevelkarolib/src/tutorials/TutoEditorController.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/spelling/SpellChecker.h"
#include "jucevelkarolib/src/tutorials/TutoTextStyle.h"
#include "jucevelkarolib/src/tutorials/Tutorial.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;
using xml_tools::Attribute;
using xml_tools::Document;
using xml_tools::Node;

namespace
{

constexpr const char* kTutoEditorSource = "jucevelkarolib/src/tutorials/TutoEditorController";

// Not an exact inverse of TutoJoinNames, which drops empty names: "a;;b" read here and joined
// again is written as "a;b".
std::vector<std::string> TutoSplitNames(const std::string& text)
{
    // Empty pieces stay: "a;;b" is three names, "" one empty name.
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t semicolon = text.find(';', start);
        // With "a;" the second pass starts at 2, the length of the text; substr accepts that
        // position and yields the empty last name.
        names.push_back(
            text.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
        if (semicolon == std::string::npos)
            return names;
        start = semicolon + 1;
    }
}

std::string TutoJoinNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
    {
        // An empty attribute was split into one empty name; skipping it here makes the joined text
        // empty again instead of leaving a stray separator.
        if (name.empty())
            continue;
        // The separator goes in front of a name, and only once something has been written, so the
        // result has neither a leading nor a trailing ";".
        if (!joined.empty())
            joined += ';';
        joined += name;
    }
    return joined;
}

// Null means the number has no name. SaveTuto tests for that in a first pass, because its second
// pass builds a std::string straight from the pointer.
const char* TutoSlotName(int slot)
{
    switch (slot)
    {
    case TutoEditorStep::kSwitchOn:
        return "SwitchOn";
    case TutoEditorStep::kSwitchOff:
        return "SwitchOff";
    default:
        return nullptr;
    }
}

// The reverse of TutoSlotName. 0 reports an unknown name, so no slot constant may be 0.
int TutoSlotNumber(const std::string& name)
{
    if (name == "SwitchOn")
        return TutoEditorStep::kSwitchOn;
    if (name == "SwitchOff")
        return TutoEditorStep::kSwitchOff;
    return 0;
}

// The refusal of a style or slot name that its table lacks: the table's own
// words first, then where the name stands in the file.
std::string TutoKeyNotFound(const std::string& where)
{
    return "unordered_map::at: key not found (" + where + ")";
}

// A zone value: a whole decimal integer, nothing else.
int TutoParseZoneNumber(const std::string& text, const std::string& context)
{
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // "12px" stops at "p" and fails the end test. "3000000000" fits a 64-bit long without ERANGE,
    // so the explicit 32-bit limits are what refuse it before the cast.
    if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || value < INT32_MIN ||
        value > INT32_MAX)
        ThrowCException(context + ": the zone value \"" + text + "\" is not a whole number.",
                        {kTutoEditorSource});
    return static_cast<int>(value);
}

// rapidxml nodes and attributes hold bare pointers to their text, so a local string must first be
// copied into the document's pool, where it lives as long as the document. The extra character
// copies the terminating zero.
char* TutoPoolText(Document& document, const std::string& text)
{
    return document.allocate_string(text.c_str(), text.size() + 1);
}

// The name length 0 makes rapidxml measure the name itself. The attribute belongs to the pool but
// appears in the file only once the caller attaches it to an element.
Attribute* TutoNewAttribute(Document& document, const char* name, const std::string& value)
{
    return document.allocate_attribute(TutoPoolText(document, name), TutoPoolText(document, value), 0,
                                       value.size());
}

// Only direct children of this name go; children with other names stay where they are, which is
// how a save leaves them in place.
void TutoRemoveChildren(Node& element, const char* name)
{
    for (Node* child = element.first_node(name); child != nullptr;)
    {
        // Fetched before the removal, since a detached node has no parent and can no longer be
        // asked for its siblings.
        Node* next = child->next_sibling(name);
        element.remove_node(child);
        child = next;
    }
}

// The element is not yet part of the tree: the caller has to append or insert it.
Node* TutoNewElement(Document& document, const char* name)
{
    return document.allocate_node(rapidxml::node_element, TutoPoolText(document, name));
}

// Reads one "screen" element into a step, as the editor understands it. The
// obsolete "text" attribute becomes the first body item and leaves the
// element at once.
TutoEditorStep TutoReadStep(Node& screen, int id, float scale, const std::string& context)
{
    TutoEditorStep step;
    step.id = id;
    step.element = &screen;
    // Messages count steps from 1 while ids start at 0: id 0 is reported as "step 1".
    const std::string where = context + ": step " + std::to_string(id + 1);
    if (const Attribute* listeners = screen.first_attribute("listeners"))
        step.listeners = TutoSplitNames(xml_tools::ValueOf(*listeners));
    if (const Attribute* components = screen.first_attribute("components"))
        step.components = TutoSplitNames(xml_tools::ValueOf(*components));
    // The names of "focus" are folded into one of the two lists: without "cond" into components,
    // with a non-empty "cond" into listeners, with an empty one into neither. So components="a"
    // focus="b;c" without "cond" gives the components a, b, c.
    if (const Attribute* focus = screen.first_attribute("focus"))
    {
        const std::vector<std::string> names = TutoSplitNames(xml_tools::ValueOf(*focus));
        const Attribute* cond = screen.first_attribute("cond");
        if (cond == nullptr)
            step.components.insert(step.components.end(), names.begin(), names.end());
        else if (cond->value_size() > 0)
            step.listeners.insert(step.listeners.end(), names.begin(), names.end());
    }
    // Saving writes body items as "body" elements, so an attribute left in place would bring the
    // same text in twice at the next load.
    if (Attribute* text = screen.first_attribute("text"))
    {
        step.body.push_back({xml_tools::ValueOf(*text), static_cast<int>(TutorialTextStyle::kBody)});
        screen.remove_attribute(text);
    }
    step.title = xml_tools::OptionalAttributeValue(screen, "title");
    step.preset = xml_tools::OptionalAttributeValue(screen, "preset");
    // One pass in file order, so the body items and zones keep the order in which they are
    // written.
    for (Node* child = screen.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!xml_tools::IsElement(*child))
            continue;
        const std::string name = xml_tools::NameOf(*child);
        if (name == "body")
        {
            const Attribute* style = child->first_attribute("style");
            if (style == nullptr)
                continue;
            TutorialTextStyle number = TutorialTextStyle::kBody;
            // An unknown style stops the whole load instead of being skipped; as LoadTuto is still
            // filling new objects at this point, the previous model is unaffected.
            if (!TutorialTextStyleFromName(xml_tools::ValueOf(*style), number))
                throw std::out_of_range(
                    TutoKeyNotFound(where + ": unknown body style \"" + xml_tools::ValueOf(*style) + "\""));
            // An image item carries a file path where other styles carry text. Both land in the
            // same field of the item, and SaveTuto picks the attribute name by the same test.
            const char* valueName = number == TutorialTextStyle::kImage ? "path" : "text";
            if (const Attribute* value = child->first_attribute(valueName))
                step.body.push_back({xml_tools::ValueOf(*value), static_cast<int>(number)});
        }
        else if (name == "zone")
        {
            const Attribute* values[4] = {child->first_attribute("x"), child->first_attribute("y"),
                                          child->first_attribute("w"), child->first_attribute("h")};
            // All four attributes must be present before one is parsed; a zone lacking "h", for
            // instance, is passed over without looking at its numbers.
            if (std::any_of(std::begin(values), std::end(values),
                            [](const Attribute* a) { return a == nullptr; }))
                continue;
            int numbers[4] = {};
            for (int i = 0; i < 4; ++i)
                numbers[i] = TutoParseZoneNumber(xml_tools::ValueOf(*values[i]), where);
            // Steps hold zones in overlay coordinates, the file holds unscaled ones; SaveTuto
            // converts back with FromOverlay.
            step.zones.push_back(
                TutoEditorStep::ToOverlay({numbers[0], numbers[1], numbers[2], numbers[3]}, scale));
        }
        else if (name == "signal")
        {
            const Attribute* dest = child->first_attribute("dest");
            const Attribute* slot = child->first_attribute("slot");
            if (dest == nullptr || slot == nullptr)
                continue;
            const int number = TutoSlotNumber(xml_tools::ValueOf(*slot));
            if (number == 0)
                throw std::out_of_range(
                    TutoKeyNotFound(where + ": unknown signal slot \"" + xml_tools::ValueOf(*slot) + "\""));
            // Signals are keyed by destination: if two elements name the same "dest", the later
            // slot replaces the earlier one.
            step.signals[xml_tools::ValueOf(*dest)] = number;
        }
    }
    return step;
}

} // namespace

// The end of mSteps stands for "no current step" throughout. mSteps is declared before
// mCurrentStep, so the list exists when its end is taken. The manager, the action and the registry
// are kept as plain pointers and are not deleted here.
TutoEditorController::TutoEditorController(IPresetManager* presetManager, TutorialAction* tutoAction,
                                           TutoZoneSelection* zoneSelection,
                                           const std::map<std::string, SmartComponent*>* componentRegistry)
    : ISmartComponentListener(kListenerName), SmartComponent(kComponentName), mPresetManager(presetManager),
      mTutoAction(tutoAction), mZoneSelection(zoneSelection), mCurrentStep(mSteps.end()),
      mComponentRegistry(componentRegistry)
{
    // Without the dictionaries the editor simply checks no spelling.
    mSpellChecker = SpellChecker::CreateFromResources();
    mTutoPresetsPath = "/" + GetInstrumentName(InstrumentIds::kThisProduct) + "/Tutorials";
    mTutoPresetsFolder = IPresetManager::GetPresetsFolder() + mTutoPresetsPath;
    // The overlay is optional, and every use tests it first. The registration made here is undone
    // in the destructor.
    if (TutoZoneSelection* overlay = mZoneSelection.getComponent())
        overlay->AddListener(this);
}

TutoEditorController::~TutoEditorController()
{
    // The frames are switched off while the lists still know the components; once the lists are
    // cleared, nothing here could reach them.
    SetFrames(false, false, -1);
    mHighlighted.clear();
    mSignalRows.clear();
    mSpellChecker.reset();
    // The safe pointer is null if the GUI has already destroyed the overlay, and then there is
    // nothing to unregister from.
    if (TutoZoneSelection* overlay = mZoneSelection.getComponent())
    {
        overlay->RemoveListener(this);
        overlay->setVisible(false);
    }
}

// Null without a current step. As the steps sit in a std::list, the pointer survives adding,
// moving or removing other steps, but not the removal of this one or a new load.
TutoEditorStep* TutoEditorController::GetCurrentStep()
{
    return mCurrentStep == mSteps.end() ? nullptr : &*mCurrentStep;
}

std::vector<SmartComponent*> TutoEditorController::GetHighlighted() const
{
    std::vector<SmartComponent*> alive;
    for (const auto& component : mHighlighted)
        if (component != nullptr)
            alive.push_back(component.getComponent());
    return alive;
}

// Without an overlay the scale is 1, the same fallback that SaveTuto uses when it converts the
// zones back.
float TutoEditorController::OverlayScale() const
{
    const TutoZoneSelection* overlay = mZoneSelection.getComponent();
    return overlay != nullptr ? overlay->GetScale() : 1.0f;
}

// A null step, or one without zones, hands over an empty list and so clears the overlay.
void TutoEditorController::ShowZonesOf(const TutoEditorStep* step)
{
    TutoZoneSelection* overlay = mZoneSelection.getComponent();
    if (overlay == nullptr)
        return;
    juce::RectangleList<int> zones;
    if (step != nullptr)
        for (const auto& zone : step->zones)
            zones.addWithoutMerging(zone);
    overlay->SetZones(zones);
}

// The overlay's rectangles replace the step's zones entirely. Call it while the overlay still
// shows this very step, otherwise the zones of another step are stored. Without an overlay the
// step keeps what it has.
void TutoEditorController::StoreOverlayZonesInto(TutoEditorStep* step)
{
    const TutoZoneSelection* overlay = mZoneSelection.getComponent();
    if (overlay == nullptr || step == nullptr)
        return;
    const auto& zones = overlay->GetZones();
    step->zones.assign(zones.begin(), zones.end());
}

void TutoEditorController::Notify()
{
    // From a copy, and only the observers still registered: an update may
    // destroy a panel.
    const std::vector<TutoCompObserver*> observers = mObservers;
    // An observer added during the round is not in the copy and is first told in the next one.
    for (TutoCompObserver* observer : observers)
        if (std::find(mObservers.begin(), mObservers.end(), observer) != mObservers.end())
            observer->Update();
}

bool TutoEditorController::LoadTuto(const std::string& path)
{
    // The path is taken only with the model: after a failed load a save
    // must not write the old model over the file that failed.
    std::error_code error;
    // The overload with an error code reports a file system failure as false instead of throwing.
    if (!std::filesystem::exists(path, error) || error)
        return false;

    // Everything is read into new objects: the model changes only once the
    // whole file has been understood.
    auto document = std::make_unique<Document>();
    // The parsed names and values point into this string, so it is handed on together with the
    // document, and as a heap object whose buffer stays put when ownership moves.
    auto text = std::make_unique<std::string>();
    if (!xml_tools::LoadFile(path, document, *text, true))
        ThrowCException("The tutorial " + path + " cannot be read.", {kTutoEditorSource});
    Node* root = document->first_node("rootnode");
    if (root == nullptr)
        ThrowCException("The tutorial " + path + " has no \"rootnode\" element.", {kTutoEditorSource});
    const float scale = OverlayScale();
    StepList steps;
    // Ids are given in file order from 0, counting only "screen" elements. Later moves do not
    // renumber them, so an id is an identity and not a position.
    int id = 0;
    for (Node* screen = root->first_node("screen"); screen != nullptr;
         screen = screen->next_sibling("screen"))
        if (xml_tools::IsElement(*screen))
        {
            steps.push_back(TutoReadStep(*screen, id++, scale, path));
            // Remembers which overlay's scale the zones were converted with; SaveTuto converts
            // back only if that overlay is still the one in use.
            steps.back().zoneOverlay = mZoneSelection.getComponent();
        }

    // Done before the model changes, as the old selection is about to be replaced and its frames
    // would stay lit on the GUI.
    SetFrames(false, false, -1);
    mTutoFilePath = path;
    mDocument = std::move(document);
    mDocumentText = std::move(text);
    mRootNode = root;
    mSteps = std::move(steps);
    // The old iterator belonged to the replaced list. For a file without steps begin equals end,
    // which already means no current step.
    mCurrentStep = mSteps.begin();
    mCurrentTutoIndex = mTutoAction != nullptr ? mTutoAction->FindTutorialByPath(path) : -1;
    mIsTutoLoaded = true;
    // Overlay and selection are brought up to date before Notify, so that panels reading them
    // during their update see the new step.
    ShowZonesOf(GetCurrentStep());
    RebuildSelectionFromStep();
    Notify();
    return true;
}

bool TutoEditorController::SaveTuto()
{
    std::error_code error;
    if (!mIsTutoLoaded || mDocument == nullptr || !std::filesystem::is_regular_file(mTutoFilePath, error))
        return false;
    // Checked before anything changes: a bad number leaves the document and
    // the file as they were.
    for (const TutoEditorStep& step : mSteps)
    {
        // The sign is tested first because a negative style would turn into a huge value in the
        // cast to an unsigned type.
        for (const TutoBodyItem& item : step.body)
            if (item.style < 0 || static_cast<std::size_t>(item.style) >= kTutoTextStyleCount)
                ThrowCException("Step " + std::to_string(step.id + 1) + ": the body style " +
                                    std::to_string(item.style) + " has no name.",
                                {kTutoEditorSource});
        for (const auto& [name, slot] : step.signals)
            if (TutoSlotName(slot) == nullptr)
                ThrowCException("Step " + std::to_string(step.id + 1) + ": the slot " + std::to_string(slot) +
                                    " of " + name + " has no name.",
                                {kTutoEditorSource});
    }
    Document& document = *mDocument;
    for (const TutoEditorStep& step : mSteps)
    {
        Node* element = step.element;
        if (element == nullptr)
            continue;
        // The load has already added these names to components or listeners; left in place,
        // "focus" would add them again at the next load.
        if (Attribute* focus = element->first_attribute("focus"))
            element->remove_attribute(focus);
        for (const auto& [attributeName, names] :
             {std::pair<const char*, const std::vector<std::string>*>{"components", &step.components},
              std::pair<const char*, const std::vector<std::string>*>{"listeners", &step.listeners}})
        {
            // An attribute that exists is overwritten even with empty text, so that clearing a
            // list reaches the file, while a missing one is created only when there is something
            // to write. The pool copy is needed because joined dies at the end of this pass.
            const std::string joined = TutoJoinNames(*names);
            if (Attribute* existing = element->first_attribute(attributeName))
                existing->value(TutoPoolText(document, joined), joined.size());
            else if (!joined.empty())
            {
                Attribute* added = TutoNewAttribute(document, attributeName, joined);
                if (Attribute* text = element->first_attribute("text"))
                    element->insert_attribute(text, added);
                else
                    element->append_attribute(added);
            }
        }
        // Signals, bodies and zones are rebuilt rather than matched one by one: the old elements
        // go and new ones are appended after the remaining children, so deleted items vanish and
        // the body order follows the step.
        TutoRemoveChildren(*element, "signal");
        for (const auto& [name, slot] : step.signals)
        {
            Node* signal = TutoNewElement(document, "signal");
            signal->append_attribute(TutoNewAttribute(document, "dest", name));
            signal->append_attribute(TutoNewAttribute(document, "slot", TutoSlotName(slot)));
            signal->append_attribute(TutoNewAttribute(document, "value", "1"));
            element->append_node(signal);
        }
        TutoRemoveChildren(*element, "body");
        for (const TutoBodyItem& item : step.body)
        {
            const auto style = static_cast<TutorialTextStyle>(item.style);
            Node* body = TutoNewElement(document, "body");
            body->append_attribute(
                TutoNewAttribute(document, style == TutorialTextStyle::kImage ? "path" : "text", item.text));
            body->append_attribute(TutoNewAttribute(document, "style", TutorialTextStyleName(style)));
            element->append_node(body);
        }
        TutoRemoveChildren(*element, "zone");
        // The step's overlay is used only if it is the live one. The null test comes first because
        // a destroyed overlay makes the controller's own pointer null too, and two nulls would
        // compare equal.
        const float scale = step.zoneOverlay != nullptr && step.zoneOverlay == mZoneSelection.getComponent()
                                ? step.zoneOverlay->GetScale()
                                : 1.0f;
        for (const auto& overlayZone : step.zones)
        {
            const auto zone = TutoEditorStep::FromOverlay(overlayZone, scale);
            Node* node = TutoNewElement(document, "zone");
            node->append_attribute(TutoNewAttribute(document, "x", std::to_string(zone.getX())));
            node->append_attribute(TutoNewAttribute(document, "y", std::to_string(zone.getY())));
            node->append_attribute(TutoNewAttribute(document, "w", std::to_string(zone.getWidth())));
            node->append_attribute(TutoNewAttribute(document, "h", std::to_string(zone.getHeight())));
            element->append_node(node);
        }
    }
    // A tutorial of the bundle is saved as the user's copy, which the engine
    // reads in its place: the bundle itself is never written.
    const std::string target = SavePathFor(mTutoFilePath);
    // A failure to create the folder is not examined here; it shows up as a failed SaveFile just
    // below.
    if (target != mTutoFilePath)
        std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
    // Once this succeeds, the path follows the file actually written, so later saves start from
    // it. On failure the old path stays.
    const bool saved = xml_tools::SaveFile(target, mDocument);
    if (!saved)
        GetLogger().Log("internal", CLog::Error, "[Tutorials] the tutorial could not be saved to ", target);
    else
        mTutoFilePath = target;
    return saved;
}

// The part of the path below the engine's folder is repeated below the user's folder: with the
// folders "/app/tutos" and "/me/tutos", "/app/tutos/a/b.xml" becomes "/me/tutos/a/b.xml".
std::string TutoEditorController::SavePathFor(const std::string& path) const
{
    namespace fs = std::filesystem;
    if (mTutoAction == nullptr)
        return path;
    const std::string folder = mTutoAction->GetTutorialFolder();
    const std::string user = TutorialAction::GetUserTutorialFolder(folder);
    if (user.empty())
        return path;
    // A comparison of the path texts alone, without looking at the disk, so links are not
    // resolved. Normalizing first keeps "." and ".." parts from hiding a match.
    const fs::path relative =
        fs::path(path).lexically_normal().lexically_relative(fs::path(folder).lexically_normal());
    // A file outside the folder needs steps upwards: "/tmp/c.xml" seen from "/app/tutos" is
    // "../../tmp/c.xml", and its first part sends the path back unchanged. An empty result means
    // the two have no relative path at all.
    if (relative.empty() || *relative.begin() == ".." || relative.is_absolute())
        return path;
    return (fs::path(user) / relative).string();
}

void TutoEditorController::SetSpellChecker(std::unique_ptr<SpellChecker> checker)
{
    mSpellChecker = std::move(checker);
}

// Counts from the front, as list iterators have no distance of their own: the second of three
// steps gives 2, and no current step gives 4.
int TutoEditorController::GetCurrentStepNumber() const
{
    int number = 1;
    for (auto it = mSteps.begin(); it != mSteps.end() && it != StepList::const_iterator(mCurrentStep); ++it)
        ++number;
    return number;
}

void TutoEditorController::UnloadTuto()
{
    // The frames the selection mode switched on stay as they are: the
    // author switches the mode off in the step editor.
    mSteps.clear();
    // Clearing the list invalidated the old iterator, so it has to be reset before GetCurrentStep
    // is next called.
    mCurrentStep = mSteps.end();
    mHighlighted.clear();
    mSignalRows.clear();
    mTutoFilePath.clear();
    mCurrentTutoIndex = -1;
    // Replaced by an empty document rather than null, and only after the steps, whose element
    // pointers led into the old one, are gone.
    mDocument = std::make_unique<Document>();
    mDocumentText = std::make_unique<std::string>();
    mRootNode = nullptr;
    mIsTutoLoaded = false;
    ShowZonesOf(nullptr);
    Notify();
}

void TutoEditorController::AddStep()
{
    if (!mIsTutoLoaded || mRootNode == nullptr || mDocument == nullptr)
        return;
    Document& document = *mDocument;
    // The new step goes right behind the current one, or to the end when there is none; the end
    // itself must not be advanced.
    StepList::iterator position = mCurrentStep == mSteps.end() ? mSteps.end() : std::next(mCurrentStep);
    Node* screen = TutoNewElement(document, "screen");
    screen->append_attribute(TutoNewAttribute(document, "cond", "next"));
    screen->append_attribute(TutoNewAttribute(document, "components", ""));
    screen->append_attribute(TutoNewAttribute(document, "title", "No Title"));
    // insert_node places the screen in front of the given one, so the following step's element is
    // the anchor. A step that comes last is appended to the root.
    if (position != mSteps.end() && position->element != nullptr)
        mRootNode->insert_node(position->element, screen);
    else
        mRootNode->append_node(screen);
    TutoEditorStep step;
    // Ids stay unique: the step list selects and removes steps by id, and a
    // second step with the same id could never be picked.
    int id = 0;
    // One more than the highest id in use: with the ids 0, 2, 1 the new step gets 3, and in an
    // empty list it gets 0.
    for (const TutoEditorStep& existing : mSteps)
        id = std::max(id, existing.id + 1);
    step.id = id;
    step.element = screen;
    step.title = "No Title";
    step.zoneOverlay = mZoneSelection.getComponent();
    // insert returns the new step, which thereby becomes the current one.
    mCurrentStep = mSteps.insert(position, std::move(step));
    ShowZonesOf(GetCurrentStep());
    Notify();
    RebuildSelectionFromStep();
}

// Swaps the current step with the one before it, so A B C with C current becomes A C B. Nothing
// happens on the first step or without a current one.
void TutoEditorController::MoveStepUp()
{
    if (mCurrentStep == mSteps.end() || mCurrentStep == mSteps.begin())
        return;
    const StepList::iterator previous = std::prev(mCurrentStep);
    // The screens keep the order of the list, whatever lies between them.
    if (mRootNode != nullptr && mCurrentStep->element != nullptr && previous->element != nullptr)
    {
        // rapidxml inserts only a node without a parent, so the element is detached first.
        // Detaching does not free it, as its memory belongs to the document's pool.
        mRootNode->remove_node(mCurrentStep->element);
        mRootNode->insert_node(previous->element, mCurrentStep->element);
    }
    // splice relinks the node without copying it, so mCurrentStep still points at the same step
    // after the move.
    mSteps.splice(previous, mSteps, mCurrentStep);
    Notify();
    RebuildSelectionFromStep();
}

// Instead of moving the current step, the following one is taken out and put in front of it: A B C
// with B current becomes A C B, and mCurrentStep stays on B.
void TutoEditorController::MoveStepDown()
{
    if (mCurrentStep == mSteps.end() || std::next(mCurrentStep) == mSteps.end())
        return;
    const StepList::iterator next = std::next(mCurrentStep);
    if (mRootNode != nullptr && mCurrentStep->element != nullptr && next->element != nullptr)
    {
        mRootNode->remove_node(next->element);
        mRootNode->insert_node(mCurrentStep->element, next->element);
    }
    mSteps.splice(mCurrentStep, mSteps, next);
    Notify();
    RebuildSelectionFromStep();
}

void TutoEditorController::SelectStep(int id)
{
    const auto found = std::find_if(mSteps.begin(), mSteps.end(),
                                    [id](const TutoEditorStep& step) { return step.id == id; });
    if (found == mSteps.end())
        return;
    // Zones drawn by the author live only in the overlay until now. They must be taken into the
    // step being left before mCurrentStep changes and ShowZonesOf replaces the overlay's list.
    StoreOverlayZonesInto(GetCurrentStep());
    mCurrentStep = found;
    ShowZonesOf(GetCurrentStep());
    RebuildSelectionFromStep();
    Notify();
}

void TutoEditorController::RemoveStep(int id)
{
    const auto found = std::find_if(mSteps.begin(), mSteps.end(),
                                    [id](const TutoEditorStep& step) { return step.id == id; });
    if (found == mSteps.end())
        return;
    if (mRootNode != nullptr && found->element != nullptr)
        mRootNode->remove_node(found->element);
    // The current step has to leave the doomed node before the erase. It goes to the previous
    // step, or to the next when the first is removed: of A B C, removing B selects A, and removing
    // A selects B. Removing the sole step leaves the end, hence no current step.
    if (found == mCurrentStep)
        mCurrentStep = found == mSteps.begin() ? std::next(found) : std::prev(found);
    mSteps.erase(found);
    Notify();
    RebuildSelectionFromStep();
    ShowZonesOf(GetCurrentStep());
}

SmartComponent* TutoEditorController::FindRegistered(const std::string& name) const
{
    if (mComponentRegistry == nullptr)
        return nullptr;
    const auto found = mComponentRegistry->find(name);
    return found == mComponentRegistry->end() ? nullptr : found->second;
}

// Derives the live selection from the names in the current step. Names without a registered
// component are left out of the selection but remain in the step, so they are still saved.
void TutoEditorController::RebuildSelectionFromStep()
{
    mHighlighted.clear();
    mSignalRows.clear();
    const TutoEditorStep* step = GetCurrentStep();
    if (step == nullptr)
        return;
    // Components come before listeners, and a component named twice or in both lists is held once,
    // which lets ComponentClicked find and drop it as a single entry.
    for (const auto* names : {&step->components, &step->listeners})
        for (const std::string& name : *names)
            if (SmartComponent* component = FindRegistered(name))
                if (std::none_of(mHighlighted.begin(), mHighlighted.end(),
                                 [component](const auto& held) { return held.getComponent() == component; }))
                    mHighlighted.emplace_back(component);
    // Rows are filled without gaps, since only a signal whose component is found takes one: with
    // a, b, c and b unknown, a gets row 0 and c row 1. Signals beyond the last row stay in the
    // step without being shown.
    int row = 0;
    for (const auto& [name, slot] : step->signals)
    {
        if (row >= static_cast<int>(kSignalRowCount))
            break;
        if (SmartComponent* component = FindRegistered(name))
            mSignalRows[row++] = SignalTarget{name, slot, component};
    }
}

// A negative onlyRow addresses all rows. Otherwise that row alone follows signalRows, and the
// frames of the other rows are switched off.
void TutoEditorController::SetFrames(bool highlighted, bool signalRows, int onlyRow)
{
    for (const auto& component : mHighlighted)
        if (component != nullptr)
            component->SetDebugFrameVisible(highlighted);
    for (const auto& [row, target] : mSignalRows)
        if (target.component != nullptr)
            target.component->SetDebugFrameVisible(signalRows && (onlyRow < 0 || row == onlyRow));
}

void TutoEditorController::ApplySelectionMode()
{
    TutoZoneSelection* overlay = mZoneSelection.getComponent();
    switch (mMode)
    {
    case kModeNone:
    case kModeComponents:
    case kModeZones:
        // Both modes without component picking pass false here, which clears any frames the
        // previous mode left on; likewise the overlay is visible in zone mode alone.
        SetFrames(mMode == kModeComponents, false, -1);
        if (overlay != nullptr)
            overlay->setVisible(mMode == kModeZones);
        break;
    case kModeSignal:
        // Only the row waiting for a click is framed, so the author sees which component it
        // currently holds.
        SetFrames(false, true, mPendingSignalRow);
        if (overlay != nullptr)
            overlay->setVisible(false);
        break;
    default:
        break;
    }
}

// Null for an empty row and also for a row whose component has since been destroyed.
SmartComponent* TutoEditorController::GetSignalComponent(int row) const
{
    const auto found = mSignalRows.find(row);
    return found == mSignalRows.end() ? nullptr : found->second.component.getComponent();
}

// Keeps the displayed rows and the step's signals in agreement. A name without a row still gets
// its slot in the step, where an existing slot is overwritten.
void TutoEditorController::SetSignalSlot(const std::string& name, int slot)
{
    for (auto& [row, target] : mSignalRows)
        if (target.name == name)
            target.slot = slot;
    if (TutoEditorStep* step = mIsTutoLoaded ? GetCurrentStep() : nullptr)
        step->signals[name] = slot;
}

// Registering the same observer twice makes it hear each change twice; RemoveObserver drops every
// entry of it.
void TutoEditorController::AddObserver(TutoCompObserver* observer)
{
    if (observer != nullptr)
        mObservers.push_back(observer);
}

void TutoEditorController::RemoveObserver(TutoCompObserver* observer)
{
    mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
}

std::string TutoEditorController::GetTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills a local structure instead of the static one that localtime shares between its callers.
    localtime_r(&now, &local);
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // 5 March, 14:30:09 gives "05-March_14-30-09". There is no year, and two calls within one
    // second give the same text.
    text << std::put_time(&local, "%d-%B_%H-%M-%S");
    return text.str();
}

void TutoEditorController::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Clicks count only while a tutorial is loaded and has a current step, since each pick is
    // recorded in that step.
    TutoEditorStep* step = mIsTutoLoaded ? GetCurrentStep() : nullptr;
    if (step == nullptr || component == nullptr)
        return;
    const std::string name = component->getName().toStdString();
    if (mMode == kModeComponents)
    {
        const auto held = std::find_if(mHighlighted.begin(), mHighlighted.end(),
                                       [component](const auto& h) { return h.getComponent() == component; });
        // A click on a component already held deselects it. Its name leaves both lists, wherever
        // it came from, and the frame goes off first because SetFrames no longer reaches a
        // component that has left mHighlighted.
        if (held != mHighlighted.end())
        {
            component->SetDebugFrameVisible(false);
            for (auto* names : {&step->components, &step->listeners})
                names->erase(std::remove(names->begin(), names->end(), name), names->end());
            mHighlighted.erase(held);
        }
        else
        {
            component->SetDebugFrameVisible(true);
            const auto has = [&](const std::vector<std::string>& names)
            { return std::find(names.begin(), names.end(), name) != names.end(); };
            // The step may already name a component that was not found when the selection was
            // built; picking it then adds the highlight but no second name.
            if (!has(step->components) && !has(step->listeners))
                step->components.push_back(name);
            mHighlighted.emplace_back(component);
        }
    }
    else if (mMode == kModeSignal && dynamic_cast<Button*>(component) != nullptr)
    {
        const int row = mPendingSignalRow;
        const auto current = mSignalRows.find(row);
        bool done = false;
        if (current != mSignalRows.end() && current->second.component != nullptr)
        {
            // If the click turns out to be refused below, ApplySelectionMode at the end lights
            // this row's frame again.
            current->second.component->SetDebugFrameVisible(false);
            if (current->second.component.getComponent() == component)
            {
                // A second click clears the row.
                step->RemoveSignal(current->second.name);
                mSignalRows.erase(current);
                done = true;
            }
        }
        // One component may fill only one row. The flag done is needed besides, because a row just
        // cleared no longer counts as filled and would be set again at once by the same click.
        const bool filled = std::any_of(mSignalRows.begin(), mSignalRows.end(),
                                        [component](const auto& entry)
                                        { return entry.second.component.getComponent() == component; });
        if (!done && !filled && row >= 0 && row < static_cast<int>(kSignalRowCount))
        {
            mSignalRows[row] = SignalTarget{name, TutoEditorStep::kSwitchOn, component};
            // The row is created first, then the same name and slot go into the step, so that what
            // is shown is also what gets saved.
            SetSignalSlot(name, TutoEditorStep::kSwitchOn);
        }
    }
    ApplySelectionMode();
    Notify();
}

// Only the references go: the step keeps the signal by name. mHighlighted needs no sweep, as its
// safe pointers turn null and its readers skip those.
void TutoEditorController::ComponentBeingDeleted(SmartComponent* component)
{
    if (component == mZoneSelection.getComponent())
        mZoneSelection = nullptr;
    // erase returns the entry after the removed one, so the walk continues without touching an
    // invalid iterator.
    for (auto it = mSignalRows.begin(); it != mSignalRows.end();)
        it = it->second.component.getComponent() == component ? mSignalRows.erase(it) : std::next(it);
}

} // namespace Velkaro::JuceVelkaroLib
