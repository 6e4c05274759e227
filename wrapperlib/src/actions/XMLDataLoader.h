#pragma once

#include "wrapperlib/src/actions/IParamAction.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}

namespace Velkaro::WrapperLib
{

class IParamActionHost;

// The "xml_data_loader" action: each item of a discrete source names an
// algorithm file of connections (numbered sources to numbered
// destinations); choosing an item reads its file and writes the 6-byte
// connection matrix (bit d x 6 + s - 1) into a data parameter. Files are
// found once, at creation, and read on every change of selection.
class XMLDataLoader : public IParamAction
{
public:
    static constexpr const char* kSource = "wrapperlib/src/actions/XMLDataLoader";
    static constexpr std::size_t kMatrixBytes = 6;

    static XMLDataLoader* Create(const void* node, const std::string& name, ParamNameToId nameToId,
                                 IParamActionHost* controller,
                                 JuceVelkaroLib::DeclarativeUI::SShared& shared);
    ~XMLDataLoader() override;

    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin) override;

    // Reads one algorithm file into a matrix. False (with the reason in
    // error, empty for a silent stop) when nothing may be written.
    static bool ReadMatrix(const std::string& path, std::array<std::uint8_t, kMatrixBytes>& matrix,
                           std::string& error);
    const std::vector<std::string>& GetFiles() const noexcept { return mFiles; }

private:
    XMLDataLoader() = default;

    IParamActionHost* mController{nullptr};
    std::uint32_t mSource{kUnknownParamId};
    std::uint32_t mDestination{kUnknownParamId};
    std::vector<std::string> mFiles;
    float mLastValue{-1.0f};
};

} // namespace Velkaro::WrapperLib
