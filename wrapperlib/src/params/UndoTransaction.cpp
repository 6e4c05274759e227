#include "wrapperlib/src/params/UndoTransaction.h"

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
    std::string result;
    for (size_t i = 0; i < mChanges.size(); ++i)
    {
        if (i > 0)
            result += " | ";
        result += mChanges[i]->GetDescription();
    }
    return result;
}

} // namespace Velkaro::WrapperLib
