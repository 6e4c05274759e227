#pragma once

#include "basictools/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velkaro::WrapperLib
{

// One engine processor named by the main instrument's contents file.
struct ProcessorDescriptor
{
    // The engine library's file path, complete: "libpath" + "/lib" + "libname"
    // + ".so" (for example "./libzamProcessor.so"). Hosting strips a leading
    // "./" and finds the file through the resource folders; nothing more is
    // appended.
    std::string mType;
    std::string mName;   // the "instance" value: the processor's id in the plug-in
    int32_t mIndex = -1; // position in the list
    bool mIsMain = false;
};

// The engine processors of the process, in contents-file order. Appended only
// while the main instrument's contents file is read (under the loaders' one
// mutex) and read afterwards without a lock.
class ProcessorDescriptors : public CSingleton<ProcessorDescriptors>
{
public:
    static constexpr const char* kLibraryExtension = ".so";

    ProcessorDescriptors();
    ~ProcessorDescriptors() override;

    // The first record whose name equals name (an empty name finds a record
    // with an empty name); otherwise logs and gives the default record (empty
    // texts, index -1, not main).
    const ProcessorDescriptor& FindByName(std::string_view name) const;
    bool Contains(std::string_view name) const noexcept;

    // The first record whose library file name holds name as a substring
    // (an empty name gives the first record); otherwise logs and gives the
    // default record. An instrument loaded into a slot finds its engine so.
    const ProcessorDescriptor& FindByFullName(std::string_view name) const;

    // The first record flagged main, or null.
    const ProcessorDescriptor* FindMain() const noexcept;

    std::size_t GetCount() const noexcept { return mDescriptors.size(); }
    const ProcessorDescriptor& GetAt(std::size_t index) const { return mDescriptors.at(index); }
    const std::vector<ProcessorDescriptor>& GetAll() const noexcept { return mDescriptors; }
    const ProcessorDescriptor& GetDefault() const noexcept { return mDefault; }

    // The content loader's append; mIndex becomes the record's position.
    const ProcessorDescriptor& Add(const std::string& type, const std::string& name, bool isMain);

private:
    std::vector<ProcessorDescriptor> mDescriptors;
    ProcessorDescriptor mDefault;
};

} // namespace Velkaro::WrapperLib
