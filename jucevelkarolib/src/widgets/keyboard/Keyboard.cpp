/*
 * Builds a piano keyboard from a folder of key pictures and turns mouse presses, drags and
 * releases into parameter values. Create reads the settings and scans the folder into mKeys; the
 * key components come later, in InitAsynchronouslyAtTheEnd, so an entry's key pointer can be null
 * until then. Mouse handlers go through NoteOnMouse and NoteOffMouse, which write the velocity to
 * the key's parameter. Both share mSoundingNotes, which maps the key first pressed to the note it
 * currently holds. A key's state change then comes back through ComponentActivated and switches
 * its bounds.
 */
#include "jucevelkarolib/src/widgets/keyboard/Keyboard.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/keyboard/KeyboardKey.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;
using DeclarativeUI::SmartComponent;

namespace
{

constexpr const char* kMalformedKeyName =
    "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND ";

// Splits at each underscore and keeps empty fields. "key_up_60_bounds_120_140.png" gives key, up,
// 60, bounds, 120 and 140.png: the extension stays on the last field. A name without an underscore
// gives one field.
std::vector<std::string> SplitKeyFileName(const std::string& name)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = name.find('_', start);
        fields.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

int KeyboardIntAttribute(const SmartComponent::Node& node, const char* attribute, int line,
                         const std::string& name)
{
    const auto* found = node.first_attribute(attribute);
    // The pointer is dereferenced right after this check, so the check must not return for a
    // missing attribute. Text that is not a number becomes 0 through atoi.
    UIBuilderUtils::CheckRequiredAttribute(found, Keyboard::kSource, line, attribute, name);
    return std::atoi(xml_tools::ValueOf(*found).c_str());
}

int KeyboardOptionalInt(const SmartComponent::Node& node, const char* attribute)
{
    const auto* found = node.first_attribute(attribute);
    // A missing attribute reads as 0, which leaves the flags that Create tests with "> 0" switched
    // off.
    return found != nullptr ? std::atoi(xml_tools::ValueOf(*found).c_str()) : 0;
}

// Distance from a white note down to the previous white note.
std::uint32_t PreviousWhiteDistance(std::uint32_t note)
{
    switch (note % 12)
    {
    // C and F have no black key just below them: 60 goes down to 59 and 65 to 64, while 62 goes
    // down two semitones to 60. The result is meaningful for white notes only.
    case 0:
    case 5:
        return 1;
    default:
        return 2;
    }
}

} // namespace

Keyboard::Keyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const Settings& settings)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mGenerator(generator),
      mFirstParamId(settings.firstParamId), mMidiFirst(settings.midiFirst),
      mTransparency(settings.transparency), mAdjustSpacing(settings.adjustSpacing),
      mMinimalSpacing(settings.minimalSpacing), mScaleKeysPosX(settings.scaleKeysPosX)
{
}

Keyboard::~Keyboard()
{
    // Held notes are ended first, while mKeys and its keys are still usable. The listener is
    // removed next, so that no key calls back into a keyboard that is being destroyed.
    ReleaseAllKeys();
    for (auto& entry : mKeys)
        if (entry.second.key != nullptr)
            entry.second.key->RemoveListener(this);
}

std::unique_ptr<SmartComponent> Keyboard::Create(const Node* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for keyboard " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // Keys play through parameters: a keyboard without one has nothing to play.
    if (parameters.currentParamId == -1 && parameters.paramIds.empty())
        UIBuilderUtils::CheckRequiredAttribute(nullptr, kSource, __LINE__, "param", name);

    const auto* imagePath = node->first_attribute("img-path");
    UIBuilderUtils::CheckRequiredAttribute(imagePath, kSource, 463, "img-path", name);
    Settings settings;
    // A single current parameter takes precedence over the list; otherwise the first of the list
    // is used. Later keys count upwards from this id.
    settings.firstParamId = parameters.currentParamId != -1
                                ? parameters.currentParamId
                                : static_cast<std::int32_t>(parameters.paramIds.front());
    settings.midiFirst = static_cast<std::uint32_t>(KeyboardIntAttribute(*node, "midi-first", 466, name));
    const int nbKeys = KeyboardIntAttribute(*node, "nb-keys", 469, name);
    if (const auto* scale = node->first_attribute("scale-keys-pos-x"))
        settings.scaleKeysPosX = Velkaro::NumberText::StrictFloat(xml_tools::ValueOf(*scale));
    settings.transparency = KeyboardOptionalInt(*node, "transparency") > 0;
    settings.adjustSpacing = KeyboardOptionalInt(*node, "adjust-spacing") > 0;
    settings.minimalSpacing =
        UIBuilderUtils::GetAttributeInt("minimal-spacing", node, nullptr, 0, shared.mNumericConstants);

    std::string folder =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*imagePath), shared.mTextConstants);
    // This second pass runs on the result of the first, so a text constant may itself contain
    // "__SIZE__".
    folder = UIBuilderUtils::ResolveConstants(folder, {{"__SIZE__", shared.mSizeText}});

    auto keyboard = std::make_unique<Keyboard>(name, shared.mGenerator, settings);
    std::string found;
    // The folder is located by looking for its info.txt, and the directory of the file found is
    // the one scanned. If nothing is found, the empty folder name makes ScanKeyFolder throw.
    CSingleton<Resources>::GetInstance()->FindFile(folder + "/info.txt", found, true);
    keyboard->ScanKeyFolder(
        found.empty() ? std::string() : std::filesystem::path(found).parent_path().string(), nbKeys);
    return keyboard;
}

void Keyboard::ScanKeyFolder(const std::string& folder, int nbKeys)
{
    mKeys.clear();
    if (folder.empty())
        ThrowCException("Keyboard " + getName().toStdString() + " : no key folder with an info.txt",
                        {kSource});
    // End of the accepted range, itself excluded: first note 36 with 49 keys accepts 36 to 84. The
    // 64-bit type keeps the sum from wrapping around in 32 bits.
    const std::int64_t last = static_cast<std::int64_t>(mMidiFirst) + nbKeys;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.is_directory())
            continue;
        const std::string path = entry.path().string();
        const std::vector<std::string> fields = SplitKeyFileName(entry.path().filename().string());
        // Files with fewer than five fields, such as info.txt, are passed over silently. From five
        // fields on, a wrong word in the name is an error.
        if (fields.size() < 5)
            continue;
        if (fields[0] != "key" || fields[3] != "bounds")
        {
            // The map is emptied before throwing so that no partly filled set of keys is left
            // behind.
            mKeys.clear();
            ThrowCException(kMalformedKeyName + path, {kSource, 227});
        }
        const int note = std::stoi(fields[2]);
        // Pictures of notes outside the range are ignored, so a folder may hold more keys than the
        // element asks for. This comes before the up/down check, which therefore covers wanted
        // notes only.
        if (note < static_cast<std::int64_t>(mMidiFirst) || note >= last)
            continue;
        // The cast drops the fraction: a factor of 0.5 turns 121 into 60.
        const int x = static_cast<int>(mScaleKeysPosX * static_cast<float>(std::stoi(fields[4])));
        if (fields[1] != "up" && fields[1] != "down")
        {
            mKeys.clear();
            ThrowCException(kMalformedKeyName + path, {kSource, 221});
        }
        // The up and down pictures of a note share one entry, created by whichever file is listed
        // first. Directory order therefore does not matter, and the map itself sorts by note.
        KeyInfo& info = mKeys[static_cast<std::uint32_t>(note)];
        if (fields[1] == "up")
        {
            info.upPath = path;
            info.upX = x;
        }
        else
        {
            info.downPath = path;
            info.downX = x;
        }
    }
    // This counts notes, not files. As the scan accepts just nbKeys different notes, an equal
    // count also means that the range has no gaps.
    if (static_cast<std::int64_t>(mKeys.size()) != nbKeys)
        ThrowCException("Nb keys in xml (" + std::to_string(nbKeys) +
                            ") is different of nb resources files (" + std::to_string(mKeys.size()) + ")",
                        {kSource, 94});
    if (!mKeys.empty() && mKeys.begin()->first != mMidiFirst)
        ThrowCException("Midi Note found in xml (" + std::to_string(mMidiFirst) + ") is not in the file (" +
                            std::to_string(mKeys.begin()->first) + ")",
                        {kSource, 96});
}

bool Keyboard::IsBlackNote(std::uint32_t note)
{
    // The remainder is the semitone above C: 60 gives 0 and is white, 61 gives 1 and is black.
    switch (note % 12)
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

KeyboardKey* Keyboard::GetKey(std::uint32_t note) const
{
    const auto found = mKeys.find(note);
    // Null both for a note outside the keyboard and for one whose component has not been created
    // yet.
    return found != mKeys.end() ? found->second.key : nullptr;
}

// ---------------------------------------------------------------- building and layout

void Keyboard::InitAsynchronouslyAtTheEnd()
{
    SmartComponent::InitAsynchronouslyAtTheEnd();
    // Order matters when this runs again: notes are ended while the old keys can still be written,
    // then the pointers are cleared, and only then are the old components removed, so mKeys never
    // points at a removed key.
    ReleaseAllKeys();
    for (auto& entry : mKeys)
    {
        if (entry.second.key != nullptr)
            entry.second.key->RemoveListener(this);
        entry.second.key = nullptr;
    }
    RemoveAllAttachedComponents();
    if (mKeys.empty())
        return;

    // All keys are built here before one is added to the keyboard. If a key throws, for example
    // over a discrete parameter, none has been attached and the pointers in mKeys are still null.
    std::vector<std::unique_ptr<KeyboardKey>> keys;
    std::uint32_t n = 0;
    for (auto& [note, info] : mKeys)
    {
        auto key =
            std::make_unique<KeyboardKey>(getName().toStdString() + "_" + std::to_string(note), mGenerator,
                                          static_cast<std::uint32_t>(mFirstParamId) + n++, note);
        key->SetHoverColour(juce::Colour(0x00FFFFFFu));
        key->SetClickedOnPress(true);
        key->SetResizeMode(kResizeScale);
        if (key->GetParameterController(DeclarativeUI::IViewControlled::kNoParamId)->IsDiscrete())
            ThrowCException(
                "Do not use a discrete parameter for Keyboard keys - it makes the top part of the keys "
                "inactive due to a velocity < 0.5",
                {"KeyboardKey", 31});
        key->AddImage("img-on", info.downPath, true);
        key->AddImage("img-hover-on", info.downPath, true);
        key->AddImage("img-off", info.upPath, true);
        key->AddImage("img-hover-off", info.upPath, true);
        keys.push_back(std::move(key));
    }

    const KeyInfo& lowest = mKeys.begin()->second;
    // Moves the lowest key to the left edge. If its pictures start at 478 (down) and 480 (up), 478
    // is taken off every position, leaving 0 and 2. On a second run the minimum is already 0, so
    // the positions do not shift again.
    mOriginX = std::min(lowest.downX, lowest.upX);
    for (auto& entry : mKeys)
    {
        entry.second.downX -= mOriginX;
        entry.second.upX -= mOriginX;
    }

    const std::size_t half = mKeys.size() / 2;
    std::size_t index = 0;
    for (auto& [note, info] : mKeys)
    {
        std::unique_ptr<KeyboardKey>& key = keys[index];
        key->AddListener(this);
        key->setVisible(true);
        // In JUCE, -1 puts a child in front of its siblings and 0 puts it behind them. Without
        // transparency, lower keys thus lie over higher ones. With it, the lower half stacks
        // upwards: four keys end up, front to back, as second, first, third, fourth.
        addChildComponent(key.get(), mTransparency && index < half ? -1 : 0);
        int width = 0;
        int height = 0;
        key->GetImageInfo("img-off", width, height);
        // UpdateChildBounds depends on these bounds: it skips a key without width and reads the
        // key's x back from the component.
        key->setBounds(info.upX, 0, width, height);
        info.key = key.get();
        AttachComponent(std::move(key));
        ++index;
    }
    UpdateChildBounds();
}

void Keyboard::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    // Setting bounds during the layout can lead back here; the flag stops such a nested call from
    // starting another pass.
    if (mInLayout)
        return;
    mInLayout = true;
    const float height = static_cast<float>(getHeight());
    for (auto& [note, info] : mKeys)
    {
        if (info.key == nullptr || info.key->getWidth() <= 0)
            continue;
        info.pressedX = info.releasedX = info.key->getX();
        int w = 0;
        int h = 0;
        if (info.key->GetImageInfo("img-on", w, h) && h > 0)
        {
            // Fits the picture to the keyboard's height and keeps its proportions: a 40 x 200
            // picture on a keyboard 100 high becomes 20 x 100. The pressed and released pictures
            // are scaled separately because their sizes may differ.
            const float scale = height / static_cast<float>(h);
            info.pressedWidth = static_cast<int>(static_cast<float>(w) * scale);
            info.pressedHeight = static_cast<int>(static_cast<float>(h) * scale);
        }
        if (info.key->GetImageInfo("img-off", w, h) && h > 0)
        {
            const float scale = height / static_cast<float>(h);
            info.releasedWidth = static_cast<int>(static_cast<float>(w) * scale);
            info.releasedHeight = static_cast<int>(static_cast<float>(h) * scale);
        }
        ApplyKeyGeometry(note, false);
    }
    if (mAdjustSpacing)
        AdjustSpacing();
    mInLayout = false;
}

void Keyboard::AdjustSpacing()
{
    std::map<std::uint32_t, int> gaps;
    for (const auto& [note, info] : mKeys)
    {
        // The note is compared with the distance first because the numbers are unsigned: for note
        // 0 the subtraction would wrap around to a huge note.
        if (IsBlackNote(note) || info.key == nullptr || note < PreviousWhiteDistance(note))
            continue;
        const auto previous = mKeys.find(note - PreviousWhiteDistance(note));
        if (previous == mKeys.end())
            continue;
        // Space between the right edge of the previous white key and this one: a key at 23 after
        // one at 0 that is 20 wide has a gap of 3. It is negative if they overlap.
        gaps[note] = info.pressedX - previous->second.pressedX - previous->second.pressedWidth;
    }
    int smallest = 1000;
    for (const auto& gap : gaps)
        smallest = std::min(smallest, gap.second);
    // All gaps are brought to the smallest one found, but not below the configured minimum.
    const int spacing = std::max(smallest, mMinimalSpacing);
    for (const auto& [note, gap] : gaps)
    {
        if (gap == spacing)
            continue;
        const std::uint32_t previousNote = note - PreviousWhiteDistance(note);
        KeyInfo& previous = mKeys[previousNote];
        // Only the width of the left-hand key changes; positions stay put, so the gaps measured
        // above remain valid during the loop. With a gap of 3 and a spacing of 1 it grows by 2; a
        // gap below the spacing makes it narrower.
        previous.pressedWidth += gap - spacing;
        previous.releasedWidth += gap - spacing;
        ApplyKeyGeometry(previousNote, false);
    }
}

void Keyboard::ApplyKeyGeometry(std::uint32_t note, bool pressed)
{
    const auto found = mKeys.find(note);
    if (found == mKeys.end() || found->second.key == nullptr)
        return;
    const KeyInfo& info = found->second;
    if (pressed)
        info.key->setBounds(info.pressedX, 0, info.pressedWidth, info.pressedHeight);
    else
        info.key->setBounds(info.releasedX, 0, info.releasedWidth, info.releasedHeight);
}

// ---------------------------------------------------------------- playing

int Keyboard::ComputeVelocity(bool isBlack, bool keepRatio, int y, int height)
{
    // Avoids a division by zero; a key without height gives full velocity.
    if (height <= 0)
        return 127;
    float ratio = static_cast<float>(y) / static_cast<float>(height);
    // Black keys reach full velocity halfway down the given height: at y = 25 of 100 the ratio is
    // 0.5, and from y = 50 on it is clamped to 1.
    if (isBlack && !keepRatio)
        ratio = 2.0f * static_cast<float>(y) / static_cast<float>(height);
    // The lower limit keeps a press at the very top at velocity 1, since 0 would mean note off.
    // The fraction is dropped: a ratio of 0.5 gives 63.
    return static_cast<int>(std::clamp(ratio, 1.0f / 127.0f, 1.0f) * 127.0f);
}

void Keyboard::WriteKey(KeyInfo& info, float value)
{
    auto* controller = info.key->GetParameterController(DeclarativeUI::IViewControlled::kNoParamId);
    GetLogger().Log("gui_event", CLog::Notice, "Keyboard key clicked, param:", controller->GetParamName(),
                    " velocity:", value);
    // Every BeginEdit must be paired with an EndEdit, so the catch block ends the edit before
    // passing the exception on. The key pointer must not be null; both callers check it first.
    controller->BeginEdit();
    try
    {
        info.key->SetNotifiedValues(true, value);
    }
    catch (...)
    {
        controller->EndEdit();
        throw;
    }
    controller->EndEdit();
}

void Keyboard::NoteOnMouse(std::uint32_t note, int velocity, std::uint32_t parentKey)
{
    const auto found = mKeys.find(note);
    // An unknown note is rejected before anything changes, so the note that the press already
    // holds goes on sounding.
    if (found == mKeys.end() || found->second.key == nullptr)
    {
        GetLogger().Log("midi", CLog::Error,
                        "Keyboard:316 [ NoteOnMouse ] Midi Note sent not enabled on "
                        "Keyboard\n[LOG] ## inKeyNum = ",
                        note, "\n[LOG] ## inParentKey = ", parentKey);
        return;
    }
    // A press holds one note at a time: whatever it still holds goes off
    // first, so no key is left sounding.
    if (const auto held = mSoundingNotes.find(parentKey);
        held != mSoundingNotes.end() && held->second != note)
        NoteOffMouse(parentKey);
    // Recorded before the write, so that a later release can still end the note if the write
    // throws. After pressing 60 and gliding to 62 the entry is 60 -> 62.
    mSoundingNotes[parentKey] = note;
    WriteKey(found->second, static_cast<float>(velocity) * (1.0f / 127.0f));
}

void Keyboard::NoteOffMouse(std::uint32_t parentKey)
{
    const auto sounding = mSoundingNotes.find(parentKey);
    // kNoNote must never be a note in mKeys: a press without an entry has to leave through the
    // branch below, because the erase further down needs a real entry.
    const std::uint32_t note = sounding != mSoundingNotes.end() ? sounding->second : kNoNote;
    const auto found = mKeys.find(note);
    if (found == mKeys.end() || found->second.key == nullptr)
    {
        GetLogger().Log("midi", CLog::Error,
                        "Keyboard:331 [ NoteOffMouse ] Midi Note sent not enabled on "
                        "Keyboard\n[LOG] ## inParentKey = ",
                        parentKey);
        return;
    }
    // Erased before the write, so a failing write does not leave the note recorded as held.
    mSoundingNotes.erase(sounding);
    WriteKey(found->second, 0.0f);
}

void Keyboard::ReleaseAllKeys()
{
    // Takes the first entry anew each time, because NoteOffMouse erases from the map and would
    // invalidate an iterator kept across the call.
    while (!mSoundingNotes.empty())
    {
        const std::uint32_t parent = mSoundingNotes.begin()->first;
        const bool written =
            GuardGuiCallback("ReleaseAllKeys", this, [this, parent] { NoteOffMouse(parent); });
        // A key that could not be written must not keep the loop going.
        if (!written || mSoundingNotes.count(parent) != 0)
            mSoundingNotes.erase(parent);
    }
}

void Keyboard::OnKeyClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* key = dynamic_cast<KeyboardKey*>(component);
    if (key == nullptr || key->getHeight() <= 0)
        return;
    const int velocity =
        ComputeVelocity(IsBlackNote(key->GetNote()), false, event.getPosition().y, key->getHeight());
    // The pressed key is its own parent here; a later drag changes the note but keeps this parent.
    NoteOnMouse(key->GetNote(), velocity, key->GetNote());
}

void Keyboard::OnKeyReleased(SmartComponent* component)
{
    if (auto* key = dynamic_cast<KeyboardKey*>(component))
        NoteOffMouse(key->GetNote());
}

void Keyboard::OnKeyDragged(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* key = dynamic_cast<KeyboardKey*>(component);
    if (key == nullptr)
        return;
    // JUCE keeps sending drag events to the key that was pressed, with positions relative to it.
    // Adding the key's own position gives keyboard coordinates.
    const juce::Point<int> at = event.getPosition() + key->getPosition();
    auto* target = dynamic_cast<KeyboardKey*>(getComponentAt(at));
    // Off the keys, the component found is the keyboard itself, another child or none; the cast
    // then gives null and the current note is held.
    if (target == nullptr || target->getHeight() <= 0)
        return;
    const auto sounding = mSoundingNotes.find(key->GetNote());
    // Moving within the sounding key must not strike it again, and a drag whose press holds no
    // note starts none.
    if (sounding == mSoundingNotes.end() || sounding->second == target->GetNote())
        return;
    GetLogger().Log("gui_event", CLog::Notice, "Drag kbd - release note ", sounding->second);
    // The old note ends before the new one starts. Both calls pass the original key as parent, so
    // the final release still finds the note.
    NoteOffMouse(key->GetNote());
    const float ratio = static_cast<float>(event.getPosition().y) / static_cast<float>(target->getHeight());
    const int velocity = static_cast<int>(std::clamp(ratio, 1.0f / 127.0f, 1.0f) * 127.0f);
    GetLogger().Log("gui_event", CLog::Notice, "Drag event from ", key->GetNote(), " to ", target->GetNote(),
                    "(velo:", velocity, ")");
    NoteOnMouse(target->GetNote(), velocity, key->GetNote());
}

void Keyboard::OnKeyStateChanged(SmartComponent* component)
{
    if (auto* key = dynamic_cast<KeyboardKey*>(component))
        ApplyKeyGeometry(key->GetNote(), key->GetToggleState());
}

void Keyboard::ComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    GuardGuiCallback("ComponentClicked", this, [&] { OnKeyClicked(component, event); });
}

void Keyboard::MouseReleased(SmartComponent* component, const juce::MouseEvent&)
{
    GuardGuiCallback("MouseReleased", this, [&] { OnKeyReleased(component); });
}

void Keyboard::MouseDragged(SmartComponent* component, const juce::MouseEvent& event)
{
    GuardGuiCallback("MouseDragged", this, [&] { OnKeyDragged(component, event); });
}

void Keyboard::ComponentActivated(SmartComponent* component)
{
    GuardGuiCallback("ComponentActivated", this, [&] { OnKeyStateChanged(component); });
}

void Keyboard::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    // A keyboard hidden during a press may not receive the release, so its held notes are ended
    // here.
    if (!isVisible())
        ReleaseAllKeys();
}

} // namespace Velkaro::JuceVelkaroLib
