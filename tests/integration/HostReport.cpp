/*
 * Turns the host's text report back into structs and numbers for the tests. LinesStartingWith
 * picks out the lines of one kind, and a CLineReader walks each from left to right, so the calls
 * to Word, Quoted and Expect must follow the order of the fields on the line. A keyword out of
 * place throws and ends the whole parse. NormalisedIn works apart from this, with one regular
 * expression over the whole text.
 */
#include "HostReport.h"

#include "HostRunner.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

namespace Velkaro::IntegrationTests
{
namespace
{
// Reads words and "quoted \"strings\"" from one report line.
class CLineReader
{
public:
    // Only a reference is kept, so the line must outlive the reader.
    explicit CLineReader(const std::string& line) : mLine(line) {}

    std::string Word()
    {
        SkipSpaces();
        const size_t start = mPos;
        while (mPos < mLine.size() && mLine[mPos] != ' ')
            ++mPos;
        // At the end of the line this is an empty string, which Expect reports as a mismatch and
        // std::stoi and std::stod reject by throwing.
        return mLine.substr(start, mPos - start);
    }

    std::string Quoted()
    {
        SkipSpaces();
        if (mPos >= mLine.size() || mLine[mPos] != '"')
            throw std::runtime_error("expected a quoted field in: " + mLine);
        std::string text;
        for (++mPos; mPos < mLine.size(); ++mPos)
        {
            const char c = mLine[mPos];
            if (c == '"')
            {
                ++mPos;
                return text;
            }
            if (c == '\\' && mPos + 1 < mLine.size())
            {
                const char next = mLine[++mPos];
                // An escaped n is a line break; any other escaped character stands for itself, so
                // "a\"b" reads as a"b and its inner quote does not end the field.
                text += next == 'n' ? '\n' : next;
            }
            else
                text += c;
        }
        throw std::runtime_error("unterminated quoted field in: " + mLine);
    }

    void Expect(const std::string& word)
    {
        const std::string got = Word();
        if (got != word)
            throw std::runtime_error("expected \"" + word + "\" but read \"" + got + "\" in: " + mLine);
    }

private:
    void SkipSpaces()
    {
        while (mPos < mLine.size() && mLine[mPos] == ' ')
            ++mPos;
    }

    const std::string& mLine;
    size_t mPos = 0;
};
} // namespace

std::vector<SBusLine> ParseBuses(const std::string& report)
{
    std::vector<SBusLine> buses;
    for (const auto& line : LinesStartingWith(report, "bus "))
    {
        CLineReader reader(line);
        reader.Expect("bus");
        SBusLine bus;
        // Any word but "input" makes this an output bus, without an error.
        bus.mIsInput = reader.Word() == "input";
        bus.mIndex = std::stoi(reader.Word());
        bus.mName = reader.Quoted();
        reader.Expect("channels");
        bus.mChannels = std::stoi(reader.Word());
        reader.Expect("enabled");
        bus.mEnabled = reader.Word() == "yes";
        buses.push_back(bus);
    }
    return buses;
}

std::vector<SParameterLine> ParseParameters(const std::string& report)
{
    std::vector<SParameterLine> parameters;
    for (const auto& line : LinesStartingWith(report, "parameter "))
    {
        CLineReader reader(line);
        reader.Expect("parameter");
        SParameterLine parameter;
        parameter.mIndex = std::stoi(reader.Word());
        reader.Expect("id");
        parameter.mId = reader.Quoted();
        reader.Expect("name");
        parameter.mName = reader.Quoted();
        reader.Expect("default");
        parameter.mDefault = std::stod(reader.Word());
        reader.Expect("value");
        parameter.mValue = std::stod(reader.Word());
        parameters.push_back(parameter);
    }
    return parameters;
}

double NormalisedIn(const std::string& report, const std::string& name)
{
    // For the name Gain, "Gain: -6.0(0.25)" matches and the group holds 0.25, the number in
    // brackets.
    const std::regex value(name + ": [-0-9.]+\\(([-0-9.]+)\\)");
    std::smatch match;
    if (!std::regex_search(report, match, value))
    {
        // ADD_FAILURE does not leave the function, so a value must still be returned.
        ADD_FAILURE() << "no value of " << name << " in\n" << report;
        return -1.0;
    }
    return std::stod(match[1].str());
}

} // namespace Velkaro::IntegrationTests
