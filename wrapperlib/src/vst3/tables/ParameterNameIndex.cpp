/*
 * Builds a sorted list of parameter names with their ids and shares it between instances that read
 * the same tables. The constructor copies every name into one string, takes views into it, sorts
 * them and keeps one entry per name. Share tries the last index first, then the others still
 * alive, and builds a new one only when SameTables accepts none of them.
 */
#include "wrapperlib/src/vst3/tables/ParameterNameIndex.h"

#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/ParameterIds.h"

#include <algorithm>
#include <mutex>

namespace Velkaro::WrapperLib
{

ParameterNameIndex::ParameterNameIndex(const ParameterDescriptors& tables)
    : mTables(&tables), mVstCount(tables.GetVstParamCount()), mInternalCount(tables.GetInternalParamCount())
{
    const auto& visibles = tables.GetVstDescriptors();
    const auto& internals = tables.GetInternalDescriptors();
    mSourceLengths.reserve(visibles.size() + internals.size());
    std::size_t sourceSize = 0;
    for (const auto* list : {&visibles, &internals})
        for (const ParamDescriptor& descriptor : *list)
            sourceSize += descriptor.mName.size();
    mSourceText.reserve(sourceSize);
    for (const auto* list : {&visibles, &internals})
        for (const ParamDescriptor& descriptor : *list)
        {
            mSourceText.append(descriptor.mName);
            mSourceLengths.push_back(static_cast<std::uint32_t>(descriptor.mName.size()));
        }

    // The entries view the names in the source text: one block, in table
    // order, that outlives any change to the descriptors.
    Entries named;
    named.reserve(visibles.size() + internals.size());
    // The text must be complete by now, as growing it could move the characters the views point
    // to. Copying the index is deleted for the same reason: a copy's views would still point into
    // the first one's text.
    const std::string_view source(mSourceText);
    std::size_t at = 0;
    for (std::size_t j = 0; j < visibles.size(); ++j)
    {
        const std::size_t length = visibles[j].mName.size();
        if (length > 0)
            named.emplace_back(source.substr(at, length),
                               ParameterIds::Make(0, static_cast<std::uint32_t>(j), false));
        // Advances for unnamed descriptors too, by 0, so the offset stays in step with the text.
        // The internal names go on where the host-visible ones ended.
        at += length;
    }
    for (std::size_t i = 0; i < internals.size(); ++i)
    {
        const std::size_t length = internals[i].mName.size();
        if (length > 0)
            named.emplace_back(source.substr(at, length),
                               ParameterIds::Make(0, static_cast<std::uint32_t>(i), true));
        at += length;
    }
    // Views compare in the same order as std::string, so a map sorted by its default order can be
    // merged with the entries.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A name given twice keeps the id the name look-up gives.
    mEntries.reserve(named.size());
    for (const auto& entry : named)
    {
        // Sorting has put equal names side by side, so comparing with the last entry kept is
        // enough.
        if (!mEntries.empty() && mEntries.back().first == entry.first)
            continue;
        std::uint32_t id = 0;
        if (tables.FindIdByName(entry.first, id))
            mEntries.emplace_back(entry.first, ParameterIds::FromIdInSlot(0, id));
    }
}

bool ParameterNameIndex::SameTables(const ParameterDescriptors& tables) const noexcept
{
    // The stored address is only compared, never followed, so the tables it came from may be gone.
    // A match alone proves little, as other tables may later sit at that address; the names are
    // therefore compared as well.
    if (&tables != mTables || tables.GetVstParamCount() != mVstCount ||
        tables.GetInternalParamCount() != mInternalCount)
        return false;
    const std::string_view source(mSourceText);
    std::size_t at = 0;
    std::size_t place = 0;
    for (const auto* list : {&tables.GetVstDescriptors(), &tables.GetInternalDescriptors()})
        for (const ParamDescriptor& descriptor : *list)
        {
            const std::size_t length = mSourceLengths[place++];
            // Lengths count as well as characters: the names "ab", "c" and "a", "bc" both join to
            // "abc".
            if (descriptor.mName.size() != length || source.compare(at, length, descriptor.mName) != 0)
                return false;
            at += length;
        }
    return true;
}

std::shared_ptr<const ParameterNameIndex> ParameterNameIndex::Share(const ParameterDescriptors& tables)
{
    // Never destroyed: instances may close while the module's statics go.
    static std::mutex* const mutex = new std::mutex();
    // Weak references, so being listed here does not keep an index alive.
    static auto* const indexes = new std::vector<std::weak_ptr<const ParameterNameIndex>>();
    static auto* const last = new std::shared_ptr<const ParameterNameIndex>();
    std::lock_guard<std::mutex> lock(*mutex);
    if (*last && (*last)->SameTables(tables))
        return *last;
    for (auto it = indexes->begin(); it != indexes->end();)
    {
        std::shared_ptr<const ParameterNameIndex> held = it->lock();
        if (!held)
        {
            // Indexes no instance holds any more are dropped while searching, which keeps the list
            // from growing with dead entries.
            it = indexes->erase(it);
            continue;
        }
        if (held->SameTables(tables))
        {
            *last = held;
            return held;
        }
        ++it;
    }
    // Built with the lock still held, so two instances opening at once on the same tables get one
    // index, the second waiting for the first.
    auto made = std::make_shared<const ParameterNameIndex>(tables);
    indexes->push_back(made);
    *last = made;
    return made;
}

} // namespace Velkaro::WrapperLib
