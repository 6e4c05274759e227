/*
 * Loads a VST3 plug-in and works on that one instance: it prints a description, restores and saves
 * state, chooses programs and sets parameters. Values set through the parameter objects reach the
 * plug-in's processor only with a processed block, so DeliverParameterChanges or a render has to
 * come between SetParameter and a save that should contain them. GetReportedValues and
 * WriteBackValues form a pair that carries values from one instance to another by position. A
 * load, lookup or file access that fails throws CHostError, and relative paths start from the
 * working folder.
 */
#include "tools/testhost/src/PluginSession.h"

#include "tools/testhost/src/HostError.h"
#include "tools/testhost/src/OutputFile.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cmath>

namespace Velkaro::TestHost
{
namespace
{
// An absolute path is returned as given. Existence is left to the callers, which word their own
// errors.
juce::File ResolvePath(const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path));
}

// Backslashes are doubled first; done later, that step would also double the ones added for quotes
// and line breaks. The name a"b is printed as "a\"b".
std::string Quoted(const juce::String& text)
{
    // Names are printed between double quotes on one line; quotes and line
    // breaks inside a name would make the report ambiguous to a script.
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n").toStdString() + "\"";
}

std::string FormatValue(float value)
{
    return juce::String(value, 6).toStdString();
}

// At most nine digits, so the largest index, 999999999, fits the int that std::stoi returns in
// FindParameter. A sign or space makes the key a name or id instead.
bool IsIndex(const std::string& key)
{
    return !key.empty() && key.size() < 10 && key.find_first_not_of("0123456789") == std::string::npos;
}

constexpr const char* kIdPrefix = "id:";
} // namespace

CPluginSession::CPluginSession(const std::string& bundlePath, double sampleRate, int blockSize)
    : mSampleRate(sampleRate), mBlockSize(blockSize)
{
    const juce::File bundle = ResolvePath(bundlePath);
    if (!bundle.exists())
        throw CHostError("bundle not found: " + bundlePath);

    // The manager takes ownership in addFormat; the raw pointer stays usable because mFormats
    // lives as long as the session.
    auto* format = new juce::VST3PluginFormat();
    mFormats.addFormat(format);

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        // A Linux bundle's binary must carry the bundle's own name; say so,
        // since a renamed bundle is the usual reason nothing is found.
        const juce::String binary = "Contents/x86_64-linux/" + bundle.getFileNameWithoutExtension() + ".so";
        if (bundle.isDirectory() && !bundle.getChildFile(binary).existsAsFile())
            throw CHostError("no VST3 plug-in found in " + bundlePath + " (expected " + binary.toStdString() +
                             ")");
        throw CHostError("no VST3 plug-in found in " + bundlePath);
    }

    juce::String error;
    mInstance = mFormats.createPluginInstance(*found[0], sampleRate, blockSize, error);
    if (mInstance == nullptr)
        throw CHostError("the plug-in in " + bundlePath + " failed to load: " +
                         (error.isEmpty() ? std::string("no reason given") : error.toStdString()));
    // Records rate and block size only; prepareToPlay is left to Render and
    // DeliverParameterChanges.
    mInstance->setRateAndBufferSizeDetails(sampleRate, blockSize);
}

CPluginSession::~CPluginSession()
{
    // The instance must go before the format manager that loaded its module.
    mInstance.reset();
}

// Writes one record a line, each starting with its kind. Bus numbers restart at 0 for the outputs,
// so a bus is identified by direction and number together.
void CPluginSession::Report(std::ostream& out, bool listParameters) const
{
    out << "plugin " << Quoted(mInstance->getName()) << " vendor "
        << Quoted(mInstance->getPluginDescription().manufacturerName) << " version "
        << Quoted(mInstance->getPluginDescription().version) << " midi-input "
        << (mInstance->acceptsMidi() ? "yes" : "no") << "\n";

    for (const bool isInput : {true, false})
    {
        for (int i = 0; i < mInstance->getBusCount(isInput); ++i)
        {
            const auto* bus = mInstance->getBus(isInput, i);
            out << "bus " << (isInput ? "input " : "output ") << i << " " << Quoted(bus->getName())
                << " channels " << bus->getNumberOfChannels() << " enabled "
                << (bus->isEnabled() ? "yes" : "no") << "\n";
        }
    }

    for (int i = 0; listParameters && i < mInstance->getNumPrograms(); ++i)
        out << "program " << i << " name " << Quoted(mInstance->getProgramName(i)) << "\n";

    const auto& parameters = mInstance->getParameters();
    for (int i = 0; listParameters && i < parameters.size(); ++i)
    {
        const auto* parameter = parameters[i];
        // Only hosted parameters carry an id of their own; for others the index is printed in its
        // place, which FindParameter accepts as a bare key.
        const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*>(parameter);
        const juce::String id = hosted != nullptr ? hosted->getParameterID() : juce::String(i);
        out << "parameter " << i << " id " << Quoted(id) << " name " << Quoted(parameter->getName(1024))
            << " default " << FormatValue(parameter->getDefaultValue()) << " value "
            << FormatValue(parameter->getValue()) << " text " << Quoted(parameter->getCurrentValueAsText())
            << "\n";
    }
    out.flush();
}

void CPluginSession::LoadState(const std::string& path)
{
    const juce::File file = ResolvePath(path);
    if (!file.existsAsFile())
        throw CHostError("state file not found: " + path);
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        throw CHostError("cannot read state file " + path);
    if (data.getSize() == 0)
        throw CHostError("state file is empty: " + path);
    if (IsVstPresetFile(path))
    {
        // Read as a host reads its preset files: the plug-in's component
        // state, then its controller's.
        struct CPresetVisitor final : juce::ExtensionsVisitor
        {
            explicit CPresetVisitor(const juce::MemoryBlock& preset) : mPreset(preset) {}
            // Runs during getExtensions and only for a VST3 instance; otherwise mLoaded stays
            // false and the load is refused.
            void visitVST3Client(const VST3Client& client) override { mLoaded = client.setPreset(mPreset); }
            const juce::MemoryBlock& mPreset;
            bool mLoaded = false;
        } visitor(data);
        mInstance->getExtensions(visitor);
        if (!visitor.mLoaded)
            throw CHostError("not a VST3 preset of this plug-in, or refused by it: " + path);
        return;
    }
    // The instance ignores data it cannot parse; refuse it here so a wrong
    // file is never reported as restored.
    if (juce::AudioProcessor::getXmlFromBinary(data.getData(), static_cast<int>(data.getSize())) == nullptr)
        throw CHostError("not a plug-in state file: " + path);
    SetState(data);
}

void CPluginSession::SaveState(const std::string& path)
{
    if (IsVstPresetFile(path))
    {
        struct CPresetVisitor final : juce::ExtensionsVisitor
        {
            void visitVST3Client(const VST3Client& client) override { mPreset = client.getPreset(); }
            juce::MemoryBlock mPreset;
        } visitor;
        mInstance->getExtensions(visitor);
        if (visitor.mPreset.getSize() == 0)
            throw CHostError("the plug-in gave no VST3 preset for " + path);
        WriteFileAtomically(path, visitor.mPreset.getData(), visitor.mPreset.getSize());
        return;
    }
    const juce::MemoryBlock data = GetState();
    WriteFileAtomically(path, data.getData(), data.getSize());
}

bool CPluginSession::IsVstPresetFile(const std::string& path)
{
    // The path may be relative, which File's ordinary constructor does not accept, hence the
    // unchecked one. The comparison ignores case, so "A.VSTPRESET" counts as well.
    return juce::File::createFileWithoutCheckingPath(juce::String(path)).hasFileExtension(".vstpreset");
}

// An empty result is an error here, so SaveState does not write a zero-byte file that LoadState
// would refuse.
juce::MemoryBlock CPluginSession::GetState()
{
    juce::MemoryBlock data;
    mInstance->getStateInformation(data);
    if (data.getSize() == 0)
        throw CHostError("the plug-in returned an empty state");
    return data;
}

// The call returns no result, so data the plug-in cannot use goes unnoticed here; LoadState tests
// the format beforehand.
void CPluginSession::SetState(const juce::MemoryBlock& data)
{
    mInstance->setStateInformation(data.getData(), static_cast<int>(data.getSize()));
}

Steinberg::Vst::IEditController* CPluginSession::GetEditController() const
{
    // The toolkit hands out the plug-in's component; a single-component
    // plug-in is its own edit controller.
    struct CComponentVisitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { mComponent = client.getIComponentPtr(); }
        void* mComponent = nullptr;
    } visitor;
    mInstance->getExtensions(visitor);
    auto* component = static_cast<Steinberg::FUnknown*>(visitor.mComponent);
    Steinberg::Vst::IEditController* controller = nullptr;
    // Null means no controller could be reached; callers then treat each parameter as having no
    // steps.
    if (component == nullptr ||
        component->queryInterface(Steinberg::Vst::IEditController::iid,
                                  reinterpret_cast<void**>(&controller)) != Steinberg::kResultOk)
        return nullptr;
    // queryInterface added a reference, given back here, so callers must not release the pointer
    // nor keep it beyond the instance.
    controller->release(); // the component keeps it alive
    return controller;
}

std::vector<double> CPluginSession::GetReportedValues() const
{
    // A session keeps a stepped parameter as its step (a VST3 stepped value
    // is step / step count), any other as its normalised value.
    auto* controller = GetEditController();
    const auto& parameters = mInstance->getParameters();
    std::vector<double> values;
    for (int i = 0; i < parameters.size(); ++i)
    {
        double value = parameters[i]->getValue();
        Steinberg::Vst::ParameterInfo info{};
        // A parameter with stepCount 4 at 0.75 is kept as round(0.75 * 4) = 3; stepCount 0 means
        // continuous and keeps 0.75. Rounding removes float error from the product.
        if (controller != nullptr && controller->getParameterInfo(i, info) == Steinberg::kResultOk &&
            info.stepCount > 0)
            value = std::round(value * info.stepCount);
        values.push_back(value);
    }
    return values;
}

std::vector<SScheduledChange> CPluginSession::WriteBackValues(const std::vector<double>& values)
{
    const auto& parameters = mInstance->getParameters();
    // Values are matched by position alone, so a different count is refused before anything is
    // written.
    if (static_cast<size_t>(parameters.size()) != values.size())
        throw CHostError("the new instance has " + std::to_string(parameters.size()) +
                         " parameters, the saved one had " + std::to_string(values.size()));
    auto* controller = GetEditController();
    std::vector<SScheduledChange> changes;
    for (int i = 0; i < parameters.size(); ++i)
    {
        double value = values[static_cast<size_t>(i)];
        Steinberg::Vst::ParameterInfo info{};
        const bool described =
            controller != nullptr && controller->getParameterInfo(i, info) == Steinberg::kResultOk;
        // Undoes the scaling of GetReportedValues: step 3 of 4 becomes 0.75 again. Without step
        // information the value stays untouched, as it was when kept.
        if (described && info.stepCount > 0)
            value /= info.stepCount;
        // Reaches the controller only; the processor's share is the change queued below, and its
        // time 0.0 makes Render apply it before the first block.
        if (described)
            controller->setParamNormalized(info.id, value);
        changes.push_back({parameters[i], static_cast<float>(value), 0.0});
    }
    return changes;
}

void CPluginSession::SetParameter(const SParameterSetting& setting)
{
    auto& parameter = ResolveParameter(setting.mKey);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(static_cast<float>(setting.mValue));
    parameter.endChangeGesture();
}

// Turns FindParameter's null into an error, so callers get a usable reference; it belongs to the
// instance and ends with it.
juce::AudioProcessorParameter& CPluginSession::ResolveParameter(const std::string& key) const
{
    auto* parameter = FindParameter(key);
    if (parameter == nullptr)
        throw CHostError("no parameter with index, name or id \"" + key + "\"");
    return *parameter;
}

void CPluginSession::SelectProgram(int program)
{
    // setCurrentProgram returns nothing, so the range is checked first; a plug-in with no programs
    // refuses even 0.
    if (program < 0 || program >= mInstance->getNumPrograms())
        throw CHostError("--program " + std::to_string(program) + ": the plug-in lists " +
                         std::to_string(mInstance->getNumPrograms()) + " programs");
    mInstance->setCurrentProgram(program);
    // The plug-in may take the choice on its own message thread; it has
    // taken it by the time it hands out its state, as a host that saves
    // the session after choosing a preset relies on.
    juce::MemoryBlock state;
    mInstance->getStateInformation(state);
}

void CPluginSession::DeliverParameterChanges()
{
    const int channels =
        std::max(mInstance->getTotalNumInputChannels(), mInstance->getTotalNumOutputChannels());
    // At least one channel, so a plug-in without audio channels still gets a valid buffer.
    // Cleared, it is the silent input, and the output is discarded.
    juce::AudioBuffer<float> buffer(std::max(channels, 1), mBlockSize);
    juce::MidiBuffer midi;
    mInstance->prepareToPlay(mSampleRate, mBlockSize);
    buffer.clear();
    mInstance->processBlock(buffer, midi);
    mInstance->releaseResources();
}

juce::AudioProcessorParameter* CPluginSession::FindParameter(const std::string& key) const
{
    // VST3 parameter ids are numbers too, so "id:<id>" picks by id alone;
    // a bare key is an index when it is one, else a name, else an id.
    const auto& parameters = mInstance->getParameters();
    const auto byId = [&](const std::string& id) -> juce::AudioProcessorParameter*
    {
        for (auto* parameter : parameters)
            if (const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*>(parameter))
                if (hosted->getParameterID().toStdString() == id)
                    return parameter;
        return nullptr;
    };
    // The prefix rules out the fallbacks: "id:7" never means index 7 and gives null when no id is
    // 7.
    if (key.rfind(kIdPrefix, 0) == 0)
        return byId(key.substr(std::string(kIdPrefix).size()));
    if (IsIndex(key))
    {
        const int index = std::stoi(key);
        // A number past the end is not an error yet: with 10 parameters, "1234" is still tried as
        // a name and then as an id.
        if (index < parameters.size())
            return parameters[index];
    }
    // Names need not be unique; the first match in host order wins.
    for (auto* parameter : parameters)
        if (parameter->getName(1024).toStdString() == key)
            return parameter;
    return byId(key);
}

} // namespace Velkaro::TestHost
