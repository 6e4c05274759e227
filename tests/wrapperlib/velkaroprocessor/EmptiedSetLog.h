#pragma once

// The set log of a test engine library the plug-in side has loaded, found
// with dlsym and emptied, for cases that check what is sent and when.

#include "tests/support/TestEngineSetLog.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace Velkaro::WrapperLib::Testing
{

// `file`: the engine library's file name in the test engines' folder.
inline TestEngineSetLog& EmptiedSetLog(const std::string& file)
{
    const std::string path = std::string(TAVORIN_TEST_ENGINE_DIR) + "/" + file;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr) << dlerror();
    auto* entry = reinterpret_cast<TestEngineSetLogEntry>(dlsym(library, "GetTestEngineSetLog"));
    EXPECT_NE(entry, nullptr);
    TestEngineSetLog& log = *entry();
    if (library != nullptr)
        dlclose(library); // the manager keeps its own reference
    log.mCount.store(0);
    return log;
}

} // namespace Velkaro::WrapperLib::Testing
