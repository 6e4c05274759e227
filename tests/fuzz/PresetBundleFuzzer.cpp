// Preset bundles: the input is the bundle file, imported into a files
// folder of its own. Oracles: the presets the list held stay first and
// unchanged; every file written lies in the folder and is one the bundle
// carried there, with content it carried for that place, and nothing is
// written next to the folder; a fully accepted bundle leaves exactly the
// carried files (the last one of each place, with its content);
// each of its presets is saved as a user preset two levels (pack, name)
// inside the presets folder, whatever its texts hold; its presets exported by our writer and imported again
// give the same presets, but for those the export reports as left out. Allocation cap and time bound:
// -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=300.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetBundle.h"
#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::FileToImport;
using Velkaro::JuceVelkaroLib::PresetBundle;
using Velkaro::JuceVelkaroLib::PresetData;

std::string BundleStoredForm(const PresetData& preset)
{
    PresetData copy = preset;
    return Velkaro::JuceVelkaroLib::WritePresetDataToString(copy);
}

std::vector<std::string> SortedStoredForms(const std::vector<PresetData>& presets, std::size_t from)
{
    std::vector<std::string> forms;
    for (std::size_t i = from; i < presets.size(); ++i)
        forms.push_back(BundleStoredForm(presets[i]));
    std::sort(forms.begin(), forms.end());
    return forms;
}

// Every file below the folder (any kind but folders), by absolute path, with
// its content.
std::map<std::string, std::string> BundleFilesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
         it.increment(error))
    {
        if (it->is_directory())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        files[it->path().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

PresetData BundleSentinel()
{
    PresetData preset;
    preset.mId.mName = "sentinel";
    preset.mParameterValues["sentinel"] = 0.25f;
    return preset;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A fresh place per input: the bundle file, and the folder its files go
    // to, with nothing else around them.
    const fs::path place = fs::path(Velkaro::Fuzz::ScratchFolder()) / "bundle";
    const fs::path folder = place / "samples";
    fs::remove_all(place);
    fs::create_directories(folder);
    const std::string bundle = (place / "input.bundle").string();
    {
        std::ofstream out(bundle, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    static const std::string sentinelForm = BundleStoredForm(BundleSentinel());
    std::vector<PresetData> presets{BundleSentinel()};
    std::vector<FileToImport> carried;
    const bool imported = PresetBundle::Import(
        bundle, presets,
        [&carried](PresetData&, std::vector<FileToImport>& files)
        { carried.insert(carried.end(), files.begin(), files.end()); },
        folder.string());

    FUZZ_EXPECT(!presets.empty() && BundleStoredForm(presets.front()) == sentinelForm,
                "an import changed the presets the list already held");
    std::map<std::string, std::string> written = BundleFilesBelow(place);
    written.erase(bundle);
    std::map<std::string, std::vector<std::string>> carriedAt;
    std::map<std::string, std::string> expected;
    for (const FileToImport& file : carried)
    {
        // A path without a parent folder is skipped, not written.
        if (fs::path(file.mFilePath).parent_path().empty())
            continue;
        const std::string at = PresetBundle::ResolveCarriedFilePath(file.mFilePath, folder.string());
        carriedAt[at].push_back(file.mFileContent);
        expected[at] = file.mFileContent;
    }
    for (const auto& [path, content] : written)
    {
        const auto it = carriedAt.find(path);
        FUZZ_EXPECT(it != carriedAt.end(), "an import wrote a file it did not carry: " + path);
        FUZZ_EXPECT(std::find(it->second.begin(), it->second.end(), content) != it->second.end(),
                    "a carried file was written with other content: " + path);
    }
    if (!imported)
        return 0;
    expected.erase(std::string());
    for (const auto& [path, content] : written)
        FUZZ_EXPECT(expected.at(path) == content, "a carried file is not the last one of its place: " + path);
    FUZZ_EXPECT(written.size() == expected.size(), "an import left out a carried file");

    const fs::path presetsRoot = place / "presets";
    for (std::size_t i = 1; i < presets.size(); ++i)
    {
        // As the preset manager saves an imported preset: as a user preset.
        Velkaro::JuceVelkaroLib::PresetDataId id = presets[i].mId;
        id.mIsFactory = false;
        const fs::path saved(Velkaro::JuceVelkaroLib::PresetDataId::GetFilePath(id, presetsRoot));
        const fs::path inside = saved.lexically_normal().lexically_relative(presetsRoot);
        const std::vector<fs::path> parts(inside.begin(), inside.end());
        FUZZ_EXPECT(parts.size() == 3 && parts[0] == "User" && parts[1] != ".." && parts[2] != "..",
                    "a preset would be saved at " + saved.string());
    }

    // Our own export of what came in reads back to the same presets.
    std::vector<PresetData> exported(presets.begin() + 1, presets.end());
    std::vector<std::string> omissions;
    const std::string again = (place / "again.bundle").string();
    FUZZ_EXPECT(PresetBundle::Export(again, exported, nullptr, &omissions), "our export failed");
    std::vector<PresetData> reread;
    const bool rereadWhole = PresetBundle::Import(again, reread, nullptr, folder.string());
    FUZZ_EXPECT(rereadWhole || exported.size() == omissions.size(), "our own bundle is refused");
    const std::vector<std::string> before = SortedStoredForms(exported, 0);
    const std::vector<std::string> after = SortedStoredForms(reread, 0);
    FUZZ_EXPECT(after.size() + omissions.size() == before.size(),
                "a preset our export kept did not read back");
    FUZZ_EXPECT(std::includes(before.begin(), before.end(), after.begin(), after.end()),
                "a preset read back from our export differs");
    return 0;
}
