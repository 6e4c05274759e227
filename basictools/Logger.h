#pragma once

#include "basictools/Log.h"

// The process-wide logger, created on first use. The one accessor our code
// uses instead of spelling the singleton out or keeping a file-local one.
inline CLog& GetLogger()
{
    return *CSingleton<CLog>::GetInstance();
}
