/*
 * Checks the name index built from a set of parameter tables, first its content and then when it
 * may be shared. The first test builds an index directly and compares its whole entry list, names
 * with ids. The second obtains indexes through Share, changes the tables step by step, and expects
 * a new index after each change but the same one while nothing changes.
 */
#include "wrapperlib/src/vst3/tables/ParameterNameIndex.h"

#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/ParameterIds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace Velkaro::WrapperLib;

ParamDescriptor NamedDescriptor(const std::string& name)
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    return descriptor;
}

// Copies each name into a string of its own, so the list can be compared by text and does not
// depend on the index staying alive.
std::vector<std::pair<std::string, std::uint32_t>> EntriesOf(const ParameterNameIndex& index)
{
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    for (const auto& [name, id] : index.GetEntries())
        entries.emplace_back(std::string(name), id);
    return entries;
}

// Names in byte order whichever list holds them; unnamed descriptors are
// left out.
TEST(ParameterNameIndex, ListsEveryNamedParameterInByteOrderWithItsFullId)
{
    ParameterDescriptors tables;
    tables.AddVstDescriptor(NamedDescriptor("Pan"), false);
    tables.AddVstDescriptor(NamedDescriptor(""), false);
    tables.AddVstDescriptor(NamedDescriptor("Gain"), false);
    tables.AddInternalDescriptor(NamedDescriptor("Mode"));
    tables.AddInternalDescriptor(NamedDescriptor("Gain2"));
    const ParameterNameIndex index(tables);
    // The unnamed descriptor still takes up position 1 of the host list, so Gain, added third, has
    // index 2. Gain sorts before Gain2 because a prefix comes first.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"Gain", ParameterIds::Make(0, 2, false)},
        {"Gain2", ParameterIds::Make(0, 1, true)},
        {"Mode", ParameterIds::Make(0, 0, true)},
        {"Pan", ParameterIds::Make(0, 0, false)},
    };
    EXPECT_EQ(EntriesOf(index), expected);
}

// Each change below leaves tables that an index built before would answer
// wrongly for: each must get an index of its own, built from what the
// tables now hold.
TEST(ParameterNameIndex, OnlyTheSameTablesShareAnIndex)
{
    ParameterDescriptors tables;
    tables.AddVstDescriptor(NamedDescriptor("Gain"), false);
    tables.AddVstDescriptor(NamedDescriptor("Pan"), false);
    tables.AddInternalDescriptor(NamedDescriptor("Mode"));
    const auto first = ParameterNameIndex::Share(tables);
    EXPECT_EQ(ParameterNameIndex::Share(tables).get(), first.get());

    // Equal content in a separate object: equal names and counts must not be enough to share an
    // index.
    ParameterDescriptors sameNames;
    sameNames.AddVstDescriptor(NamedDescriptor("Gain"), false);
    sameNames.AddVstDescriptor(NamedDescriptor("Pan"), false);
    sameNames.AddInternalDescriptor(NamedDescriptor("Mode"));

    struct Case
    {
        const char* what;
        ParameterDescriptors& tables;
        std::function<void()> change;
        std::vector<std::string> names;
    };
    // The order matters: the changes to the shared tables add up, so Width from the second case is
    // still expected in the third and fourth.
    const Case cases[] = {
        {"other tables", sameNames, [] {}, {"Gain", "Mode", "Pan"}},
        {"one host parameter more",
         tables,
         [&] { tables.AddVstDescriptor(NamedDescriptor("Width"), false); },
         {"Gain", "Mode", "Pan", "Width"}},
        {"one internal parameter more",
         tables,
         [&] { tables.AddInternalDescriptor(NamedDescriptor("Bend")); },
         {"Bend", "Gain", "Mode", "Pan", "Width"}},
        // A renamed descriptor keeps both lists' sizes; the look-up knows
        // only the name it was added under, so the new name is left out.
        {"a renamed parameter",
         tables,
         [&] { tables.GetDescriptor(1).mName = "Pen"; },
         {"Bend", "Gain", "Mode", "Width"}},
    };
    // Keeps every earlier index alive. Were one freed, a new index could be allocated at its
    // address and the pointer comparison below would fail by chance.
    std::vector<std::shared_ptr<const ParameterNameIndex>> held = {first};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The change runs here, not when the array is built, so each case starts from what the one
        // before left.
        c.change();
        const auto index = ParameterNameIndex::Share(c.tables);
        for (const auto& before : held)
            EXPECT_NE(index.get(), before.get());
        std::vector<std::string> names;
        for (const auto& [name, id] : index->GetEntries())
            names.emplace_back(name);
        EXPECT_EQ(names, c.names);
        // Asking again without a change must give the same index, which rules out a Share that
        // simply builds anew on each call.
        EXPECT_EQ(ParameterNameIndex::Share(c.tables).get(), index.get());
        held.push_back(index);
    }
}

} // namespace
