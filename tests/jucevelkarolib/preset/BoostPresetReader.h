#pragma once

// The archive library's own reader, used as the independent check that what
// the pinned writer produces, and every older layout, is a well-formed text
// archive with the meaning the records give it.

#include <sstream>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>

namespace Velkaro::Testing
{

template <class T> T ReadWithBoost(const std::string& text)
{
    std::istringstream in(text);
    boost::archive::text_iarchive archive(in);
    T object;
    archive >> object;
    return object;
}

} // namespace Velkaro::Testing
