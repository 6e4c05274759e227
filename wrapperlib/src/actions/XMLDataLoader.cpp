/*
 * Turns the choice of an item in a discrete parameter into connection bytes read from an XML file.
 * Create resolves both parameters, gathers one file per item and starts listening to the source as
 * its last step. After that ParamChanged maps a value to a file, ReadMatrix fills the bytes, and
 * the result goes to the destination as an internal change. Setup mistakes throw out of Create,
 * while a file that cannot be used later leaves the destination as it was.
 */
#include "wrapperlib/src/actions/XMLDataLoader.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

#include <cmath>
#include <filesystem>
#include <memory>

namespace Velkaro::WrapperLib
{

namespace
{

// A decimal "id"; false for a missing attribute (the load stops silently).
bool LoaderId(const rapidxml::xml_node<char>& node, long long& out)
{
    const auto* id = node.first_attribute("id");
    if (id == nullptr)
        return false;
    out = ActionUtils::ParseInteger(xml_tools::ValueOf(*id), "id");
    // An id beyond 32 bits throws instead of returning false, so ParamChanged logs it. The limit
    // also keeps d * 6 in ReadMatrix far from overflowing.
    if (out < -2147483648LL || out > 2147483647LL)
        ThrowCException("id out of range: " + xml_tools::ValueOf(*id), {"ParamChangedNotification"});
    return true;
}

} // namespace

// The caller owns the returned loader. The node pointer has to be a rapidxml element, since the
// cast cannot check it; no pointer to it is kept.
XMLDataLoader* XMLDataLoader::Create(const void* nodePointer, const std::string&, ParamNameToId nameToId,
                                     IParamActionHost* controller,
                                     JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const rapidxml::xml_node<char>*>(nodePointer);
    if (node == nullptr || controller == nullptr)
        ThrowCException("[XMLDataLoader] no element or plug-in object", {"Create"});
    const auto* src = node->first_attribute("src");
    const auto* dest = node->first_attribute("dest");
    UIBuilderUtils::CheckRequiredAttribute(src, kSource, __LINE__, "src", "");
    UIBuilderUtils::CheckRequiredAttribute(dest, kSource, __LINE__, "dest", "");
    // Held in a unique_ptr until the end, so a throw from a later check destroys the half-built
    // loader.
    std::unique_ptr<XMLDataLoader> loader(new XMLDataLoader());
    loader->mController = controller;
    loader->mSource = ActionUtils::ResolveParam(src, nameToId, shared);
    loader->mDestination = ActionUtils::ResolveParam(dest, nameToId, shared);
    const ParamDescriptor& source = controller->GetDescriptorProxy().GetDescriptor(loader->mSource);
    if (source.GetItemCount() == 0)
        ThrowCException("[XMLDataLoader] SrcParam must be discrete: " + source.mName, {"Create"});
    const std::size_t items = source.GetItemCount();
    UIBuilderUtils::PreprocessXmlNodeWith(
        *node, shared,
        [&](const rapidxml::xml_node<char>& child)
        {
            const std::string name = xml_tools::NameOf(child);
            if (name != "child")
                ThrowCException("[XMLDataLoader] Unknown node " + name, {"operator()"});
            const auto* path = child.first_attribute("path");
            UIBuilderUtils::CheckRequiredAttribute(path, kSource, __LINE__, "path", "");
            // A file that is not found is skipped here and surfaces as a count mismatch below:
            // three items with one file missing give 2 != 3 and a throw. Position i in mFiles
            // therefore belongs to item i.
            std::string found;
            if (CSingleton<Resources>::GetInstance()->FindFile(xml_tools::ValueOf(*path), found, true))
                loader->mFiles.push_back(found);
        },
        UIBuilderUtils::kPublishNumbers);
    if (loader->mFiles.size() != items)
        ThrowCException("[XMLDataLoader] Number of child:  " + std::to_string(loader->mFiles.size()) +
                            " != Numbers of param values: " + std::to_string(items),
                        {"Create"});
    // Registered only after the checks above, so no notification meets an incomplete file list.
    controller->GetParamInterface(loader->mSource).AddListener(loader.get());
    return loader.release();
}

XMLDataLoader::~XMLDataLoader()
{
    // Also runs when Create throws after making the loader, before any listener was added.
    ActionUtils::RemoveListenerQuietly(mController, mSource, this);
}

bool XMLDataLoader::ReadMatrix(const std::string& path, std::array<std::uint8_t, kMatrixBytes>& matrix,
                               std::string& error)
{
    // The nodes belong to document and point into text, so both have to outlive the loops.
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    std::string text;
    rapidxml::xml_node<char>* root = xml_tools::LoadRootNode(path, document, text, false);
    if (root == nullptr)
    {
        error = "open";
        return false;
    }
    // Starting from zero makes a file the complete state: one without connections clears them all.
    // After a false return the matrix may be partly filled and is not to be used.
    matrix.fill(0);
    for (const auto* dest = root->first_node("dest"); dest != nullptr; dest = dest->next_sibling("dest"))
    {
        long long d = 0;
        if (!LoaderId(*dest, d))
            return false;
        for (const auto* src = dest->first_node("src"); src != nullptr; src = src->next_sibling("src"))
        {
            long long s = 0;
            if (!LoaderId(*src, s))
                return false;
            // Destination 2 with source 3 gives 2 * 6 + 3 - 1 = 14, bit 6 of byte 1. Both ids need
            // their own limits: destination 0 with source 7 would give 6, the bit of destination 1
            // with source 1.
            const long long bit = d * 6 + s - 1;
            // The matrix holds destinations 0..7 and sources 1..6 only.
            if (d < 0 || d > 7 || s < 1 || s > 6 || bit < 0 || bit >= 48)
            {
                error = "connection from source " + std::to_string(s) + " to destination " +
                        std::to_string(d) + " lies outside the 6-byte matrix";
                return false;
            }
            matrix[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
    }
    return true;
}

void XMLDataLoader::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t)
{
    if (paramId != mSource || mController == nullptr)
        return;
    float v = 0.0f;
    if (value.IsFloat())
    {
        v = value.GetFloat();
        // NaN needs its own test because it compares unequal even to itself.
        if (v == mLastValue || std::isnan(v))
            return;
    }
    else
        v = ActionUtils::ReadFloat(value);
    // Stored before the file is read, so repeating the same float after a failed read does not try
    // again.
    mLastValue = v;
    const std::size_t items = mController->GetDescriptorProxy().GetDescriptor(mSource).GetItemCount();
    if (mFiles.empty())
        return;
    const int index = ActionUtils::ItemIndexOf(v, items);
    // size() - 1 would wrap on an empty list, which is why that case returns first.
    const std::string& path = mFiles[std::min(static_cast<std::size_t>(index), mFiles.size() - 1)];
    std::error_code failed;
    // A file found at creation may be gone by now. The error_code form turns a failed query into
    // false instead of throwing outside the try block.
    if (!std::filesystem::exists(path, failed))
    {
        GetLogger().Log("description", CLog::Error, "XMLDataLoader", ":", __LINE__, " [ ",
                        "ParamChangedNotification", " ] ", "[XML] Error on parse algorithm file ", path);
        return;
    }
    try
    {
        std::array<std::uint8_t, kMatrixBytes> matrix{};
        std::string error;
        if (!ReadMatrix(path, matrix, error))
        {
            // An empty error means an id attribute was missing; that case returns without a log
            // entry.
            if (error == "open")
                GetLogger().Log("midi", CLog::Error, "XMLDataLoader", ":", __LINE__, " [ ",
                                "ParamChangedNotification", " ] ",
                                " Error on opening XML file : algorithm = ", path);
            else if (!error.empty())
                GetLogger().Log("description", CLog::Error, "XMLDataLoader", ":", __LINE__, " [ ",
                                "ParamChangedNotification", " ] ", "[XML] Error on parse XML data file ",
                                path, " : ", error);
            return;
        }
        ParamValue data(matrix.data(), matrix.size());
        mController->SetParamValue(ActionOrigin::kInternal, mDestination, data);
    }
    catch (const std::exception& error)
    {
        // Catches the out-of-range throw from LoaderId among others, so it does not travel back
        // into whoever sent the notification.
        GetLogger().Log("description", CLog::Error, "XMLDataLoader", ":", __LINE__, " [ ",
                        "ParamChangedNotification", " ] ", "[XML] Error on parse XML data file ", path, " : ",
                        error.what());
    }
    catch (...)
    {
        GetLogger().Log("description", CLog::Error, "XMLDataLoader", ":", __LINE__, " [ ",
                        "ParamChangedNotification", " ] ", "[XML] Error on parse XML data file ", path);
    }
}

} // namespace Velkaro::WrapperLib
