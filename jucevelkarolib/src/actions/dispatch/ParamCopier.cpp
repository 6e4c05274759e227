/*
 * Moves blocks of parameter values through an internal buffer, driven by named slots and reporting
 * through signals. Create turns the XML attributes into settings and one flat id list (selectors,
 * block parameters, target), and the other methods find their ids by position in that list.
 * CopyBlock appends whole blocks to the buffer and advances mCopiedCount, the one record of how
 * much of the buffer is valid, so a paste does nothing until a copy has succeeded. PasteFirst and
 * PasteLast put the pastes between them into one undo transaction, remembered in mOpenTransaction.
 */
#include "jucevelkarolib/src/actions/dispatch/ParamCopier.h"

#include <cstdlib>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace Velkaro::JuceVelkaroLib
{

using namespace DeclarativeUI;

ParamCopier::ParamCopier(const std::string& name, IParameterControllerGenerator* generator,
                         const std::vector<std::uint32_t>& ids, const SSettings& settings)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(name), mGenerator(generator),
      mIds(ids), mSettings(settings)
{
    // Room for all S × B values at once, so a copy of every selected block fits. Only the buffer
    // that matches mIsData gets a size; the other stays empty, and CopyBlock takes its limit from
    // the matching one.
    const std::size_t entries =
        static_cast<std::size_t>(settings.mSelectors) * static_cast<std::size_t>(settings.mBlockSize);
    if (settings.mIsData)
        mData.assign(entries, {});
    else
        mValues.assign(entries, 0.0f);
    RegisterSignal("CopySignal", e_void_int, &mCopySignal);
    RegisterSignal("PasteSignal", e_void_int, &mPasteSignal);
    RegisterSignal("CopySignalVoid", e_void_void, &mCopySignalVoid);
    RegisterSignal("PasteSignalVoid", e_void_void, &mPasteSignalVoid);
    // mReset makes the plain copy slots take defaults too; the AsReset slots force defaults
    // whatever the settings say.
    RegisterSlot<void()>("Copy", e_void_void, [this] { Copy(mSettings.mReset); });
    RegisterSlot<void()>("CopyAsReset", e_void_void, [this] { Copy(true); });
    RegisterSlot<void(int)>("CopyAtIndex", e_void_int,
                            [this](int index) { CopyAtIndex(index, mSettings.mReset); });
    RegisterSlot<void(int)>("CopyAtIndexAsReset", e_void_int,
                            [this](int index) { CopyAtIndex(index, true); });
    RegisterSlot<void()>("Paste", e_void_void, [this] { Paste(); });
    RegisterSlot<void()>("PasteFirst", e_void_void, [this] { PasteFirst(); });
    RegisterSlot<void()>("PasteLast", e_void_void, [this] { PasteLast(); });
    RegisterSlot<void(int)>("PasteAtIndex", e_void_int, [this](int index) { PasteAtIndex(index); });
}

ParamCopier::~ParamCopier()
{
    // The registered slots capture this, so their connections go first, while the members they use
    // still exist.
    ReleaseSlotConnections();
    // A paste group left open ends with the copier, never stays open.
    CloseOwnTransaction();
}

std::unique_ptr<ISmartComponentListener> ParamCopier::Create(const Node* node, const std::string& name,
                                                             SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    const ParametersAttributes parameters =
        ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param");
    // A missing attribute and text that is not a number both read as 0, so each flag below is on
    // only when its text reads as 1.
    const auto integer = [node](const char* attribute)
    {
        const auto* a = node->first_attribute(attribute);
        return a == nullptr ? 0 : std::atoi(xml_tools::ValueOf(*a).c_str());
    };
    SSettings settings;
    settings.mSelectors = integer("selectors_count");
    const int jump = integer("jump");
    settings.mIsData = integer("is_data") == 1;
    settings.mReset = integer("reset") == 1;
    settings.mPasteInSelected = integer("paste-in-selected") == 1;
    settings.mNotEmpty = integer("not-empty") == 1;
    if (const auto* transaction = node->first_attribute("transaction_name"))
        settings.mTransactionName = xml_tools::ValueOf(*transaction);

    // Expected order: the s selectors, the first and last id of block 0, then the target, hence s
    // + 3 entries. The size is tested before s is used as an index.
    const std::vector<std::uint32_t>& p = parameters.paramIds;
    const std::int64_t s = settings.mSelectors;
    if (s < 0 || static_cast<std::int64_t>(p.size()) != s + 3)
        ThrowCException("[ParamCopier] invalid number of parameters :" + std::to_string(p.size()), {kSource});
    const std::int64_t first = p[static_cast<std::size_t>(s)];
    const std::int64_t last = p[static_cast<std::size_t>(s) + 1];
    // Both ends count: first 10 and last 12 make a block of 3.
    const std::int64_t blockSize = last - first + 1;
    if (blockSize <= 0 || jump < 0)
        ThrowCException("[ParamCopier] " + name +
                            ": the last parameter of a block must not come before the first, "
                            "and jump must not be negative",
                        {kSource});
    settings.mBlockSize = static_cast<std::int32_t>(blockSize);
    std::vector<std::uint32_t> ids(p.begin(), p.begin() + s);
    for (std::int64_t j = 0; j < s; ++j)
        for (std::int64_t k = 0; k < blockSize; ++k)
        {
            // jump is the number of ids skipped between two blocks. With first 10, block size 3
            // and jump 5, block 1 starts at 10 + 1 × 8 = 18 and covers 18 to 20. The sum is made
            // in 64 bits so that an id too large for 32 bits is refused below instead of wrapping.
            const std::int64_t id = first + j * (blockSize + jump) + k;
            if (id > 0xFFFFFFFELL)
                ThrowCException("[ParamCopier] " + name + ": block parameters beyond the last parameter id",
                                {kSource});
            ids.push_back(static_cast<std::uint32_t>(id));
        }
    ids.push_back(p.back());
    return std::make_unique<ParamCopier>(name, shared.mGenerator, ids, settings);
}

std::uint32_t ParamCopier::BlockParam(int block, int k) const
{
    // With 2 selectors and blocks of 3, block 1 and k 2 give position 2 + 1 × 3 + 2 = 7. Nothing
    // is checked here: callers keep block below mSelectors and k below mBlockSize.
    return mIds[static_cast<std::size_t>(mSettings.mSelectors) +
                static_cast<std::size_t>(block) * static_cast<std::size_t>(mSettings.mBlockSize) +
                static_cast<std::size_t>(k)];
}

// Appends one block at mCopiedCount and tells whether it went in. On failure the count returns to
// its value at entry, so the entries written so far no longer count and blocks copied earlier stay
// valid.
bool ParamCopier::CopyBlock(int block, bool useDefaults, bool emitVoid)
{
    if (block < 0 || block >= mSettings.mSelectors)
        return false;
    const std::int32_t start = mCopiedCount;
    for (int k = 0; k < mSettings.mBlockSize; ++k)
    {
        IParameterController* controller = GetParameterController(BlockParam(block, k));
        // The null test must stay first, since the next one calls the controller. A parameter of
        // the other kind, float against data, also stops the block.
        const bool stop =
            controller == nullptr || controller->IsData() != mSettings.mIsData ||
            static_cast<std::size_t>(mCopiedCount) >= (mSettings.mIsData ? mData.size() : mValues.size());
        if (!stop && mSettings.mIsData)
        {
            std::vector<std::uint8_t> bytes = controller->GetData();
            if (bytes.size() > kMaxDataBytes)
            {
                GetLogger().Log("parameters", CLog::Error,
                                "[Param Copier] : param data is bigger than max allowed : ", bytes.size());
                mCopiedCount = start;
                return false;
            }
            mData[static_cast<std::size_t>(mCopiedCount++)] = std::move(bytes);
            continue;
        }
        if (!stop)
        {
            // Only a resetable parameter gives its default; the others give their current value
            // even in a reset copy. Data parameters, handled above, ignore useDefaults.
            mValues[static_cast<std::size_t>(mCopiedCount++)] = useDefaults && controller->IsResetable()
                                                                    ? controller->GetDefaultValue()
                                                                    : controller->GetValue();
            continue;
        }
        // A block copies whole or not at all: a paste never mixes blocks.
        mCopiedCount = start;
        return false;
    }
    mCopySignal(block);
    if (emitVoid)
        mCopySignalVoid();
    return true;
}

// Selected blocks are packed without gaps: with blocks of 3, selecting 0 and 2 fills entries 0 to
// 2 and 3 to 5. Their original positions are not kept. The closing signal is sent even if no block
// was copied.
void ParamCopier::Copy(bool asReset)
{
    mCopiedCount = 0;
    for (int i = 0; i < mSettings.mSelectors; ++i)
        if (GetParamValue(mIds[static_cast<std::size_t>(i)]) == 1.0f)
            CopyBlock(i, asReset, false);
    mCopySignalVoid();
}

void ParamCopier::CopyAtIndex(int index, bool asReset)
{
    // The old copy is dropped before the index is checked, so a refused index or block leaves
    // nothing to paste.
    mCopiedCount = 0;
    CopyBlock(index, asReset, true);
}

int ParamCopier::GetTarget()
{
    IParameterController* controller = GetParameterController(mIds.back());
    const int index = controller == nullptr ? 0 : controller->GetItemIndex();
    // Item 3 means block 3 with mNotEmpty set and block 2 without it, where item 0 gives -1. A
    // missing controller counts as item 0.
    return mSettings.mNotEmpty ? index : index - 1;
}

void ParamCopier::PasteBlocks(int target, bool emitVoid)
{
    const int blockSize = mSettings.mBlockSize;
    const int copiedBlocks = blockSize <= 0 ? 0 : mCopiedCount / blockSize;
    for (int i = 0; i < mSettings.mSelectors && copiedBlocks > 0; ++i)
    {
        // Stays 0 when pasting into selected blocks: each of them receives the first copied block,
        // and target plays no part.
        int source = 0;
        if (mSettings.mPasteInSelected)
        {
            if (GetParamValue(mIds[static_cast<std::size_t>(i)]) == 0.0f)
                continue;
        }
        else
        {
            // Blocks t … t + m − 1 receive the copied ones, clipped to the
            // blocks there are: a target of −1 still fills block 0 from
            // copied block 1.
            if (i < target)
                continue;
            if (i >= target + copiedBlocks)
                break;
            // With target 1 and two copied blocks, block 1 takes copied block 0 and block 2 takes
            // copied block 1.
            source = i - target;
        }
        for (int k = 0; k < blockSize; ++k)
        {
            const std::size_t entry = static_cast<std::size_t>(source) * static_cast<std::size_t>(blockSize) +
                                      static_cast<std::size_t>(k);
            if (mSettings.mIsData)
                SetParamData(BlockParam(i, k), mData[entry], true);
            else
                SetParamValue(BlockParam(i, k), true, mValues[entry]);
        }
        mPasteSignal(i);
    }
    if (emitVoid)
        mPasteSignalVoid();
}

void ParamCopier::Paste()
{
    // Blocks are copied whole, so fewer entries than one block means there is no copy; no signal
    // is sent then.
    if (mSettings.mBlockSize <= 0 || mCopiedCount < mSettings.mBlockSize)
        return;
    PasteBlocks(GetTarget(), false);
    mPasteSignalVoid();
}

WrapperLib::IUndoSystem* ParamCopier::UndoSystem() const
{
    IPresetManager* manager = mGenerator == nullptr ? nullptr : mGenerator->GetPresetManager();
    return manager == nullptr ? nullptr : manager->GetUndoSystem();
}

void ParamCopier::CloseOwnTransaction()
{
    WrapperLib::IUndoSystem* undo = mOpenTransaction;
    // Cleared before the call below, so a nested call finds nothing left to close. The transaction
    // may also have ended elsewhere, hence the IsTransactionOpen test.
    mOpenTransaction = nullptr;
    if (undo != nullptr && undo->IsTransactionOpen())
        undo->EndTransaction(false);
}

void ParamCopier::PasteFirst()
{
    // A group a previous "PasteFirst" left open ends before a new one starts.
    CloseOwnTransaction();
    if (WrapperLib::IUndoSystem* undo = UndoSystem())
    {
        std::string transaction =
            mSettings.mTransactionName.empty() ? GetListenerName() : mSettings.mTransactionName;
        // Only the first '@' of a configured name is replaced, by the target block counted from 1:
        // target 2 turns "Paste @" into "Paste 3". A listener name used as the fallback is left as
        // it is.
        if (!mSettings.mTransactionName.empty())
            if (const std::size_t at = transaction.find('@'); at != std::string::npos)
                transaction.replace(at, 1, std::to_string(GetTarget() + 1));
        undo->BeginTransaction(transaction, true);
        mOpenTransaction = undo;
    }
    Paste();
}

void ParamCopier::PasteLast()
{
    // Pastes before ending the transaction, so that this paste belongs to the same undo step.
    Paste();
    if (WrapperLib::IUndoSystem* undo = UndoSystem())
        undo->EndTransaction(false);
    mOpenTransaction = nullptr;
}

void ParamCopier::PasteAtIndex(int index)
{
    // Only a finished copy is pasted: a buffer nothing was copied into would
    // overwrite the blocks with zeros. An index beyond the blocks is clipped.
    if (mSettings.mBlockSize <= 0 || mCopiedCount < mSettings.mBlockSize)
        return;
    PasteBlocks(index, true);
}

} // namespace Velkaro::JuceVelkaroLib
