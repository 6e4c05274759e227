// The factory programs made ready for the audio thread, shared across the
// instances of the process.
#include "wrapperlib/src/vst3/collaborators/PreparedPrograms.h"

#include <map>
#include <mutex>
#include <utility>

namespace Velkaro::WrapperLib
{
namespace
{

// The programs any instance of the process made, by engine and path, kept
// for the process's life: the next instance, started after the last one
// went, finds them made.
struct SharedPrograms
{
    std::mutex mLock;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<const EngineProgram>> mMade;
};

SharedPrograms& Shared()
{
    // Never destroyed: a host that exits with instances still open leaves
    // their message thread running past the static destructors.
    static SharedPrograms* shared = new SharedPrograms();
    return *shared;
}

} // namespace

void PreparedPrograms::List(const std::vector<std::string>& paths, const std::string& engine)
{
    if (mTable != nullptr && paths.size() != mCount)
        return;
    mPaths = paths;
    mEngine = engine;
    mNext = 0;
    if (mTable == nullptr)
    {
        mCount = paths.size();
        mTable = std::make_unique<std::atomic<const EngineProgram*>[]>(mCount);
        mMade.resize(mCount);
        mListed.store(mCount, std::memory_order_release);
    }
    // The audio thread may still read an entry: it is set anew, and the
    // program it held stays alive with the instance.
    for (std::size_t p = 0; p < mCount; ++p)
        mTable[p].store(nullptr, std::memory_order_release);
    std::vector<std::shared_ptr<const EngineProgram>> old;
    old.swap(mMade);
    mMade.resize(mCount);
    for (auto& program : old)
        if (program)
            mMade.push_back(std::move(program));
}

bool PreparedPrograms::MakeSome(const Make& make, std::size_t budget)
{
    SharedPrograms& shared = Shared();
    std::size_t read = 0;
    for (; mNext < mCount && mNext < mPaths.size() && read < budget; ++mNext)
    {
        const auto key = std::make_pair(mEngine, mPaths[mNext]);
        std::shared_ptr<const EngineProgram> program;
        {
            const std::lock_guard<std::mutex> lock(shared.mLock);
            const auto found = shared.mMade.find(key);
            if (found != shared.mMade.end())
                program = found->second;
        }
        if (!program)
        {
            ++read;
            program = make(mPaths[mNext]);
            if (program)
            {
                const std::lock_guard<std::mutex> lock(shared.mLock);
                shared.mMade[key] = program;
            }
        }
        mTable[mNext].store(program.get(), std::memory_order_release);
        mMade[mNext] = std::move(program);
    }
    return mNext < mCount;
}

} // namespace Velkaro::WrapperLib
