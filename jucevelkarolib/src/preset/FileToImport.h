#pragma once

#include <string>

#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>

namespace Velkaro::JuceVelkaroLib
{

// One additional file carried by a preset bundle entry: where it goes and
// its whole content as bytes.
class FileToImport
{
public:
    template <class Archive> void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar& mFilePath& mFileContent;
    }

    std::string mFilePath;
    std::string mFileContent;
};

} // namespace Velkaro::JuceVelkaroLib

BOOST_CLASS_VERSION(Velkaro::JuceVelkaroLib::FileToImport, 1)
BOOST_CLASS_TRACKING(Velkaro::JuceVelkaroLib::FileToImport, boost::serialization::track_never)
