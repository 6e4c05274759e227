#pragma once

#include "wrapperlib/src/velkaroprocessor/EngineProgram.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

// The host's factory programs made ready for the audio thread: each as the
// engine of the main slot takes it (EngineProgram), so that a program
// change a block brings sounds from its frame on without waiting for the
// message thread's load. Programs are made on the message thread when the
// host activates the instance, before its first block, and shared by every
// instance of the process that makes the same program for the same engine
// (they never change once made). The audio thread reads them through Find; a program
// stays alive as long as the instance does.
class PreparedPrograms
{
public:
    // Makes a program from its preset file; null when it cannot be made
    // (the program change then takes the message thread's road).
    using Make = std::function<std::shared_ptr<const EngineProgram>(const std::string& path)>;

    PreparedPrograms() = default;
    PreparedPrograms(const PreparedPrograms&) = delete;
    PreparedPrograms& operator=(const PreparedPrograms&) = delete;

    // Message thread: the programs to make, the host's program list's
    // paths in its order; `engine` tells apart engines whose packets
    // differ. The table the audio thread reads is made once, for the first
    // list; a later list of another length makes none.
    void List(const std::vector<std::string>& paths, const std::string& engine);
    // Message thread: makes the programs not yet made, shared ones taken
    // as they are, until `budget` programs have been read from their
    // files. Answers whether programs are left to make.
    bool MakeSome(const Make& make, std::size_t budget);
    bool IsListed() const noexcept { return mTable != nullptr; }

    // Audio thread: program number `program` of the list, null when it is
    // not made (yet, or at all). Never allocates or locks.
    const EngineProgram* Find(std::int32_t program) const noexcept
    {
        // The count is published after the table is made: a count read
        // above zero finds the table whole.
        if (program < 0 || static_cast<std::size_t>(program) >= mListed.load(std::memory_order_acquire))
            return nullptr;
        return mTable[static_cast<std::size_t>(program)].load(std::memory_order_acquire);
    }

private:
    std::vector<std::string> mPaths;
    std::string mEngine;
    std::size_t mNext = 0;
    std::vector<std::shared_ptr<const EngineProgram>> mMade;
    std::unique_ptr<std::atomic<const EngineProgram*>[]> mTable;
    std::size_t mCount = 0;
    // mCount as the audio thread reads it, once the table exists.
    std::atomic<std::size_t> mListed{0};
};

} // namespace Velkaro::WrapperLib
