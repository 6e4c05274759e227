// The parameters as the remote console names them.
#include "wrapperlib/src/vst3/collaborators/ConsoleParamNames.h"

#include "wrapperlib/src/params/EditorParamLabels.h"

#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"

#include "basictools/Resources.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace Velkaro::WrapperLib
{
namespace
{

// Translates between names a user can see or type and the console's numeric ids, with the
// descriptors as the source of each slot's parameters. Exact look-up, listing and search read
// those tables directly. For slot 0 the search also consults a table of the names shown in the
// editor, which GetEditorNames builds on the first call and keeps in mEditorNames. SetControlNames
// drops that table, so the next look-up builds it again with the new control names. The table
// holds parameter names and not ids, so its users resolve each hit through GetParamIdFromFullName.
std::string Lowered(std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a non-ASCII byte can be in a signed char. Letters are folded byte by
    // byte, so a multi-byte UTF-8 letter is not folded as a whole.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::multimap<std::string, std::pair<std::string, std::string>>
ReadEditorParamNames(const std::string& folder)
{
    std::multimap<std::string, std::pair<std::string, std::string>> names;
    for (auto& [param, label] : ReadEditorParamLabels(folder))
    {
        // The key is made first because the next statement moves label away; the value keeps the
        // label's own spelling.
        std::string lowered = Lowered(label);
        names.emplace(std::move(lowered), std::make_pair(std::move(param), std::move(label)));
    }
    return names;
}

// Const for its callers although it fills the mutable cache. The reference it returns holds until
// SetControlNames drops the cache, so it must not be kept across that call.
const ConsoleParamNames::EditorNames& ConsoleParamNames::GetEditorNames() const
{
    if (mEditorNames)
        return *mEditorNames;
    std::string folder = mGuiFolder;
    if (folder.empty())
    {
        const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
        // Joined without a separator, so the resources path has to end in one for gui_xml to be a
        // folder inside it. Without a resources folder the table starts empty.
        folder = resources.empty() ? std::string() : resources + "gui_xml";
    }
    mEditorNames = folder.empty() ? EditorNames() : ReadEditorParamNames(folder);
    if (mControlNames.empty() || !mDescriptors.IsSlotMapped(0))
        return *mEditorNames;
    // A control named in code is named as its read-out names it, unless a
    // GUI file labels its parameter: then it is that label, listed already.
    std::set<std::string> labelled;
    for (const auto& entry : *mEditorNames)
        labelled.insert(entry.second.first);
    const EditorParamLabels labels(folder, mControlNames);
    for (const auto& entry : mControlNames)
    {
        const std::string& param = entry.first;
        std::uint32_t fullId = 0;
        if (labelled.count(param) != 0 || !mDescriptors.GetParamIdFromFullName(param, fullId))
            continue;
        if (std::optional<std::string> name = labels.LabelledNameOf(mDescriptors.GetDescriptor(fullId)))
        {
            std::string lowered = Lowered(*name);
            mEditorNames->emplace(std::move(lowered), std::make_pair(param, *std::move(name)));
        }
    }
    return *mEditorNames;
}

void ConsoleParamNames::SetControlNames(const EditorParamLabels::ControlNames& controlNames)
{
    mControlNames = controlNames;
    mEditorNames.reset();
}

bool ConsoleParamNames::ResolveConsoleParam(std::uint32_t slot, const std::string& name,
                                            std::uint32_t& fullId) const
{
    if (slot == 0)
        return mDescriptors.GetParamIdFromFullName(name, fullId);
    if (!mDescriptors.IsSlotMapped(slot))
        return false;
    // Looked up into a local, so that fullId keeps the caller's value when the name is not found.
    // Slot 2 and id 37 then give 2 * 1000000 + 37 = 2000037.
    std::uint32_t idInSlot = 0;
    if (!mDescriptors.FindParamIdByName(slot, name, idInSlot))
        return false;
    fullId = slot * 1000000u + idInSlot;
    return true;
}

ConsoleParamInfo ConsoleParamNames::GetConsoleParamInfo(std::uint32_t fullId) const
{
    const ParamDescriptor& descriptor = mDescriptors.GetDescriptor(fullId);
    ConsoleParamInfo info;
    info.mIsData = descriptor.mDefaultValue.IsData();
    info.mIsDiscrete = descriptor.mIsList || descriptor.GetItemCount() > 0;
    info.mValueCount = descriptor.GetItemCount();
    info.mMapping = descriptor.mMapping;
    return info;
}

std::vector<std::pair<std::string, std::uint32_t>>
ConsoleParamNames::GetConsoleParamNames(std::uint32_t slot) const
{
    const ParameterDescriptors& tables = mDescriptors.GetInstrumentParamDesc(slot);
    std::vector<std::pair<std::string, std::uint32_t>> names;
    // Each parameter under its id and, when it differs, the name the editor
    // and the host show.
    const auto add = [&names, slot](const ParamDescriptor& descriptor, std::uint32_t id)
    {
        names.emplace_back(descriptor.mName, slot * 1000000u + id);
        if (!descriptor.mDisplayName.empty() && descriptor.mDisplayName != descriptor.mName)
            names.emplace_back(descriptor.mDisplayName, slot * 1000000u + id);
    };
    for (std::uint32_t i = 0; i < tables.GetVstParamCount(); ++i)
        add(tables.GetDescriptor(i), i);
    // Internal parameters carry the top bit in their id, and the slot's offset is added below it:
    // slot 1, index 5 gives 0x80000000 + 1000005.
    for (std::uint32_t i = 0; i < tables.GetInternalParamCount(); ++i)
        add(tables.GetDescriptor(0x80000000u | i), 0x80000000u | i);
    return names;
}

std::vector<std::pair<std::string, std::uint32_t>>
ConsoleParamNames::FindConsoleParamsNamed(std::uint32_t slot, const std::string& name) const
{
    std::vector<std::pair<std::string, std::uint32_t>> found;
    // An empty name is turned away here, because it would equal the empty mDisplayName of every
    // parameter that has none.
    if (name.empty() || (slot != 0 && !mDescriptors.IsSlotMapped(slot)))
        return found;
    const auto add = [&found, this](std::uint32_t fullId)
    {
        for (const auto& entry : found)
            if (entry.second == fullId)
                return;
        const ParamDescriptor& descriptor = mDescriptors.GetDescriptor(fullId);
        found.emplace_back(descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName,
                           fullId);
    };
    const std::string lowered = Lowered(name);
    try
    {
        const ParameterDescriptors& tables = mDescriptors.GetInstrumentParamDesc(slot);
        const auto consider = [&](std::uint32_t id)
        {
            const ParamDescriptor& descriptor = tables.GetDescriptor(id);
            if (Lowered(descriptor.mName) == lowered || Lowered(descriptor.mDisplayName) == lowered)
                add(slot * 1000000u + id);
        };
        for (std::uint32_t i = 0; i < tables.GetVstParamCount(); ++i)
            consider(i);
        for (std::uint32_t i = 0; i < tables.GetInternalParamCount(); ++i)
            consider(0x80000000u | i);
    }
    catch (const std::exception&)
    {
        // A failure while reading the tables ends the search with what was found so far; the
        // editor's names are then not tried.
        return found;
    }
    if (slot == 0)
    {
        // The editor shows the main instrument's controls.
        const auto [first, last] = GetEditorNames().equal_range(lowered);
        for (auto entry = first; entry != last; ++entry)
        {
            std::uint32_t fullId = 0;
            if (mDescriptors.GetParamIdFromFullName(entry->second.first, fullId))
                add(fullId);
        }
    }
    return found;
}

std::vector<std::pair<std::string, std::uint32_t>> ConsoleParamNames::GetConsoleEditorNames() const
{
    std::vector<std::pair<std::string, std::uint32_t>> names;
    const EditorNames& shown = GetEditorNames();
    if (shown.empty())
        return names;
    // A shown name that is an id or a host name in another letter case is
    // listed under that name already, and a look-up weighs both.
    std::set<std::string> own;
    try
    {
        const ParameterDescriptors& tables = mDescriptors.GetInstrumentParamDesc(0);
        const auto note = [&own](const ParamDescriptor& descriptor)
        {
            own.insert(Lowered(descriptor.mName));
            if (!descriptor.mDisplayName.empty())
                own.insert(Lowered(descriptor.mDisplayName));
        };
        for (std::uint32_t i = 0; i < tables.GetVstParamCount(); ++i)
            note(tables.GetDescriptor(i));
        for (std::uint32_t i = 0; i < tables.GetInternalParamCount(); ++i)
            note(tables.GetDescriptor(0x80000000u | i));
    }
    catch (const std::exception&)
    {
        return names;
    }
    // Steps from one distinct name to the next: upper_bound skips the other entries under the same
    // lowered key.
    for (auto entry = shown.begin(); entry != shown.end(); entry = shown.upper_bound(entry->first))
    {
        if (own.count(entry->first) != 0)
            continue;
        // A set, so that several controls of one parameter count once. Two controls named "Cutoff"
        // and "cutoff" on the same parameter give one id and the name is listed; on two parameters
        // they give two ids and the name is left out as ambiguous.
        std::set<std::uint32_t> ids;
        const auto [first, last] = shown.equal_range(entry->first);
        for (auto control = first; control != last; ++control)
        {
            std::uint32_t fullId = 0;
            if (mDescriptors.GetParamIdFromFullName(control->second.first, fullId))
                ids.insert(fullId);
        }
        // The spelling listed is that of the first entry under the lowered name.
        if (ids.size() == 1)
            names.emplace_back(entry->second.second, *ids.begin());
    }
    return names;
}

} // namespace Velkaro::WrapperLib
