#include "wrapperlib/src/params/UndoTransaction.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

void UndoTransaction::AddChange(std::unique_ptr<UndoableChange> change)
{
    bool merged = false;
    for (size_t i = mChanges.size(); i-- > 0;)
    {
        if (mChanges[i]->Merge(change.get()))
        {
            merged = true;
            if (mChanges[i]->IsNoOp())
                mChanges.erase(mChanges.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (!merged)
        mChanges.push_back(std::move(change));
    mCursor = GetChangeCount();
}

std::string UndoTransaction::Describe() const
{
    if (!mName.empty())
        return mName;
    if (mChanges.empty())
        return "<Empty Transaction>";
    // A change that reads as one already named (a zone's sample kept in two
    // values) says nothing new: the step names it once.
    std::vector<std::string> named;
    std::string result;
    for (const auto& change : mChanges)
    {
        const std::string& description = change->GetDescription();
        if (std::find(named.begin(), named.end(), description) != named.end())
            continue;
        if (!named.empty())
            result += " | ";
        result += description;
        named.push_back(description);
    }
    return result;
}

} // namespace Velkaro::WrapperLib
