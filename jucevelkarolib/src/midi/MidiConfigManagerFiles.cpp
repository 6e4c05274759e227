// MIDI preference files: the configurations of a ".prefmidi.xml" file in
// and out of the manager's list.
#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "jucevelkarolib/src/midi/SharedMidiConfigList.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/xml/XmlTools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kMidiFilesSource = "IMidiAssignmentManager";
// Counted in char units, so a name with multi-byte characters may be cut in the middle of one.
constexpr std::size_t kMaxConfigNameLength = 127;
// Imported names that are held get "_1" appended up to this length.
constexpr std::size_t kMaxSuffixedNameLength = 99;

// Logs at error level and returns nothing, so ReadAssignment can write "return
// LogMidiFileError(...)" to report a bad row and leave in one statement. The line number is the
// caller's __LINE__, which tells apart messages that share an operation name.
void LogMidiFileError(const char* operation, int line, const std::string& text)
{
    GetLogger().Log("midi", CLog::Error, kMidiFilesSource, ":", line, " [ ", operation, " ] ", text);
}

// Runs work, which reads or writes the configuration file at path; what it
// throws is logged as an error on verb ("parse" or "write") that file, and
// reads as a failure.
template <typename Work> bool MidiFileGuarded(const char* verb, const std::string& path, Work work)
{
    // The work runs at once on the calling thread, so the lambdas below may capture locals by
    // reference. A lock taken inside the work is released during unwinding, before the error is
    // logged here.
    try
    {
        return work();
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("description", CLog::Error, "[XML] Error on ", verb, " midi config file ", path,
                        " : ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("description", CLog::Error, "[XML] Error on ", verb, " midi config file ", path);
    }
    // Reached only after a catch. What the work changed before it threw is not undone here.
    return false;
}

// Leading decimal integer, blanks and a sign allowed; no digits reads as 0.
int32_t LeadingInteger(const char* text)
{
    // Text after the digits is ignored, so "12abc" reads as 12. Where long has 64 bits,
    // "3000000000" is clamped to 2147483647 instead of wrapping to a negative number in the cast.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

float LeadingNumber(const char* text)
{
    const float value = Velkaro::NumberText::LeadingFloat(text);
    // Infinity and NaN become 0, so the range arithmetic and the lround calls in ReadAssignment
    // only ever get finite numbers.
    return std::isfinite(value) ? value : 0.0f;
}

const char* AttributeText(const xml_tools::Node* node, const char* name)
{
    // Null means that the attribute is absent, which callers keep apart from an attribute with
    // empty text. The text is not copied.
    const xml_tools::Attribute* attribute = node->first_attribute(name);
    return attribute != nullptr ? attribute->value() : nullptr;
}

// "none" ... "global" are the takeover modes 0 to 5; -1 for other text.
int32_t TakeoverModeOf(const char* text)
{
    // The position in this table is the mode number stored in the assignment ("knob" gives 4), so
    // the order is part of the format and a new mode has to go at the end, with the loop bound
    // raised. The comparison is exact, so "Knob" gives -1.
    static constexpr const char* kModes[] = {"none", "hook", "scale", "legacy_relative", "knob", "global"};
    for (int32_t i = 0; i < 6; ++i)
        if (std::strcmp(text, kModes[i]) == 0)
            return i;
    return -1;
}

std::string FixedSix(float value)
{
    char text[32];
    // to_chars ignores the locale, so the decimal separator stays a point whatever the host has
    // set: 0.5 is written as "0.500000". It adds no terminating zero, hence the string is built
    // from the end pointer.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

bool IsBuiltInConfigName(const std::string& name)
{
    // The match is exact: "default" in lower case is an ordinary user configuration, which a load
    // may replace and a save may commit.
    return name == "Default" || name == "Empty";
}

// Reads one assignment row into config. All attributes are fetched first, then contradictory or
// unusable rows are logged and dropped before config is touched, so a bad row costs only itself.
// What remains goes either into the controller table or into one of the two number tables.
void ReadAssignment(MidiConfigData& config, const xml_tools::Node* node,
                    const MidiConfigManager::ParamNameResolver& resolver)
{
    const char* controllerText = AttributeText(node, "controller");
    const char* rpnText = AttributeText(node, "rpn");
    const char* nrpnText = AttributeText(node, "nrpn");
    const char* channelText = AttributeText(node, "channel");
    const char* paramIdText = AttributeText(node, "paramid");
    const char* paramText = AttributeText(node, "param");
    const char* takeoverText = AttributeText(node, "takeover");
    // -1 stands for an absent attribute here and for the number and channel below. Text without
    // digits reads as 0 instead, so controller="x" means controller 0.
    const int32_t controller = controllerText != nullptr ? LeadingInteger(controllerText) : -1;
    // A row with both "nrpn" and "rpn" counts as NRPN, and its "rpn" text is not read.
    const bool isNrpn = nrpnText != nullptr;
    const int32_t number =
        isNrpn ? LeadingInteger(nrpnText) : (rpnText != nullptr ? LeadingInteger(rpnText) : -1);
    const int32_t channel = channelText != nullptr ? LeadingInteger(channelText) : -1;
    const char* minText = AttributeText(node, "min");
    const char* maxText = AttributeText(node, "max");
    // A row without "min" or "max" covers the full range 0..1. Values outside are pulled in:
    // min="-0.2" gives 0 and max="1.5" gives 1.
    const float minimum = std::max(0.0f, minText != nullptr ? LeadingNumber(minText) : 0.0f);
    const float maximum = std::min(1.0f, maxText != nullptr ? LeadingNumber(maxText) : 1.0f);
    const char* relativeText = AttributeText(node, "isrelative");
    // Only the number 1 switches relative on, so isrelative="2" reads as false, whereas the flag
    // below accepts any number other than 0.
    const bool relative = relativeText != nullptr && LeadingInteger(relativeText) == 1;
    const char* byActionText = AttributeText(node, "sendrpnbyaction");
    const bool byAction = byActionText != nullptr && LeadingInteger(byActionText) != 0;

    constexpr const char* kReader = "GetMidiConfigsFromXmlDocument";
    if (paramIdText != nullptr && paramText != nullptr)
        return LogMidiFileError(kReader, __LINE__, " Can't have both 'param' and 'paramid' attributes.");
    // Names need the plug-in's parameter table, which only the controllers
    // file is read with; preference files name parameters by id.
    if (paramText != nullptr && !resolver)
        return LogMidiFileError(kReader, __LINE__,
                                "Can't use a param name in that context. Please use paramid instead.");
    int32_t namedId = -1;
    if (paramText != nullptr)
    {
        const uint32_t resolved = resolver(paramText);
        // The resolver's mark for an unknown name has to be caught before the cast below, where it
        // would turn into -1, the id that means no parameter.
        if (resolved == 0xFFFFFFFFu)
            return LogMidiFileError(kReader, __LINE__, std::string("Can't load param name ") + paramText);
        namedId = static_cast<int32_t>(resolved);
    }
    // An assignment that names no mode takes none: it jumps at once. Only
    // "global" follows the plug-in's setting.
    int32_t mode = 0;
    // The mode is settled before any table is written, so a misspelt mode drops the whole row
    // rather than leaving an assignment with a mode the file did not ask for.
    if (takeoverText != nullptr)
    {
        mode = TakeoverModeOf(takeoverText);
        if (mode < 0)
            return LogMidiFileError(kReader, __LINE__,
                                    std::string(" Unknown takeover mode : ") + takeoverText);
    }
    if (controller >= 0 && number >= 0)
        return LogMidiFileError(kReader, __LINE__,
                                " Error : We cannot have CC and RPN/NRPN assigned to the same param");
    // At most one of the two sources is present at this point. A row with neither goes on with -1.
    const int32_t paramId = paramIdText != nullptr ? LeadingInteger(paramIdText) : namedId;
    // After the check above, a row has a controller, a number or neither. One with neither also
    // comes this way, with controller -1, so that the key check decides on it.
    if (number < 0 || controller >= 0)
    {
        // Keys outside the table mean nothing: refused, the rest goes on.
        if (!MidiAssignmentConfig::IsValidKey(controller, channel))
            return LogMidiFileError(kReader, __LINE__,
                                    "assignment ignored: controller " + std::to_string(controller) +
                                        " channel " + std::to_string(channel));
        // The assignment comes first, then its range and flags. The entry is indexed directly only
        // because IsValidKey has accepted the pair above.
        config.AssignCC(controller, channel, paramId);
        config.SetCCRange(controller, channel, minimum, maximum);
        CCAssignment& entry = config.mCCAssignments[MidiAssignmentConfig::Key(controller, channel)];
        entry.mRelative = relative;
        entry.mTakeoverMode = mode;
        return;
    }
    // The key below is computed from channel and number without a further check, so a number past
    // the end of one channel's block would land in the next channel's.
    if (number >= static_cast<int32_t>(MidiConfigData::kRpnNumbers) || channel < 0 ||
        channel >= static_cast<int32_t>(MidiAssignmentConfig::kNbChannels))
        return LogMidiFileError(kReader, __LINE__,
                                "assignment ignored: number " + std::to_string(number) + " channel " +
                                    std::to_string(channel));
    // The parameter gives up its earlier assignment before the new entry is looked up, so the
    // reference below is taken from the table in its final state. When two rows name the same
    // number and channel, the later one overwrites the earlier.
    config.UnassignParam(paramId);
    RPNAssignment& entry =
        (isNrpn ? config.mNRPNAssignments
                : config.mRPNAssignments)[static_cast<uint32_t>(channel) * MidiConfigData::kRpnNumbers +
                                          static_cast<uint32_t>(number)];
    entry.mParamId = paramId;
    entry.mSendByAction = byAction;
    // The range is kept in whole steps of 0..16383 and GetRpnAssignment divides it back. For
    // example 0.5 x 16383 = 8191.5 is rounded to 8192, which reads back as about 0.50003.
    entry.mMinimum = static_cast<uint16_t>(std::lround(minimum * 16383.0f));
    // The upper end was only capped at 1 above, so a negative "max" is raised to 0 here, before
    // the cast to an unsigned type.
    entry.mMaximum = static_cast<uint16_t>(std::lround(std::max(maximum, 0.0f) * 16383.0f));
}

std::vector<MidiConfigData>
GetMidiConfigsFromXmlDocument(const xml_tools::Node* root,
                              const MidiConfigManager::ParamNameResolver& resolver)
{
    std::vector<MidiConfigData> configs;
    for (const xml_tools::Node* node = root->first_node("midiconfig"); node != nullptr;
         node = node->next_sibling("midiconfig"))
    {
        const char* name = AttributeText(node, "name");
        // A configuration without a "name" attribute is passed over with all its rows, and nothing
        // is logged.
        if (name == nullptr)
            continue;
        // The reference stays good while the rows are read because the vector grows only at the
        // next configuration.
        MidiConfigData& config = configs.emplace_back();
        config.mName = std::string(name).substr(0, kMaxConfigNameLength);
        for (const xml_tools::Node* assignment = node->first_node("assignment"); assignment != nullptr;
             assignment = assignment->next_sibling("assignment"))
            ReadAssignment(config, assignment, resolver);
    }
    return configs;
}

void WriteMidiConfigToXml(xml_tools::Document* document, xml_tools::Node* parent,
                          const MidiConfigData& config)
{
    xml_tools::Node* node = xml_tools::AppendNode(document, "midiconfig", parent);
    xml_tools::AppendAttribute(document, node, "name", config.mName);
    // Rows come out ordered by channel, then by controller. The number tables and the takeover
    // mode of each entry are not written, so a configuration that is saved and read again comes
    // back with mode 0 and without numbers.
    for (uint32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        for (uint32_t controller = 0; controller < MidiAssignmentConfig::kNbControllersPerChannel;
             ++controller)
        {
            // Controller 7 on channel 2, for example, is entry 7 + 130 x 2 = 267.
            const CCAssignment& entry =
                config.mCCAssignments[controller + MidiAssignmentConfig::kNbControllersPerChannel * channel];
            // Only assigned controllers get a row, and a reader takes a missing row as no
            // assignment.
            if (entry.mParamId == -1)
                continue;
            xml_tools::Node* row = xml_tools::AppendNode(document, "assignment", node);
            xml_tools::AppendAttribute(document, row, "controller", std::to_string(controller));
            xml_tools::AppendAttribute(document, row, "channel", std::to_string(channel));
            xml_tools::AppendAttribute(document, row, "paramid", std::to_string(entry.mParamId));
            xml_tools::AppendAttribute(document, row, "min", FixedSix(entry.mMinimum));
            xml_tools::AppendAttribute(document, row, "max", FixedSix(entry.mMaximum));
            xml_tools::AppendAttribute(document, row, "isrelative", entry.mRelative ? "1" : "0");
        }
}

} // namespace

// The flags argument is not used. The empty resolver makes ReadAssignment refuse rows that name
// their parameter by "param".
bool MidiConfigManager::LoadMIDIConfigs(const std::string& path, int)
{
    return LoadMIDIConfigs(path, false, ParamNameResolver());
}

bool MidiConfigManager::LoadControllerConfigs(const std::string& path, const ParamNameResolver& resolver)
{
    // The failure has already been caught and logged by MidiFileGuarded. It is turned back into an
    // exception here, so a caller never sees false from this method.
    if (!LoadMIDIConfigs(path, true, resolver))
        ThrowCException("Failed to load controller MIDI Config on file " + path,
                        ThrowSite{"jucevelkarolib/src/Midi/IMidiAssignmentManager"});
    return true;
}

bool MidiConfigManager::LoadMIDIConfigs(const std::string& path, bool controllerConfigs,
                                        const ParamNameResolver& resolver)
{
    return MidiFileGuarded(
        "parse", path,
        [&]() -> bool
        {
            auto document = std::make_unique<xml_tools::Document>();
            std::string text;
            const xml_tools::Node* root = xml_tools::LoadRootNode(path, document, text, false);
            if (root == nullptr)
            {
                LogMidiFileError("LoadMIDIConfigs", __LINE__,
                                 " Error on opening XML file : filename_plug_prefmidi = " + path);
                return false;
            }
            // The whole file is parsed before the lock is taken, so other users of the list do not
            // wait for it.
            std::vector<MidiConfigData> read = GetMidiConfigsFromXmlDocument(root, resolver);
            std::string current;
            {
                std::lock_guard<std::mutex> lock(mEditMutex);
                std::vector<MidiConfigData> controllers;
                // The shared list is const and may be in use by other instances, so the load works
                // on a copy of it. The user's list belongs to this manager and is changed in
                // place.
                if (controllerConfigs)
                    controllers = *mControllerConfigs;
                std::vector<MidiConfigData>& list = controllerConfigs ? controllers : mConfigs;
                for (MidiConfigData& config : read)
                {
                    // The built-in user configurations in memory stay.
                    if (!controllerConfigs && IsBuiltInConfigName(config.mName) &&
                        HasConfigIn(config.mName, list))
                        continue;
                    // The name needs a copy of its own: passing config.mName alongside
                    // std::move(config) could hand the callee a name that has already been moved
                    // away.
                    const std::string name = config.mName;
                    AddOrReplaceConfigIn(name, std::move(config), list);
                }
                // The finished copy is swapped in under the lock.
                if (controllerConfigs)
                    mControllerConfigs = SharedMidiConfigList::For(std::move(controllers));
                const xml_tools::Node* defaultNode = root->first_node("defaultmidiconfig");
                // This throws when the node is missing. The configurations have joined the list by
                // then and stay there, the call returns false, and the current configuration does
                // not change.
                xml_tools::ThrowNodeRequired(defaultNode, __FILE__, __LINE__, "defaultmidiconfig", path);
                current = xml_tools::GetAttributeValue(defaultNode, "name");
                // This runs for both kinds of load and always looks at the user's list. A blank
                // default name is turned into "Empty" only when the entry has just been added.
                if (std::none_of(mConfigs.begin(), mConfigs.end(),
                                 [](const auto& c) { return c.mName == "Empty"; }))
                {
                    mConfigs.emplace_back().mName = "Empty";
                    if (current.empty())
                        current = "Empty";
                }
            }
            // The lock scope has ended on purpose: SetCurrentConfig locks mEditMutex itself, and a
            // std::mutex locked twice by one thread is undefined behaviour, in practice a
            // deadlock.
            if (controllerConfigs)
                SetCurrentControllerConfig(current);
            else
                SetCurrentConfig(current);
            // The load also succeeds when the file's default names a configuration that the user's
            // list does not hold. SetCurrentConfig then refuses it and the previous one stays
            // current.
            return true;
        });
}

bool MidiConfigManager::SaveMIDIConfigs(const std::string& path)
{
    return MidiFileGuarded(
        "write", path,
        [&]() -> bool
        {
            // Held until the file is written, so the saved list and the default name belong to the
            // same state.
            std::lock_guard<std::mutex> lock(mEditMutex);
            // A modified working copy goes into the list first, since only the list is written
            // below. Edits made under a built-in name, or under no name, are not saved.
            if (!mCurrentConfigName.empty() && !IsBuiltInConfigName(mCurrentConfigName) &&
                mEditable->mModified)
            {
                // A copy is stored, under the current name whatever name the working copy bears.
                // The working copy keeps its modified flag; CommitCurrentConfig is what clears it.
                MidiConfigData committed = *mEditable;
                committed.mName = mCurrentConfigName;
                AddOrReplaceConfigIn(mCurrentConfigName, std::move(committed), mConfigs);
            }
            auto document = std::make_unique<xml_tools::Document>();
            xml_tools::Node* root = xml_tools::CreateDocument(document);
            if (root == nullptr)
            {
                LogMidiFileError("SaveMIDIConfigs", __LINE__, " Error on opening XML document.");
                return false;
            }
            // Written even when the current name is empty, because LoadMIDIConfigs fails on a file
            // without this node.
            xml_tools::Node* defaultNode = xml_tools::AppendNode(document.get(), "defaultmidiconfig", root);
            xml_tools::AppendAttribute(document.get(), defaultNode, "name", mCurrentConfigName);
            for (const MidiConfigData& config : mConfigs)
                WriteMidiConfigToXml(document.get(), root, config);
            if (!xml_tools::SaveFile(path, document))
            {
                LogMidiFileError("SaveMIDIConfigs", __LINE__,
                                 " Failed to save midi config pref on file " + path);
                return false;
            }
            return true;
        });
}

bool MidiConfigManager::ExportCurrentMIDIConfigOnFile(const std::string& path, const std::string& name)
{
    return MidiFileGuarded("write", path,
                           [&]() -> bool
                           {
                               // The work goes on with a copy, so edits made while the file is
                               // written do not reach it, and no lock is held here during the
                               // writing.
                               MidiConfigData copy = GetCurrentConfig(false);
                               copy.mName = name.substr(0, kMaxConfigNameLength);
                               auto document = std::make_unique<xml_tools::Document>();
                               xml_tools::Node* root = xml_tools::CreateDocument(document);
                               if (root == nullptr)
                               {
                                   LogMidiFileError("ExportCurrentMIDIConfigOnFile", __LINE__,
                                                    " Error on opening XML document.");
                                   return false;
                               }
                               // No default node is written, so such a file can be read back with
                               // ImportMIDIConfigFromFile, which asks for none, but not without
                               // error by LoadMIDIConfigs, which requires one.
                               WriteMidiConfigToXml(document.get(), root, copy);
                               if (!xml_tools::SaveFile(path, document))
                               {
                                   LogMidiFileError("ExportCurrentMIDIConfigOnFile", __LINE__,
                                                    " Failed to save midi config pref on file " + path);
                                   return false;
                               }
                               return true;
                           });
}

bool MidiConfigManager::ImportMIDIConfigFromFile(const std::string& path)
{
    return MidiFileGuarded(
        "parse", path,
        [&]() -> bool
        {
            auto document = std::make_unique<xml_tools::Document>();
            std::string text;
            const xml_tools::Node* root = xml_tools::LoadRootNode(path, document, text, false);
            if (root == nullptr)
            {
                LogMidiFileError("ImportMIDIConfigFromFile", __LINE__,
                                 " Error on opening XML file : filename_plug_prefmidi = " + path);
                return false;
            }
            // With the empty resolver a row that uses "param" is logged and dropped, while the
            // rest of its configuration is still imported.
            std::vector<MidiConfigData> read = GetMidiConfigsFromXmlDocument(root, ParamNameResolver());
            std::lock_guard<std::mutex> lock(mEditMutex);
            // Reads mConfigs, so it may only be called under the lock taken just above.
            const auto held = [this](const std::string& name) {
                return std::any_of(mConfigs.begin(), mConfigs.end(),
                                   [&name](const auto& c) { return c.mName == name; });
            };
            // Each configuration is added before the next one is named, so two of the same name
            // within one file also end up apart. A built-in name gets no special treatment:
            // "Default" arrives as "Default_1" when it is held, where LoadMIDIConfigs would skip
            // it.
            for (MidiConfigData& config : read)
            {
                // "_1" is appended while the name is held (A, A_1, A_1_1...).
                std::string name = config.mName.substr(0, kMaxConfigNameLength);
                // The length is tested before appending, so a held name of 99 characters still
                // grows once, to 101, and the loop then stops even if that name is held too.
                while (held(name) && name.size() <= kMaxSuffixedNameLength)
                    name += "_1";
                // A long name that is still held must not replace the
                // configuration it collides with: a numbered suffix takes the
                // place of its end instead.
                const std::string cut = name;
                // Every try starts again from cut, so suffixes do not pile up. A held name of 127
                // characters keeps its first 125 and gets "_1", then "_2" and so on, and stays
                // within 127. The loop ends because the list is finite and each number gives a
                // different name.
                for (int n = 1; held(name); ++n)
                {
                    const std::string suffix = "_" + std::to_string(n);
                    name = cut.substr(0, kMaxConfigNameLength - suffix.size()) + suffix;
                }
                config.mName = name;
                // The name is free at this point, so this appends and replaces nothing.
                AddOrReplaceConfigIn(name, std::move(config), mConfigs);
            }
            return true;
        });
}

std::vector<std::string> MidiConfigManager::GetConfigNames() const
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    std::vector<std::string> names;
    for (const MidiConfigData& config : mConfigs)
        names.push_back(config.mName);
    return names;
}

// Replaces the working copy with the list's configuration, so edits not yet committed to the list
// are lost: CommitCurrentConfig has to come first where they matter. The listeners are not told
// here; that is left to the caller through NotifyCurrentConfigChanged.
bool MidiConfigManager::SetCurrentConfig(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mEditMutex);
    const auto held =
        std::find_if(mConfigs.begin(), mConfigs.end(), [&name](const auto& c) { return c.mName == name; });
    // An unknown name leaves the working copy, the published table and the takeover states as they
    // were.
    if (held == mConfigs.end())
        return false;
    // Another configuration's controllers start from no remembered position.
    if (name != mCurrentConfigName)
        ResetTakeoverStates();
    // Set only after the comparison above, which needs the previous name. Choosing the current
    // configuration again therefore keeps the takeover states.
    mCurrentConfigName = name;
    // The takeover mode is the plug-in's setting, which the configurations
    // of the list (and their files) do not carry.
    const int32_t globalTakeoverMode = mEditable->mGlobalTakeoverMode;
    *mEditable = *held;
    // The assignment above has overwritten the mode with the list entry's, so the saved one is put
    // back before publishing.
    mEditable->mGlobalTakeoverMode = globalTakeoverMode;
    // The audio thread gets a copy of its own, because the working copy goes on being edited while
    // a published table must not change.
    Publish(std::make_unique<MidiConfigData>(*mEditable));
    return true;
}

namespace
{

// The entry of a configuration for an RPN (or NRPN) number on a channel;
// null when there is none, when the number or channel lies outside the
// table (it would read another channel's number), or when the
// configuration has no name: a configuration without a name is no
// configuration at all.
const RPNAssignment* FindNumberAssignment(const MidiConfigData& config, bool nonRegistered, uint32_t number,
                                          int32_t channel)
{
    // For example, number kRpnNumbers on channel 0 would give the same key as number 0 on channel
    // 1.
    if (config.mName.empty() || number >= MidiConfigData::kRpnNumbers || channel < 0 ||
        channel >= static_cast<int32_t>(MidiAssignmentConfig::kNbChannels))
        return nullptr;
    const uint32_t key = static_cast<uint32_t>(channel) * MidiConfigData::kRpnNumbers + number;
    const auto& table = nonRegistered ? config.mNRPNAssignments : config.mRPNAssignments;
    // Looked up with find, which leaves the table as it is when the key is absent. The pointer
    // returned leads into the table, so callers keep mEditMutex locked for as long as they use it.
    const auto found = table.find(key);
    return found == table.end() ? nullptr : &found->second;
}

} // namespace

bool MidiConfigManager::GetNumberAssignment(bool nonRegistered, uint32_t number, int32_t channel,
                                            int32_t& paramId, bool controllerSide) const
{
    // Taken before CurrentConfigHeld, which requires it, and kept until the id has been copied
    // out.
    std::lock_guard<std::mutex> lock(mEditMutex);
    const RPNAssignment* entry =
        FindNumberAssignment(CurrentConfigHeld(controllerSide), nonRegistered, number, channel);
    // paramId keeps the caller's value on failure, unlike in GetRpnAssignment, which sets it to -1
    // first.
    if (entry == nullptr)
        return false;
    paramId = entry->mParamId;
    return true;
}

bool MidiConfigManager::GetRPNAssignment(uint32_t number, int32_t channel, int32_t& paramId,
                                         bool controllerSide) const
{
    return GetNumberAssignment(false, number, channel, paramId, controllerSide);
}

bool MidiConfigManager::GetNRPNAssignment(uint32_t number, int32_t channel, int32_t& paramId,
                                          bool controllerSide) const
{
    return GetNumberAssignment(true, number, channel, paramId, controllerSide);
}

bool MidiConfigManager::GetRpnAssignment(bool nonRegistered, uint32_t number, int32_t channel,
                                         int32_t& paramId, float& minimum, float& maximum) const
{
    // Only the id is reset. When nothing is found, minimum and maximum keep what the caller put
    // in.
    paramId = -1;
    const auto find = [&](const MidiConfigData& config)
    {
        const RPNAssignment* found = FindNumberAssignment(config, nonRegistered, number, channel);
        // An entry with a negative id counts as none, so it does not stop the search from moving
        // on to the user's configuration.
        if (found == nullptr || found->mParamId < 0)
            return false;
        paramId = found->mParamId;
        // Turns the stored steps back into 0..1: 0 gives 0, 8192 gives about 0.50003 and 16383
        // gives exactly 1.
        minimum = static_cast<float>(found->mMinimum) / 16383.0f;
        maximum = static_cast<float>(found->mMaximum) / 16383.0f;
        return true;
    };
    // One lock covers both searches, so the two configurations are seen in the same state and
    // neither list can change while it is being walked.
    std::lock_guard<std::mutex> lock(mEditMutex);
    // The hardware's configuration holds the numbers its controls send.
    if (!mCurrentControllerConfigName.empty())
        for (const MidiConfigData& config : *mControllerConfigs)
            if (config.mName == mCurrentControllerConfigName)
            {
                // A controller configuration that has no entry for this number does not end the
                // search: the loop is left and the working copy is asked next.
                if (find(config))
                    return true;
                break;
            }
    // The user's files never get numbers from the writer, but one edited by
    // hand that names some keeps them working where the hardware's does not.
    return find(*mEditable);
}

} // namespace Velkaro::JuceVelkaroLib
