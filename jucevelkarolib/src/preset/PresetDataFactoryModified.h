#pragma once

#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>

namespace Velkaro::JuceVelkaroLib
{

// The ".info" side file of a factory preset: the user's favourite mark, kept
// apart because factory preset files are never rewritten.
class PresetDataFactoryModified
{
public:
    template <class Archive> void serialize(Archive& ar, const unsigned int /*version*/) { ar& mFavorite; }

    bool mFavorite = false;
};

} // namespace Velkaro::JuceVelkaroLib

BOOST_CLASS_VERSION(Velkaro::JuceVelkaroLib::PresetDataFactoryModified, 7)
BOOST_CLASS_TRACKING(Velkaro::JuceVelkaroLib::PresetDataFactoryModified, boost::serialization::track_never)
