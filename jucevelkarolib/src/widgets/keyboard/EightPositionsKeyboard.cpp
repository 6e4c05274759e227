/*
 * Builds a piano keyboard from a folder of pictures and turns mouse actions on it into parameter
 * values. The constructor reads the folder into a map sorted by note, and
 * InitAsynchronouslyAtTheEnd later creates the key components from that map and places them. The
 * map holds plain pointers to the keys, while mTransformed owns them and scales them as one group.
 * Clicks, drags and releases pass through NoteOnMouse and NoteOffMouse to WriteVelocity. A key's
 * state change comes in through ComponentActivated, which also updates the key to its right, since
 * a key's picture depends on its neighbours.
 */
#include "jucevelkarolib/src/widgets/keyboard/EightPositionsKeyboard.h"

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/Resources.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

// The result has at least one part, even for an empty text, so callers may read parts[0] without a
// test. Two underscores in a row give an empty part between them.
std::vector<std::string> SplitOnUnderscore(const std::string& text)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text)
    {
        if (c == '_')
        {
            parts.push_back(part);
            part.clear();
        }
        else
            part.push_back(c);
    }
    parts.push_back(part);
    return parts;
}

// Whole decimal integers only: a picture or folder name is never half read.
int KeyboardNameNumber(const std::string& text, const std::string& where)
{
    char* end = nullptr;
    // strtol stops at the first character it cannot use, so "60b" leaves end on the "b" and is
    // refused. A number too large for long comes back as the limit of long, which the range test
    // refuses too; that test also keeps the cast to int lossless.
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || *end != '\0' || value < -100000 || value > 100000)
        ThrowCException("EightPositionsKeyboard: not an integer \"" + text + "\" in " + where,
                        {"EightPositionsKeyboard"});
    return static_cast<int>(value);
}

std::string ResolveSize(const std::string& path)
{
    const std::map<std::string, std::string> size = {
        {"__SIZE__", CSingleton<VelkaroImageManager>::GetInstance()->GetResolution()}};
    return UIBuilderUtils::ResolveConstants(path, size);
}

int KeyboardRequiredInt(const rapidxml::xml_node<char>* node, const char* name)
{
    const auto* attribute = node->first_attribute(name);
    if (attribute == nullptr)
        ThrowCException(std::string("Attribute (") + name + ") required not defined",
                        {"EightPositionsKeyboard"});
    return KeyboardNameNumber(xml_tools::ValueOf(*attribute), name);
}

// The fallback covers a missing attribute only; one that is present but malformed still throws.
int KeyboardOptionalInt(const rapidxml::xml_node<char>* node, const char* name, int fallback)
{
    const auto* attribute = node->first_attribute(name);
    return attribute != nullptr ? KeyboardNameNumber(xml_tools::ValueOf(*attribute), name) : fallback;
}

} // namespace

EightPositionsKeyboard::EightPositionsKeyboard(const std::string& name, const std::string& folder,
                                               std::uint32_t firstParamId, int midiFirst, int keyCount,
                                               float scaleKeysPosX,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               bool fit, bool transparency)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mParamControllerGenerator(generator),
      mFit(fit), mFirstParamId(firstParamId), mMidiFirst(midiFirst), mTransparency(transparency),
      mScaleKeysPosX(scaleKeysPosX), mTransformed(name + "_Transformed")
{
    // Reads mMidiFirst, which the initialiser list has set by now. It throws when the folder does
    // not match the wanted range, so a keyboard that exists has a complete map.
    FillMapKeysInfos(folder, keyCount);
    SetResizeMode(kResizeScale);
}

EightPositionsKeyboard::~EightPositionsKeyboard()
{
    // The order matters: listeners are removed while the keys are alive, then the container lets
    // go of its children and frees the keys it owns. The pointers in the map dangle from then on,
    // so the map is cleared last.
    for (auto& [note, info] : mMapKeysInfos)
    {
        (void)note;
        if (info.upperKey)
            info.upperKey->RemoveListener(this);
        if (info.lowerKey)
            info.lowerKey->RemoveListener(this);
    }
    mTransformed.removeAllChildren();
    mTransformed.RemoveAllAttachedComponents();
    mMapKeysInfos.clear();
}

void EightPositionsKeyboard::FillMapKeysInfos(const std::string& folderPath, int keyCount)
{
    std::string infoFile;
    std::string folder;
    // The folder is found through its info.txt; just the path before the last slash is used. If
    // the file is not found, folder stays empty, no key is read, and the count test at the end
    // throws for a keyboard that should have keys.
    if (CSingleton<Resources>::GetInstance()->FindFile(ResolveSize(folderPath) + "/info.txt", infoFile))
        folder = infoFile.substr(0, infoFile.find_last_of('/'));

    // Listed in name order, so the same folder builds the same keyboard on
    // every file system.
    std::vector<fs::path> entries;
    std::error_code error;
    if (!folder.empty())
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_directory(error))
                entries.push_back(entry.path());
    // This is text order, so "key_100" comes before "key_21". That does not disturb the keyboard,
    // because the map sorts by note number. Other folders placed beside the keys must sort after
    // them, as the walk below stops at the first one.
    std::sort(entries.begin(), entries.end());

    for (const fs::path& entry : entries)
    {
        const std::string name = entry.filename().string();
        const std::vector<std::string> parts = SplitOnUnderscore(name);
        if (parts[0] != "key" || parts.size() < 2)
        {
            GetLogger().Log("gui", CLog::Error, "EightPositionsKeyboard:402 [ FillMapKeysInfos ] ",
                            "Folder found in EightPositionsKeyboard path is not a key : ", name);
            // The key folders come first: the walk ends at the first other one.
            break;
        }
        const int note = KeyboardNameNumber(parts[1], name);
        // Folders outside the range are skipped, so one picture set can serve a smaller keyboard:
        // a first note of 36 with 25 keys takes notes 36 to 60.
        if (note < mMidiFirst || note >= mMidiFirst + keyCount)
            continue;
        std::vector<fs::path> files;
        for (const auto& file : fs::directory_iterator(entry, error))
            if (file.is_regular_file(error))
                files.push_back(file.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            // Two name forms are accepted: "pos_3_x_120" is picture 3 at x 120 of the upper part,
            // and "lower_pos_3_x_120" is the same for the lower part. A five-part name with
            // another first word counts as upper. Further parts are ignored, but a file that fits
            // neither form throws, so a key folder must hold nothing but pictures.
            const std::vector<std::string> bits = SplitOnUnderscore(file.stem().string());
            const std::string path = ResolveSize(file.string());
            int position = 0;
            int x = 0;
            bool lower = false;
            if (bits.size() >= 5 && bits[1] == "pos" && bits[3] == "x")
            {
                position = KeyboardNameNumber(bits[2], path);
                x = KeyboardNameNumber(bits[4], path);
                lower = bits[0] == "lower";
            }
            else if (bits.size() >= 4 && bits[0] == "pos" && bits[2] == "x")
            {
                position = KeyboardNameNumber(bits[1], path);
                x = KeyboardNameNumber(bits[3], path);
            }
            else
                ThrowCException("EightPositionsKeyboard bitmap name not well formed : "
                                "key_up_MIDI_bounds_POSXSTART_POSXEND " +
                                    path,
                                {"EightPositionsKeyboard"});
            // A key shows one of eight pictures; another number has no slot.
            if (position < 1 || position > EightPositionsKeyboardKey::kPositions)
                ThrowCException("EightPositionsKeyboard picture position outside 1..8 : " + path,
                                {"EightPositionsKeyboard"});
            // The entry is created at the first valid picture, so a key folder without pictures is
            // not counted and shows up in the test of the key count.
            KeyInfos& info = mMapKeysInfos[note];
            info.note = note;
            // File names count from 1, the arrays from 0.
            const auto slot = static_cast<std::size_t>(position - 1);
            (lower ? info.lowerPaths : info.upperPaths)[slot] = path;
            // The upper and lower parts share one x for each position. Names starting with "lower"
            // sort before those starting with "pos", so where both exist the value from the "pos"
            // file stays.
            info.x[slot] = x;
        }
    }
    // The notes in the map are distinct and inside the range, so a matching count also means there
    // are no gaps: 25 entries within 36 to 60 are each of those notes once. CreateKeys relies on
    // this when it numbers the parameters.
    if (static_cast<int>(mMapKeysInfos.size()) != keyCount)
        ThrowCException("Nb keys in xml (" + std::to_string(keyCount) +
                            ") is different of nb resources files (" + std::to_string(mMapKeysInfos.size()) +
                            ")",
                        {"EightPositionsKeyboard"});
    if (!mMapKeysInfos.empty() && mMapKeysInfos.begin()->first != mMidiFirst)
        ThrowCException("Midi Note found in xml (" + std::to_string(mMidiFirst) + ") is not in the file (" +
                            std::to_string(mMapKeysInfos.begin()->first) + ")",
                        {"EightPositionsKeyboard"});
}

std::unique_ptr<DeclarativeUI::SmartComponent>
EightPositionsKeyboard::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for eight-positions-keyboard " + name, {"EightPositionsKeyboard"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    if (parameters.currentParamId == -1 && parameters.paramIds.empty())
        ThrowCException(name + ": Missing required parameter .", {"EightPositionsKeyboard"});
    // The single current parameter wins over the list, of which just the first is used. It belongs
    // to the lowest key; the keys above take the ids that follow.
    const std::uint32_t first = parameters.currentParamId != -1
                                    ? static_cast<std::uint32_t>(parameters.currentParamId)
                                    : parameters.paramIds.front();
    const auto* path = node->first_attribute("img-path");
    if (path == nullptr)
        ThrowCException("Attribute (img-path) required not defined", {"EightPositionsKeyboard"});
    const std::string folder =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*path), shared.mTextConstants);
    const int midiFirst = KeyboardRequiredInt(node, "midi-first");
    const int keyCount = KeyboardRequiredInt(node, "nb-keys");
    const bool fit = KeyboardOptionalInt(node, "fit", 0) > 0;
    float scale = 1.0f;
    if (const auto* found = node->first_attribute("scale-keys-pos-x"))
        scale = Velkaro::NumberText::LeadingFloat(xml_tools::ValueOf(*found));
    const bool transparency = KeyboardOptionalInt(node, "transparency", 0) > 0;
    auto keyboard = std::make_unique<EightPositionsKeyboard>(name, folder, first, midiFirst, keyCount, scale,
                                                             shared.mGenerator, fit, transparency);
    // Without this attribute the black key's share of the height is measured from its picture at
    // the first click on a black key.
    if (node->first_attribute("black-key-height") != nullptr)
        keyboard->SetBlackKeyHeight(KeyboardRequiredInt(node, "black-key-height"));
    return keyboard;
}

// Null means that the note is outside the keyboard or that its keys have not been created. Other
// methods use this as the test for whether a neighbour exists.
EightPositionsKeyboardKey* EightPositionsKeyboard::GetUpperKey(int note) const
{
    const auto found = mMapKeysInfos.find(note);
    return found != mMapKeysInfos.end() ? found->second.upperKey : nullptr;
}

EightPositionsKeyboardKey* EightPositionsKeyboard::GetLowerKey(int note) const
{
    const auto found = mMapKeysInfos.find(note);
    return found != mMapKeysInfos.end() ? found->second.lowerKey : nullptr;
}

EightPositionsKeyboardKey* EightPositionsKeyboard::AsKey(DeclarativeUI::SmartComponent* component) const
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
    if (key == nullptr)
        return nullptr;
    // The pointer is compared as well as the note, because a key of another keyboard can carry the
    // same note number.
    const auto found = mMapKeysInfos.find(key->GetNote());
    return found != mMapKeysInfos.end() && (found->second.upperKey == key || found->second.lowerKey == key)
               ? key
               : nullptr;
}

void EightPositionsKeyboard::UpdateAfterChildrenLoading()
{
    if (mHasBlackKeyHeight && getHeight() > 0)
    {
        // The share is taken of the widget's own height: 90 of 150 gives 0.6. With a height of 0
        // the ratio stays unknown and is left to MeasureBlackKeyRatio.
        mBlackKeyRatio = static_cast<float>(mBlackKeyHeight) / static_cast<float>(getHeight());
        mBlackKeyRatioKnown = true;
    }
}

void EightPositionsKeyboard::InitAsynchronouslyAtTheEnd()
{
    // The first note's upper key exists once the keys have been built, so a second call does
    // nothing and cannot create them twice.
    if (mMapKeysInfos.empty() || mMapKeysInfos.begin()->second.upperKey)
        return;
    RemoveAllAttachedComponents();
    if (!DeclarativeUI::GuardGuiCallback("InitAsynchronouslyAtTheEnd", this, [this] { CreateKeys(); }))
    {
        // The rest of the GUI is built already: this keyboard stays empty.
        for (auto& [note, info] : mMapKeysInfos)
        {
            (void)note;
            // The map forgets the keys before the container frees them, including those that were
            // made before the failure. Later layout calls find null and leave these notes alone.
            info.upperKey = nullptr;
            info.lowerKey = nullptr;
        }
        mTransformed.RemoveAllAttachedComponents();
        return;
    }
    PlaceKeys();
}

void EightPositionsKeyboard::CreateKeys()
{
    // Counts the notes upwards from the lowest, which gives each its own parameter: with first
    // note 36, note 40 gets mFirstParamId + 4. The upper and lower parts of one key share the same
    // parameter.
    std::uint32_t index = 0;
    for (auto& [note, info] : mMapKeysInfos)
    {
        const std::string prefix = getName().toStdString() + "_" + std::to_string(note) + "_";
        // The container owns each key from its creation, so a key whose
        // construction fails half-way leaves no stray component behind.
        auto adopt = [this](std::unique_ptr<EightPositionsKeyboardKey> key)
        {
            EightPositionsKeyboardKey* raw = key.get();
            mTransformed.AttachComponent(std::move(key));
            return raw;
        };
        // Only white keys have a lower part, and only if its first picture exists; elsewhere
        // lowerKey stays null.
        if (IsWhiteNote(note) && !info.lowerPaths[0].empty())
            info.lowerKey = adopt(std::make_unique<EightPositionsKeyboardKey>(
                prefix + "Lower", note, mParamControllerGenerator, mFirstParamId + index));
        info.upperKey = adopt(std::make_unique<EightPositionsKeyboardKey>(
            prefix + "Upper", note, mParamControllerGenerator, mFirstParamId + index));
        for (int p = 1; p <= EightPositionsKeyboardKey::kPositions; ++p)
        {
            const auto slot = static_cast<std::size_t>(p - 1);
            // Positions must follow each other from 1: with pictures 1, 2 and 4, just the first
            // two are used. The paths are appended one by one, so a skipped slot would shift the
            // index of the pictures after it.
            if (info.upperPaths[slot].empty())
                break;
            info.upperKey->AddPositionPath(info.upperPaths[slot]);
            int w = 0;
            int h = 0;
            if (VelkaroImageManager::ReadPngSize(info.upperKey->GetKeyPositionImagePath(p - 1), w, h))
            {
                info.width[slot] = w;
                info.upperHeight[slot] = h;
            }
            // The content is as wide as the furthest right edge of an upper picture in any
            // position used, so a last key at x 700 with a width of 40 gives 740. These are
            // unscaled picture pixels.
            mContentWidth = std::max(mContentWidth, info.x[slot] + info.width[slot]);
            if (!info.lowerPaths[slot].empty() && info.lowerKey)
            {
                info.lowerKey->AddPositionPath(info.lowerPaths[slot]);
                if (VelkaroImageManager::ReadPngSize(info.lowerKey->GetKeyPositionImagePath(p - 1), w, h))
                {
                    info.width[slot] = w;
                    info.lowerHeight[slot] = h;
                }
            }
        }
        ++index;
    }
}

void EightPositionsKeyboard::PlaceKeys()
{
    addAndMakeVisible(mTransformed);
    mTransformed.toFront(false);

    const std::size_t count = mMapKeysInfos.size();
    std::size_t i = 0;
    for (auto& [note, info] : mMapKeysInfos)
    {
        const bool front = mTransparency && i < count / 2;
        for (EightPositionsKeyboardKey* key : {info.upperKey, info.lowerKey})
        {
            if (key == nullptr)
                continue;
            key->AddListener(this);
            // In JUCE, -1 inserts a child in front of its siblings and 0 behind them. With
            // transparency on, the left half is stacked upwards and the right half downwards,
            // which puts the middle on top.
            mTransformed.addAndMakeVisible(key, front ? -1 : 0);
        }
        UpdateKeyPositions(note);
        ++i;
    }
    const float renderScale = GetScale() > 0.0f ? GetScale() : 1.0f;
    // The container is laid out in picture pixels, as wide as the content; UpdateLayout then fits
    // it to the widget by a transform.
    mTransformed.setBounds(0, 0, std::max(mContentWidth, 0),
                           static_cast<int>(static_cast<float>(getHeight()) / renderScale));
    UpdateLayout();

    // The keys nearer the middle overlap the outer ones.
    auto front = [](EightPositionsKeyboardKey* key)
    {
        if (key != nullptr)
            key->toFront(false);
    };
    const int m = mMidiFirst;
    const int n = static_cast<int>(count);
    // Works from both ends towards the middle, and each toFront call covers what was raised
    // before. With 25 keys from 36, the first round raises the upper parts of 37 and 59 and the
    // lower parts of 36 and 60.
    for (int c = 0; c < n / 2; ++c)
    {
        front(GetUpperKey(m + c + 1));
        front(GetUpperKey(m + n - 2 - c));
        front(GetLowerKey(m + c));
        front(GetLowerKey(m + n - 1 - c));
        // Where two white keys touch with no black key between, such as E and F at 40 and 41, the
        // lower part just raised would cover the inner neighbour's upper part, so that one is
        // raised again.
        if (IsWhiteNote(m + c) && IsWhiteNote(m + c + 1))
            front(GetUpperKey(m + c + 1));
        if (IsWhiteNote(m + n - 1 - c) && IsWhiteNote(m + n - 2 - c))
            front(GetUpperKey(m + n - 2 - c));
    }
    // With an odd number of keys the loop never reaches the lower part of the middle key, which is
    // 48 in a range of 36 to 60.
    if (IsWhiteNote(m + n / 2))
        front(GetLowerKey(m + n / 2));
    SetResizeMode(kResizeRelative);
}

// Changes the picture only if the position differs or no valid image is shown yet, so repeated
// calls cost little. Null is allowed, as many keys have no lower part.
void EightPositionsKeyboard::ShowWantedPosition(EightPositionsKeyboardKey* key)
{
    if (key != nullptr &&
        (key->WantedPositionIndex() != key->GetPositionIndex() || !key->GetShownImage().isValid()))
        key->ShowPosition(key->WantedPositionIndex());
}

void EightPositionsKeyboard::UpdateKeyPositions(int note)
{
    // The note must already be in the map: the index operator would otherwise add an empty entry,
    // and the loops over the keys would meet it.
    KeyInfos& info = mMapKeysInfos[note];
    if (!info.upperKey)
        return;
    ShowWantedPosition(info.upperKey);
    ShowWantedPosition(info.lowerKey);
    // Both parts take x and width from the upper part's wanted position, so they stay aligned
    // while their heights differ. The clamp keeps the index inside the picture arrays.
    const auto u = static_cast<std::size_t>(
        std::clamp(info.upperKey->WantedPositionIndex(), 0, EightPositionsKeyboardKey::kPositions - 1));
    info.upperKey->setBounds(info.x[u], 0, info.width[u], info.upperHeight[u]);
    if (info.lowerKey)
        info.lowerKey->setBounds(info.x[u], 0, info.width[u], info.lowerHeight[u]);
}

void EightPositionsKeyboard::UpdateLayout()
{
    // The width stays below 1 until keys have been measured, so early resize calls end here and
    // the division below has a valid divisor.
    if (mContentWidth < 1)
        return;
    for (auto& [note, info] : mMapKeysInfos)
    {
        UpdateKeyPositions(note);
        for (EightPositionsKeyboardKey* key : {info.upperKey, info.lowerKey})
            if (key != nullptr)
                key->ShowPosition(key->GetPositionIndex());
    }
    // A widget 600 wide over content of 1200 gives 0.5. mScale is kept because MouseDragged needs
    // the same factor to turn key positions back into widget positions.
    mScale = static_cast<float>(getWidth()) / static_cast<float>(mContentWidth);
    const float s = mScale * mScaleKeysPosX;
    mTransformed.setTransform(juce::AffineTransform::scale(s));
    mTransformed.repaint();
    repaint();
}

void EightPositionsKeyboard::UpdateChildBounds()
{
    UpdateLayout();
}

void EightPositionsKeyboard::UpdateDisplayScale()
{
    UpdateLayout();
}

void EightPositionsKeyboard::ComponentActivated(DeclarativeUI::SmartComponent* component)
{
    EightPositionsKeyboardKey* key = AsKey(component);
    if (key == nullptr)
        return;
    const int note = key->GetNote();
    const bool down = key->GetToggleState();
    UpdateKeyPositions(note);
    // Tells both parts of a neighbour whether the key to its left is down, then lets it choose its
    // picture. The flag must be set first, since the wanted position is read right after it.
    auto pass = [this, down](int neighbour, bool white)
    {
        for (EightPositionsKeyboardKey* next : {GetUpperKey(neighbour), GetLowerKey(neighbour)})
            if (next != nullptr)
            {
                if (white)
                    next->SetLeftWhiteDown(down);
                else
                    next->SetLeftBlackDown(down);
                ShowWantedPosition(next);
            }
        UpdateKeyPositions(neighbour);
    };
    // A white key informs the next white key on its right: 60 tells 62, as 61 is black, while 64
    // tells 65 directly. A black key informs the white key just above it, so 61 tells 62. At the
    // right end the neighbour is null and nothing is passed on.
    if (IsWhiteNote(note))
    {
        if (GetUpperKey(note + 1) != nullptr && IsWhiteNote(note + 1))
            pass(note + 1, true);
        else if (GetUpperKey(note + 2) != nullptr)
            pass(note + 2, true);
    }
    else if (GetUpperKey(note + 1) != nullptr)
        pass(note + 1, false);
}

void EightPositionsKeyboard::MeasureBlackKeyRatio(const EightPositionsKeyboardKey& key)
{
    // Set before the image is examined, so the measurement is tried once; if it finds nothing, the
    // ratio keeps its earlier value.
    mBlackKeyRatioKnown = true;
    const juce::Image& image = key.GetShownImage();
    if (!image.isValid() || image.getHeight() < 11)
        return;
    bool seenOpaque = false;
    // Looks downwards from row 10 for the first fully transparent row below a visible one, which
    // is where the black key ends. In a picture 200 high whose key ends at row 119, row 120 gives
    // 120 / 200 = 0.6.
    for (int row = 10; row < image.getHeight(); ++row)
    {
        bool opaque = false;
        for (int column = 0; column < image.getWidth() && !opaque; ++column)
            opaque = image.getPixelAt(column, row).getAlpha() != 0;
        if (opaque)
            seenOpaque = true;
        else if (seenOpaque)
        {
            mBlackKeyRatio = static_cast<float>(row) / static_cast<float>(image.getHeight());
            return;
        }
    }
}

void EightPositionsKeyboard::ComponentClicked(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent& event)
{
    EightPositionsKeyboardKey* key = AsKey(component);
    if (key == nullptr)
        return;
    const bool black = !IsWhiteNote(key->GetNote());
    // This has to come before ComputeVelocity, which uses the ratio for a black key.
    if (!mBlackKeyRatioKnown && black)
        MeasureBlackKeyRatio(*key);
    NoteOnMouse(key->GetNote(), ComputeVelocity(black, false, event.y, key->getHeight()), key->GetNote());
}

int EightPositionsKeyboard::ComputeVelocity(bool isBlack, bool ignoreRatio, int y, int height)
{
    // The velocity grows towards the front edge of the key. On a black key 200 high with a ratio
    // of 0.6, the usable height is 120: y = 60 gives 63, and y = 150 is clamped to 127. A white
    // key gives 38 at y = 60.
    const float h = static_cast<float>(height) * (isBlack && !ignoreRatio ? mBlackKeyRatio : 1.0f);
    // The lower bound makes the result at least 1, because 0 is what NoteOffMouse writes for a
    // release. A height of 0 gives the full velocity.
    const float f = h > 0.0f ? std::clamp(static_cast<float>(y) / h, 0.0078740157f, 1.0f) : 1.0f;
    return static_cast<int>(127.0f * f);
}

void EightPositionsKeyboard::WriteVelocity(EightPositionsKeyboardKey& key, int velocity)
{
    const float value = static_cast<float>(velocity) / 127.0f;
    DeclarativeUI::IParameterController* controller =
        key.GetParameterController(DeclarativeUI::IViewControlled::kNoParamId);
    GetLogger().Log("gui_event", CLog::Notice,
                    "EightPositionsKeyboard key clicked, param:", controller->GetParamName(),
                    " velocity:", value);
    // The writes to the key's bindings sit between one BeginEdit and one EndEdit, so they form a
    // single edit.
    controller->BeginEdit();
    for (std::size_t i = 0; i < key.GetBindingCount(); ++i)
        key.SetParamValue(key.GetBinding(i).paramId, true, value);
    controller->EndEdit();
}

void EightPositionsKeyboard::NoteOnMouse(int note, int velocity, int parentNote)
{
    EightPositionsKeyboardKey* key = GetUpperKey(note);
    if (key == nullptr)
    {
        GetLogger().Log("midi", CLog::Error, "EightPositionsKeyboard:586 [ NoteOnMouse ] ",
                        "Midi Note sent not enabled on EightPositionsKeyboard\n[LOG] ## inKeyNum = ", note,
                        "\n[LOG] ## inParentKey = ", parentNote);
        return;
    }
    // The entry is filed under the key where the mouse went down, not the one that sounds. That
    // key goes on receiving the drag and release events, so it is the one by which the sounding
    // note is found again.
    mMouseNotes[parentNote] = note;
    WriteVelocity(*key, velocity);
}

void EightPositionsKeyboard::NoteOffMouse(int parentNote)
{
    const auto held = mMouseNotes.find(parentNote);
    // Without a held note, -1 is looked up, which has no key on a keyboard starting at 0 or above;
    // the call then ends in the log message.
    const int note = held != mMouseNotes.end() ? held->second : -1;
    EightPositionsKeyboardKey* key = GetUpperKey(note);
    if (key == nullptr)
    {
        GetLogger().Log("midi", CLog::Error, "EightPositionsKeyboard:601 [ NoteOffMouse ] ",
                        "Midi Note sent not enabled on EightPositionsKeyboard\n[LOG] ## key = ", note);
        return;
    }
    WriteVelocity(*key, 0);
    mMouseNotes.erase(parentNote);
}

void EightPositionsKeyboard::MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    // The key is the one first pressed; after a drag, NoteOffMouse releases the note that sounds
    // in its name.
    if (EightPositionsKeyboardKey* key = AsKey(component))
        NoteOffMouse(key->GetNote());
}

void EightPositionsKeyboard::MouseDragged(DeclarativeUI::SmartComponent* component,
                                          const juce::MouseEvent& event)
{
    EightPositionsKeyboardKey* key = AsKey(component);
    if (key == nullptr)
        return;
    // The event is relative to the pressed key, even when the mouse has left it. Adding the key's
    // position gives container coordinates, and multiplying by s gives those of the widget, which
    // getComponentAt expects: a key at 300 with event.x 20 gives 320, and 160 at a scale of 0.5.
    const juce::Point<int> p(key->getX() + event.x, key->getY() + event.y);
    const float s = mScale * mScaleKeysPosX;
    juce::Component* under =
        getComponentAt(juce::Point<float>(static_cast<float>(p.x), static_cast<float>(p.y)) * s);
    EightPositionsKeyboardKey* target = AsKey(dynamic_cast<DeclarativeUI::SmartComponent*>(under));
    if (target == nullptr)
        return;
    const auto held = mMouseNotes.find(key->GetNote());
    if (held == mMouseNotes.end())
        return;
    // Copied out because NoteOffMouse erases the entry before the new note starts.
    const int sounding = held->second;
    const int next = target->GetNote();
    if (next == sounding)
        return;
    const int yInTarget = p.y - target->getY();
    // The note changes only if the mouse has moved to the same side as the new key.
    // mLastDragPosition is updated on a change of note, not on each event, so small movements back
    // and forth do not switch between overlapping keys.
    const bool towards =
        (next > sounding && p.x > mLastDragPosition.x) || (next < sounding && p.x < mLastDragPosition.x);
    if (!towards)
    {
        const bool whiteTarget = IsWhiteNote(next);
        const bool whiteSounding = IsWhiteNote(sounding);
        // Moving straight down from a black key to a white one, or up from a white to a black,
        // also counts, even without sideways movement towards it. Keys lie at y = 0 in the
        // container, so the two y values can be compared.
        const bool down = whiteTarget && !whiteSounding && yInTarget > mLastDragPosition.y;
        const bool up = !whiteTarget && whiteSounding && yInTarget < mLastDragPosition.y;
        if (!down && !up)
            return;
    }
    mLastDragPosition = p;
    GetLogger().Log("gui_event", CLog::Notice, "Drag kbd - release note ", sounding);
    // The release must come first: both calls use the entry of the pressed key, and in the other
    // order the old note would be lost and the new one silenced.
    NoteOffMouse(key->GetNote());
    const int velocity = ComputeVelocity(!IsWhiteNote(next), false, yInTarget, target->getHeight());
    GetLogger().Log("gui_event", CLog::Notice, "Drag event from ", key->GetNote(), " to ", next,
                    "(velo:", velocity, ")");
    NoteOnMouse(next, velocity, key->GetNote());
}

} // namespace Velkaro::JuceVelkaroLib
