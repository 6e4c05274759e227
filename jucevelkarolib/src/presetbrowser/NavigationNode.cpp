// The browse tree's nodes: building and reading them. Message thread only.

#include "jucevelkarolib/src/presetbrowser/NavigationNode.h"

#include <algorithm>

#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"

namespace Velkaro::JuceVelkaroLib
{

int32_t NavigationNode::CountEntries() const
{
    // A list-driven node also holds a child, its list level, so this test has to come before
    // mChildren is counted: with 12 enabled items the answer is 12, not 1.
    if (mListDriven)
        return mProvider == nullptr ? 0 : static_cast<int32_t>(mProvider->GetEnabledIndices().size());
    return static_cast<int32_t>(mChildren.size());
}

std::string NavigationNode::GetEntryName(int32_t index) const
{
    if (mListDriven)
        return mProvider == nullptr ? std::string() : mProvider->GetItemAt(index);
    if (index < 0 || index >= static_cast<int32_t>(mChildren.size()))
        return {};
    return mChildren[static_cast<std::size_t>(index)]->mName;
}

NavigationNode* NavigationNode::GetChildClamped(int32_t index) const
{
    if (mChildren.empty())
        return nullptr;
    // The early return keeps last from being -1, which would give std::clamp a reversed range.
    // With three children, index 7 gives child 2 and -1 gives child 0; a list-driven node with its
    // single level gives that level for any index.
    const auto last = static_cast<int32_t>(mChildren.size()) - 1;
    return mChildren[static_cast<std::size_t>(std::clamp(index, 0, last))].get();
}

NavigationNode& AddNavigationNode(NavigationNode& parent, std::string name, int32_t kind,
                                  SmartFilledController* provider, juce::Component* viewItem)
{
    auto node = std::make_unique<NavigationNode>();
    node->mName = std::move(name);
    node->mKind = kind;
    node->mProvider = provider;
    node->mViewItem = viewItem;
    node->mParent = &parent;
    // The vector holds pointers, so the returned reference and the children's mParent stay valid
    // when later siblings make it grow. The parent itself must not move.
    parent.mChildren.push_back(std::move(node));
    return *parent.mChildren.back();
}

NavigationNode& AddNavigationListLevel(NavigationNode& parent, int32_t kind, int32_t autoDescend,
                                       SmartFilledController* provider, juce::Component* viewItem)
{
    parent.mListDriven = true;
    parent.mAutoDescend = autoDescend;
    return AddNavigationNode(parent, {}, kind, provider, viewItem);
}

} // namespace Velkaro::JuceVelkaroLib
