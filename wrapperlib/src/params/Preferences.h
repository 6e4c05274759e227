#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

// The typed preference store of one processor slot: parameter values and
// data the instrument keeps across runs without putting them in presets,
// and numbers and texts the GUI remembers. Mirrored in one XML file, read
// and written as a whole:
//   <rootnode><param name= value=/><gui .../><guiStr .../><param name= data=/></rootnode>
// Data travels as standard Base64. One thread at a time; no lock.
class Preferences
{
public:
    static constexpr const char* kFileSuffix = "/tmp/plugin.pref.xml";
    // Bounds on what a (possibly damaged) file can make the store hold.
    static constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;
    static constexpr std::size_t kMaxDataBytes = 1024u * 1024u;

    virtual ~Preferences() = default;

    // The file becomes the parent folder of path + "/tmp/plugin.pref.xml".
    // A path without a folder is refused (false, the path left as it was):
    // preferences never land in a folder nobody chose.
    bool SetPrefFilePath(const std::string& path);
    const std::string& GetFilePath() const { return mFilePath; }

    void SetFloatPref(const std::string& name, float value);
    // The parameter entry of that name; false when there is none.
    bool GetFloatPref(const std::string& name, float& value) const;
    void SetDataPref(const std::string& name, const void* bytes, std::size_t count);
    // Drops a parameter entry, for a value back at its default.
    void RemoveParamPref(const std::string& name);
    void SetGuiFloatPref(const std::string& key, float value);
    bool GetGuiFloatPref(const std::string& key, float& value) const;
    void SetStringPref(const std::string& key, const std::string& value);
    bool GetStringPref(const std::string& key, std::string& value) const;

    // Replaces the whole content from the file. A name given twice keeps its
    // last value. false (with a log line) when the file is missing or
    // unreadable; entries read before a fault stay.
    bool Load();
    // Writes the whole content: the folder is created (private to the user)
    // and the file replaced atomically, so a failed save leaves the old file.
    bool Save() const;

    // Bytes cut or padded with zeros to a descriptor's size.
    static std::vector<uint8_t> FitToSize(const std::vector<uint8_t>& bytes, std::size_t size);

    static std::string EncodeBase64(const std::vector<uint8_t>& bytes);
    // Decodes until the first character outside the alphabet; false then.
    static bool DecodeBase64(const std::string& text, std::vector<uint8_t>& bytes, std::size_t maxBytes);
    // Shortest text that reads back as the same float, in the classic locale.
    static std::string FormatFloat(float value);

    std::vector<std::pair<std::string, float>> mParamValues;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> mParamData;
    std::map<std::string, float> mGuiValues;
    std::map<std::string, std::string> mGuiTexts;

private:
    std::string mFilePath;
};

} // namespace Velkaro::WrapperLib
