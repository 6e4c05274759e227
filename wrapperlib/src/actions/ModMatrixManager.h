#pragma once

#include "wrapperlib/src/actions/IParamAction.h"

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

// The "modmatrixmanager" action: maps the editor's small modulation matrix
// (rows with a source selector, columns with a destination selector, one
// amount cell each) onto the engine's full one. An engine amount follows
// the sum of the cells that show its pair (0.5 + 0.5 x sum, clamped); a pair
// no cell shows any more goes back to its neutral 0.5. It listens to the
// selectors and cells and writes engine amounts only.
class ModMatrixManager : public IParamAction
{
public:
    // Beyond this a matrix is refused: every cell is a listener registration.
    static constexpr long long kMaxCount = 4096;

    static ModMatrixManager* Create(const void* node, const std::string& name, ParamNameToId nameToId,
                                    IParamActionHost* controller,
                                    JuceVelkaroLib::DeclarativeUI::SShared& shared);
    ~ModMatrixManager() override;

    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin) override;

    std::uint32_t GetAmountParamId(int source, int destination) const;
    // clamp(int(v x (count + 1)), 0, count); 0 is "none".
    static int ChoiceOf(float value, int count) noexcept;
    const std::vector<std::int32_t>& GetRowSources() const noexcept { return mRowSources; }
    const std::vector<std::int32_t>& GetColumnDestinations() const noexcept { return mColumnDestinations; }

private:
    ModMatrixManager() = default;
    void OnGuiSrcChanged(int row, float value);
    void OnGuiDestChanged(int column, float value);
    void UpdateEngineAmount(std::uint32_t cellId);
    void SetAmount(int source, int destination, float amount);
    float ReadValue(std::uint32_t id);
    float CellPlainValue(std::uint32_t cellId);
    std::uint32_t CellId(int row, int column) const;

    IParamActionHost* mController{nullptr};
    int mColumns{0};
    int mRows{0};
    int mEngineSources{0};
    int mEngineDestinations{0};
    std::uint32_t mFirstAmount{0};
    std::uint32_t mFirstSource{0};
    std::uint32_t mFirstDestination{0};
    std::uint32_t mFirstCell{0};
    std::vector<std::int32_t> mRowSources;
    std::vector<std::int32_t> mColumnDestinations;
    std::vector<std::uint32_t> mListening;
    bool mReady{false};
};

} // namespace Velkaro::WrapperLib
