#pragma once

#include <string>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"

namespace Velkaro::JuceVelkaroLib
{

// The banks column: packs ordered "Factory" first, then the other factory
// packs, then the user's; and the two operations on a user's own bank.
class PacksController : public SmartFilledController
{
public:
    // What a bank operation did: mChanged when anything on disk or in the
    // database changed; mError the user-readable reason when it failed or
    // stopped part way (empty for a refused name, which changes nothing).
    struct EditResult
    {
        bool mChanged = false;
        std::string mError;
    };

    std::string BuildItemsQuery(const std::string& joins, const std::string& conditions,
                                const std::string& alias, const std::string& extraSelect) const override;
    // The first view gets the packs without separators, the second none.
    void Refresh() override;

    // Deletes a listed bank, factory or user, never "Factory": the presets
    // of this product's instrument in it, files and rows, then its emptied
    // factory and user folders; its ".json" file and "Shared" folder only
    // once no preset of any instrument is left in it. File errors are
    // reported, never thrown; what was deleted stays deleted.
    virtual EditResult DeletePack(const std::string& name);
    // Renames a user bank: its folders, its presets' stored paths and its
    // Packs row (by key: a factory bank of the same name keeps its name).
    // The new name must be valid and free; the rows change in one
    // transaction, and when that fails the folders are moved back.
    virtual EditResult RenamePack(const std::string& oldName, const std::string& newName);
    bool IsUserPack(const std::string& name) const;

    // The bank that is never deleted nor renamed.
    static constexpr const char* kFactoryPackName = "Factory";

private:
    // A pack name is used as one path component only.
    static bool IsPathComponent(const std::string& name);
};

} // namespace Velkaro::JuceVelkaroLib
