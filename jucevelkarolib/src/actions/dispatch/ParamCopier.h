#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::WrapperLib
{
class IUndoSystem;
}

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// "param_copier": copies and pastes blocks of parameters. S blocks of B
// consecutive ids (J ids apart), each with a selector parameter; a target
// parameter picks where "Paste" goes. Copies the selected blocks or one by
// index, their values or their defaults, floats or data blocks, into its own
// buffer; pastes at the target or into every selected block. "PasteFirst" …
// "PasteLast" form one named undo step. GUI thread only.
class ParamCopier : public DeclarativeUI::IViewControlled,
                    public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/dispatch/ParamCopier";
    static constexpr std::size_t kMaxDataBytes = 1280;

    struct SSettings
    {
        std::int32_t mSelectors = 0;
        std::int32_t mBlockSize = 0;
        bool mIsData = false;
        bool mReset = false;
        bool mPasteInSelected = false;
        bool mNotEmpty = false;
        std::string mTransactionName;
    };

    // ids: the S selectors, the S × B block parameters, the target.
    ParamCopier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<std::uint32_t>& ids, const SSettings& settings);
    ~ParamCopier() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void Copy(bool asReset);
    void CopyAtIndex(int index, bool asReset);
    void Paste();
    void PasteFirst();
    void PasteLast();
    void PasteAtIndex(int index);

    // The block "Paste" goes to: the target's value index, less one unless
    // its first item already names block 0; -1 for none.
    int GetTarget();
    std::int32_t GetCopiedCount() const noexcept { return mCopiedCount; }
    const std::vector<std::uint32_t>& GetIds() const noexcept { return mIds; }
    const SSettings& GetSettings() const noexcept { return mSettings; }

    void OnParameterChanged(std::uint32_t) override {}
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    bool CopyBlock(int block, bool useDefaults, bool emitVoid);
    void PasteBlocks(int target, bool emitVoid);
    std::uint32_t BlockParam(int block, int k) const;
    WrapperLib::IUndoSystem* UndoSystem() const;
    void CloseOwnTransaction();

    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
    std::vector<std::uint32_t> mIds;
    SSettings mSettings;
    std::vector<float> mValues;
    std::vector<std::vector<std::uint8_t>> mData;
    std::int32_t mCopiedCount = 0;
    // The undo system of the transaction "PasteFirst" opened and "PasteLast"
    // has not closed yet (the preset manager outlives the editor).
    WrapperLib::IUndoSystem* mOpenTransaction = nullptr;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mCopySignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mPasteSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mCopySignalVoid;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mPasteSignalVoid;
};

} // namespace Velkaro::JuceVelkaroLib
