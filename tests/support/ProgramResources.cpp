// The resources read the program-data folder once, when they are built, and
// a plug-in object keeps them for the rest of the program. Built here, before
// the first case and under the program's own root, they never keep the root
// of whichever case happened to build them first: that case removes its root
// when it ends, and every later case would make it again (the presets and
// samples folders below it) and leave it behind.
#include <gtest/gtest.h>

#include "basictools/Resources.h"

namespace
{

class ProgramResources : public ::testing::Environment
{
public:
    void SetUp() override { CSingleton<Velkaro::Resources>::GetInstance(); }
};

[[maybe_unused]] ::testing::Environment* const kProgramResources =
    ::testing::AddGlobalTestEnvironment(new ProgramResources);

} // namespace
