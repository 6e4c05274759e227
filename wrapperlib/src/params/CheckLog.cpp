#include "wrapperlib/src/params/CheckLog.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <sstream>

namespace Velkaro::WrapperLib
{

void LogCheck(std::string_view category, int level, const char* file, int line, std::string_view operation,
              std::string_view message, std::initializer_list<CheckLogValue> values)
{
    CLog* log = &GetLogger();
    if (!log->IsEnabled(category, level))
        return;
    std::ostringstream text;
    if (!operation.empty())
    {
        std::string_view fileName = file != nullptr ? file : "";
        const std::size_t slash = fileName.find_last_of('/');
        if (slash != std::string_view::npos)
            fileName.remove_prefix(slash + 1);
        text << fileName << ":" << line << " [ " << operation << " ] ";
    }
    text << message;
    for (const CheckLogValue& value : values)
        text << "\n[LOG] ## " << value.mName << " = " << value.mValue;
    log->Write(category, level, text);
}

} // namespace Velkaro::WrapperLib
