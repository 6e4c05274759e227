/*
 * Hands the plug-in the stored name as 16-bit text, and answers `queryInterface` for the
 * host-application and base interfaces with this same object, refusing to create other objects.
 */
#pragma once

// A host context that reports an application name and nothing else: the
// plug-in object reads the name at `initialize` to tell its hosts apart.

#include <cstddef>
#include <string>
#include <utility>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

namespace Velkaro::Testing
{

class NamedHostApplication final : public Steinberg::Vst::IHostApplication
{
public:
    explicit NamedHostApplication(std::string name) : mName(std::move(name)) {}

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override
    {
        std::size_t i = 0;
        // String128 has room for 128 characters, so index 127 is kept for the terminator: a
        // 200-character name is cut to its first 127. Each char is widened by itself, so names
        // should be plain ASCII.
        for (; i < mName.size() && i < 127; ++i)
            name[i] = static_cast<Steinberg::Vst::TChar>(mName[i]);
        name[i] = 0;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IHostApplication::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // No references are counted, so release never deletes the object; whoever creates it must keep
    // it alive while the plug-in holds the pointer.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::string mName;
};

} // namespace Velkaro::Testing
