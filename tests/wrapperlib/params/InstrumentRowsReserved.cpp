// The process-wide instrument tables hold one row per instrument id. Tests
// that load an instrument by its id (a part slot's contents) fill that row;
// tests that build a table of their own take the next free row, at the
// array's count. Were the count at such an id when a table is built, a later
// load of that instrument would find the built table instead of reading its
// contents, depending on the order the tests of the program run in. Before
// any test runs, the array spans every instrument id, so built tables always
// lie past them.

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"

#include "basictools/Singleton.h"

#include <gtest/gtest.h>

namespace
{

class ReservedInstrumentRowsEnvironment final : public testing::Environment
{
public:
    void SetUp() override
    {
        CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance()->Resize(
            Velkaro::JuceVelkaroLib::InstrumentIds::kCount);
    }
};

[[maybe_unused]] testing::Environment* const gReservedInstrumentRows =
    testing::AddGlobalTestEnvironment(new ReservedInstrumentRowsEnvironment);

} // namespace
