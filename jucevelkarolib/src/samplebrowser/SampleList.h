#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/samplebrowser/SampleBrowserList.h"

namespace Velkaro::JuceVelkaroLib
{

// The sample files of one bank folder as rows of a sample browser list,
// named by their full paths and shown without extension, optionally after
// a first row for the bank's default sample. Only regular files (links
// followed) whose lower-cased extension is accepted are listed, sorted by
// byte value. Selections, double clicks and confirmed removals go to the
// owner. GUI message thread only.
class SampleList : public SampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual void OnSampleSelected(const std::string& path, bool isDefault) = 0;
        virtual void OnSampleRemoved(const std::string& path) = 0;
        virtual void OnSampleDoubleClicked(const std::string& name) = 0;

    protected:
        ~Owner() = default;
    };

    explicit SampleList(const std::string& name);

    // The factory of the element "samplelist".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // "*.wav;*.AIFF" gives ".wav" and ".aiff"; a trailing ";" adds "" (files
    // without extension).
    static std::vector<std::string> ExtensionsFromWildcard(const std::string& wildcard);

    std::int32_t LayoutItems() override;
    void Populate(bool itemsProtected, bool addDefaultItem) override;
    void RemoveItem(const std::string& name) override;
    void OnItemSelected(SampleBrowserItem* item) override;
    std::string GetRemoveConfirmationMessage(const std::string& name) override;
    void MouseDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;

    float mItemHeight = 30.0f;
    Owner* mOwner = nullptr;
    std::string mDefaultSampleName;
    std::vector<std::string> mExtensions;
};

} // namespace Velkaro::JuceVelkaroLib
