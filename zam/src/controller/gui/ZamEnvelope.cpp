#include "zam/src/controller/gui/ZamEnvelope.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/envelopes/ADSREnvelope.h"
#include "zam/src/controller/gui/ZamZoneBinding.h"

namespace Velkaro::Zam
{

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamEnvelope::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                    JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for envelope " + name, {kSource});
    const UIBuilderUtils::ElementReader reader(node, shared);
    const std::string which = reader.String(kEnvelopeAttribute, "amp");
    if (which != "amp" && which != "filter")
        ThrowCException(name + ": envelope must be amp or filter, not " + which, {kSource});
    const std::string prefix = which == "amp" ? "VCA_ADSR_" : "Filter_ADSR_";
    const ZamZoneBinding binding(*node, name, shared,
                                 {{prefix + "Attack", "attack"},
                                  {prefix + "Decay", "decay"},
                                  {prefix + "Sustain", "sustain"},
                                  {prefix + "Release", "release"},
                                  {prefix + "AttackCurve", "att_curve"},
                                  {prefix + "DecayCurve", "dec_curve"},
                                  {prefix + "ReleaseCurve", "rel_curve"}});
    return JuceVelkaroLib::ADSREnvelope::Create(&binding.GetNode(), name, shared);
}

} // namespace Velkaro::Zam
