#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/samplebrowser/SampleBrowserList.h"

namespace Velkaro::JuceVelkaroLib
{

// The banks (folders) under the samples root's "Factory" and "User"
// folders, or under one subfolder of each, as rows of a sample browser
// list: factory banks first, protected and with a logo, then the default
// user bank, then the other user banks, each group sorted by byte value.
// The default user bank folder is created when it is missing. Selections
// and confirmed removals go to the owner; the list deletes nothing.
// GUI message thread only.
class SampleBankList : public SampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual void OnBankSelected(const std::string& name, bool isFactoryBank) = 0;
        virtual void OnBankRemoved(const std::string& name) = 0;

    protected:
        ~Owner() = default;
    };

    explicit SampleBankList(const std::string& name);

    // The factory of the element "samplebanklist".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    std::int32_t LayoutItems() override;
    void Populate(bool itemsProtected, bool addDefaultItem) override;
    void RemoveItem(const std::string& name) override;
    void OnItemSelected(SampleBrowserItem* item) override;
    std::string GetRemoveConfirmationMessage(const std::string& name) override;

    Owner* mOwner = nullptr;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    // The folder holding the "User" banks (the per-user samples folder);
    // empty: the list's folder.
    std::string mUserFolder;
    std::vector<std::string> mIgnoredBanks;
    bool mShowFactoryBanks = true;
    bool mShowUserBanks = true;

private:
    // The folder names of folder (links followed), ignored banks left out,
    // sorted by byte value; the error is set when listing failed part-way.
    std::vector<std::string> ListBanks(const std::string& folder, std::error_code& error) const;
};

} // namespace Velkaro::JuceVelkaroLib
