#pragma once

#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// The rows a result list shows; the list holds no data of its own.
class ISRows
{
public:
    virtual int GetRowCount() const = 0;
    // Empty for a row or column out of range.
    virtual std::string GetText(int row, int column) const = 0;
    // What tells the row's item apart from every other, for a click waiting
    // for its commit to follow its item through new rows; empty (as here)
    // where the row's texts alone do.
    virtual std::string GetRowIdentity(int /*row*/) const { return {}; }
    // The owner's own refresh; the list never calls it.
    virtual void OnRowsChanged() = 0;

protected:
    ~ISRows() = default;
};

// Rows over a vector of row records; a concrete list derives from it and
// answers GetText from its own record type.
template <typename Row> class SRows : public ISRows
{
public:
    int GetRowCount() const override { return static_cast<int>(mRows.size()); }

protected:
    ~SRows() = default;

    std::vector<Row> mRows;
};

} // namespace Velkaro::JuceVelkaroLib
