/*
 * Finds the plug-in's host link by visiting its JUCE extensions for the VST3 component pointer and
 * then querying that component for the link interface.
 */
#include "tools/testhost/src/StandaloneHostLink.h"

#include "wrapperlib/src/vst3/IStandaloneHostLink.h"

namespace Velkaro::TestHost
{

WrapperLib::IStandaloneHostLink* FindStandaloneHostLink(juce::AudioPluginInstance& instance)
{
    struct CComponentVisitor final : juce::ExtensionsVisitor
    {
        // Called just for a VST3 plug-in, so mComponent stays null for other formats and the query
        // below is skipped.
        void visitVST3Client(const VST3Client& client) override { mComponent = client.getIComponentPtr(); }
        void* mComponent = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    auto* component = static_cast<Steinberg::FUnknown*>(visitor.mComponent);
    WrapperLib::IStandaloneHostLink* link = nullptr;
    if (component == nullptr ||
        component->queryInterface(WrapperLib::kStandaloneHostLinkIid, reinterpret_cast<void**>(&link)) !=
            Steinberg::kResultOk)
        return nullptr;
    return link;
}

} // namespace Velkaro::TestHost
