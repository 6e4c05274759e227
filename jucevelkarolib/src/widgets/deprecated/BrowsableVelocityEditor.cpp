/*
 * Connects a curve editor and a list button, both found among the loaded children, to curve files
 * kept in a Factory folder and a per-user folder. A click on the button rescans the folders into
 * mCurves and opens a menu whose item ids are positions in that list plus one, so OnMenuResult has
 * to interpret the result against the list the menu was built from. From there control goes to
 * loading, deleting or the naming dialog, whose OK callback writes the file. Menu and dialog
 * answer later, so their callbacks hold a SafePointer to this component.
 */
#include "jucevelkarolib/src/widgets/deprecated/BrowsableVelocityEditor.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/UserDataRoot.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedVelocityCurveEditor.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;
using Attribute = rapidxml::xml_attribute<char>;

constexpr const char* kVelocityCurveField = "velcurve";

// Appends to out instead of replacing it, which lets ScanCurves call it once per folder. A folder
// that is missing or can't be opened sets the error code, so the loop body doesn't run and nothing
// is added. The extension must match exactly: "soft.vel" is listed as "soft", "soft.VEL" is not.
void VelocityCurveScanFolder(const std::string& folder, bool user,
                             std::vector<BrowsableVelocityEditor::Curve>& out)
{
    std::vector<std::string> names;
    std::error_code error;
    const std::string extension = std::string(".") + BrowsableVelocityEditor::kExtension;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // Kept apart from the loop's error code, so that one entry whose status can't be read is
        // skipped and doesn't end the scan.
        std::error_code statusError;
        if (it->is_regular_file(statusError) && it->path().extension().string() == extension)
            names.push_back(it->path().stem().string());
    }
    // The directory order is the file system's: sorted, the menu stays put.
    std::sort(names.begin(), names.end());
    for (std::string& name : names)
        out.push_back(BrowsableVelocityEditor::Curve{std::move(name), user});
}

// A typed name becomes a file name in the User folder: one path element.
bool VelocityCurveIsFileName(const std::string& name)
{
    // The explicit length 3 brings the NUL character into the set; without it the string would end
    // after the backslash. Names that merely contain dots, such as "a..b", pass.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

} // namespace

BrowsableVelocityEditor::BrowsableVelocityEditor(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
}

BrowsableVelocityEditor::~BrowsableVelocityEditor()
{
    // The dialog and the menu go first, while the members their callbacks and rows may use still
    // exist.
    mNamingDialog.reset();
    mMenu.reset();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
BrowsableVelocityEditor::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // Without a node the editor keeps its default colours, which are fully transparent.
    auto editor = std::make_unique<BrowsableVelocityEditor>(name);
    if (node != nullptr)
        editor->ReadColours(*node, shared);
    return editor;
}

void BrowsableVelocityEditor::ReadColours(const Node& node, DeclarativeUI::SShared& shared)
{
    // An attribute that is absent leaves the member as it was, so each colour can be given on its
    // own.
    const UIBuilderUtils::ElementReader element(&node, shared);
    if (const Attribute* a = element.Find("browser-text-color"))
        mCurrentTextColour = VColour::GetColourFromAttribute(a, shared);
    if (const Attribute* a = element.Find("browser-hover-color"))
        mHoverColour = VColour::GetColourFromAttribute(a, shared);
}

std::string BrowsableVelocityEditor::GetCurveFolder()
{
    return GetParentFolder(CSingleton<Velkaro::Resources>::GetInstance()->GetResourcesFolder()) +
           "/resources/vel_profiles/";
}

std::string BrowsableVelocityEditor::GetUserCurveFolder()
{
    // The curve folder lies in the installed bundle, which is never
    // written: the user's own curves keep the same place below the per-user
    // root.
    const std::string root = GetUserDataRoot();
    // The root is joined without a separator, so it has to end with one. An empty root gives an
    // empty result, not a relative path.
    return root.empty() ? std::string() : root + "resources/vel_profiles/User/";
}

// Needs the children to exist already, as it looks them up by names derived from this component's
// own. The base class runs first, and the listener is added only once both children are known to
// be there.
void BrowsableVelocityEditor::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    // The cast also gives null for a child of another type, so a wrong type ends in the same
    // exception as a missing child.
    mEditor = dynamic_cast<DeprecatedVelocityCurveEditor*>(FindChild(name + " Editor", false, -1));
    mListButton = dynamic_cast<Button*>(FindChild(name + " List Button", false, -1));
    // The widget is nothing without both: a GUI description that lacks one
    // is an error of the description, not of the user.
    if (mEditor == nullptr)
        ThrowCException("Browsable velocity editor " + name + " : no child " + name + " Editor", {kSource});
    if (mListButton == nullptr)
        ThrowCException("Browsable velocity editor " + name + " : no child " + name + " List Button",
                        {kSource});
    mListButton->AddListener(this);
    ScanCurves();
    mCurrentName.clear();
    mCurrentIndex = -1;
    // Fixes the menu row height at 52 pixels for the height at loading and lets it scale later.
    // Loaded at height 208 the ratio is 0.25, so after a resize to 416 BuildMenu makes rows of
    // 104.
    mItemHeightRatio = getHeight() > 0 ? 52.0f / static_cast<float>(getHeight()) : 1.0f;
}

void BrowsableVelocityEditor::ScanCurves()
{
    // Factory curves come first and user curves after them. Menu ids and LoadProfile's index are
    // positions in this list, so an index taken before a scan may mean another curve after it.
    mCurves.clear();
    const std::string folder = GetCurveFolder();
    // Each folder on its own: user curves stay listed without a Factory one.
    VelocityCurveScanFolder(folder + "Factory", false, mCurves);
    VelocityCurveScanFolder(RemoveTrailingSeparators(GetUserCurveFolder()), true, mCurves);
}

VelocityCurveMenuContext& BrowsableVelocityEditor::BuildMenu()
{
    // Replaces the context of the previous opening along with its rows. The context owns the rows
    // and the menu only refers to them, so it must live until the menu has closed.
    mMenu = std::make_unique<VelocityCurveMenuContext>();
    VelocityCurveMenuContext& context = *mMenu;
    if (mListButton != nullptr)
    {
        context.font = mListButton->GetFont();
        context.textColour = mListButton->GetTextColour();
    }
    context.hoverColour = mHoverColour;
    context.currentTextColour = mCurrentTextColour;
    context.rowHeight = static_cast<int>(static_cast<float>(getHeight()) * mItemHeightRatio);
    context.menu.addSectionHeader("Velocity Curve Presets");
    // A curve that was edited after loading is no longer the stored one, so no row is marked as
    // current then.
    const bool marked = mEditor != nullptr && !mEditor->IsModified();
    for (std::size_t i = 0; i < mCurves.size(); ++i)
    {
        auto row = std::make_unique<VelocityCurvePopupItem>(mCurves[i].name, context, mCurves[i].user,
                                                            marked && static_cast<int>(i) == mCurrentIndex);
        const int width = std::max(getWidth(), 100);
        row->setSize(width, context.rowHeight);
        // Ids start at 1 because JUCE reports 0 when a menu is dismissed without a choice. With
        // three curves the rows have ids 1 to 3 and "Save As" gets 4.
        context.menu.addCustomItem(static_cast<int>(i) + 1, *row, width, context.rowHeight, true);
        context.items.push_back(std::move(row));
    }
    context.menu.addSeparator();
    context.menu.addItem(static_cast<int>(mCurves.size()) + 1, "Save As", true, false);
    return context;
}

void BrowsableVelocityEditor::ShowMenu()
{
    VelocityCurveMenuContext& context = BuildMenu();
    // The result arrives after this method has returned, and the component may be deleted in
    // between; the pointer is then null and the result is dropped.
    juce::Component::SafePointer<BrowsableVelocityEditor> self(this);
    auto options = juce::PopupMenu::Options();
    if (mListButton != nullptr)
        options = options.withTargetComponent(mListButton);
    LaunchPopupMenu(context.menu, options,
                    [self](int result)
                    {
                        if (BrowsableVelocityEditor* editor = self.getComponent())
                            editor->OnMenuResult(result);
                    });
}

void BrowsableVelocityEditor::ComponentClicked(DeclarativeUI::SmartComponent* component,
                                               const juce::MouseEvent&)
{
    // The null test matters because mListButton itself becomes null once the button is deleted,
    // and two nulls would compare equal.
    if (component == nullptr || component != mListButton)
        return;
    // Scanning right before the menu is built lets files that were added or removed since the last
    // opening show up.
    ScanCurves();
    ShowMenu();
}

void BrowsableVelocityEditor::ComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    // The button belongs to the component tree and can go before this object; clearing the pointer
    // keeps BuildMenu and ShowMenu from using it afterwards.
    if (component == mListButton)
        mListButton = nullptr;
}

void BrowsableVelocityEditor::OnMenuResult(int result)
{
    // Read before the reset below, since the flag lives in the context that the reset destroys.
    const bool deleteRequested = mMenu != nullptr && mMenu->deleteRequested;
    // The rows were only lent to the menu, which has closed.
    mMenu.reset();
    // Taken before any new scan, so it is the number of curves the closed menu showed and
    // therefore the base for the id of "Save As".
    const int count = static_cast<int>(mCurves.size());
    if (deleteRequested && result >= 1 && result <= count)
    {
        // A copy, because ScanCurves below empties the list that a reference would point into.
        const Curve curve = mCurves[static_cast<std::size_t>(result - 1)];
        if (curve.user)
        {
            // The file the menu listed, and no other.
            std::error_code error;
            fs::remove(GetUserCurveFolder() + curve.name + "." + kExtension, error);
            if (curve.name == mCurrentName && mCurrentIndex >= 0 &&
                mCurves[static_cast<std::size_t>(mCurrentIndex)].user)
            {
                mCurrentName.clear();
                mCurrentIndex = -1;
            }
        }
        // The menu opens again on the fresh list, so several curves can be deleted in a row. A
        // file that could not be removed simply appears again, as the error code is not reported.
        ScanCurves();
        ShowMenu();
        return;
    }
    ScanCurves();
    const int fresh = static_cast<int>(mCurves.size());
    // Both limits are needed. If the menu showed three curves and a fourth file has appeared
    // since, result 4 still means "Save As"; the test against count keeps it from loading the new
    // curve. A result of 0 matches neither branch.
    if (result >= 1 && result <= fresh && result <= count)
        LoadProfile(static_cast<std::size_t>(result - 1));
    else if (result == count + 1)
        OpenNamingDialog();
}

// Reads and checks the whole file before it touches the editor, so that a file rejected on the way
// leaves the drawn points as they were.
void BrowsableVelocityEditor::LoadProfile(std::size_t index)
{
    if (index >= mCurves.size() || mEditor == nullptr)
        return;
    const Curve& curve = mCurves[index];
    const std::string path =
        (curve.user ? GetUserCurveFolder() : GetCurveFolder() + "Factory/") + curve.name + "." + kExtension;
    // A file that has vanished since the scan is passed over silently, and the current curve stays
    // current.
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return;
    try
    {
        // Document and text are declared outside the inner try because the nodes belong to the
        // document and rapidxml strings can point into the parsed text; both must outlive the
        // reading of the points.
        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        const xml_tools::Node* root = nullptr;
        try
        {
            root = xml_tools::LoadRootNode(path, document, text, true);
        }
        catch (const CException&)
        {
            // Turns a failed parse into the null case below, which logs and keeps the current name
            // and index. Exceptions thrown later reach the outer handler, which clears them.
            root = nullptr;
        }
        if (root == nullptr)
        {
            LogError("midi", __LINE__, "LoadProfile",
                     " Error on opening XML file : filename_plug_prefmidi = " + path);
            return;
        }
        std::vector<std::pair<float, float>> points;
        for (const xml_tools::Node* point = root->first_node("velocity-curve-point"); point != nullptr;
             point = point->next_sibling("velocity-curve-point"))
        {
            const Attribute* x = point->first_attribute("x");
            const Attribute* y = point->first_attribute("y");
            if (x == nullptr || y == nullptr)
                return;
            points.emplace_back(Velkaro::NumberText::StrictFloat(xml_tools::ValueOf(*x)),
                                Velkaro::NumberText::StrictFloat(xml_tools::ValueOf(*y)));
        }
        // Checked before RemoveAllPoints, so a file with too many points doesn't cost the user the
        // curve on screen.
        if (static_cast<int>(points.size()) > mEditor->GetMaxPointCount())
            ThrowCException("Velocity curve editor - Trying to load too many points", {kSource});
        mEditor->RemoveAllPoints();
        // Files count y upwards while AddPoint counts it downwards, so a stored (0.25, 0.8) is
        // added as (0.25, 0.2). Values outside 0 to 1 are pulled to the nearest limit first.
        for (const auto& [x, y] : points)
            mEditor->AddPoint(std::clamp(x, 0.0f, 1.0f), 1.0f - std::clamp(y, 0.0f, 1.0f));
        for (int i = 0; i < mEditor->GetPointCount(); ++i)
            mEditor->ConstrainPoint(i, mEditor->GetPoint(i).getX(), mEditor->GetPoint(i).getY());
        mEditor->CurveChanged();
        // The loaded curve is what plays from now on: its points go to the
        // parameters as a drawn curve would.
        mEditor->WriteParams();
        mEditor->SetModified(false);
        mCurrentName = curve.name;
        mCurrentIndex = static_cast<int>(index);
    }
    catch (const std::exception& failure)
    {
        LogError("description", __LINE__, "LoadProfile",
                 "[XML] Error on parse midi config file " + path + " : " + failure.what());
        // The failure may have come after the old points were removed, so no stored curve can be
        // claimed as the one shown.
        mCurrentName.clear();
        mCurrentIndex = -1;
    }
}

void BrowsableVelocityEditor::OpenNamingDialog()
{
    juce::Component::SafePointer<BrowsableVelocityEditor> self(this);
    // A replacement agreed to in an earlier dialog must not count in this one.
    mConfirmedReplace.clear();
    mNamingDialog = std::make_unique<OkCancelDialog>(
        "Save current velocity curve", juce::String(),
        [self](VelkaroDialog& dialog)
        {
            BrowsableVelocityEditor* editor = self.getComponent();
            return editor != nullptr && editor->SaveVelocityCurveFile(dialog);
        },
        "Ok", "Cancel", false, OkCancelDialog::Callback(), "");
    mNamingDialog->SetTitle("Save current velocity curve");
    mNamingDialog->SetMessage("Please choose a new name \nfor this velocity curve", 50);
    // The field starts with the name of the loaded curve, or empty when none is current.
    mNamingDialog->AddTextEditor(kVelocityCurveField, "", mCurrentName, 25, 32, OkCancelDialog::Callback(),
                                 false);
    mNamingDialog->Show("");
}

// Runs inside the dialog's OK callback and reports problems with the name through the dialog
// itself. File errors are only logged, and they too give false.
bool BrowsableVelocityEditor::SaveVelocityCurveFile(VelkaroDialog& dialog)
{
    if (mEditor == nullptr)
        return false;
    dialog.CollectValues();
    const std::string name = dialog.GetAttributeValue(kVelocityCurveField);
    if (!VelocityCurveIsFileName(name))
    {
        dialog.ShowError("Please enter a name without \"/\", \"\\\" or \"..\"");
        return false;
    }
    const std::string folder = RemoveTrailingSeparators(GetUserCurveFolder());
    const std::string path = folder + "/" + name + "." + kExtension;
    try
    {
        // This overload throws on failure, which the handler below turns into a log entry and
        // false. A folder that already exists is no error.
        fs::create_directories(folder);
        std::error_code error;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // an existing name. The confirmation holds for one name: after a warning about "Soft",
        // entering another existing name warns again.
        if (fs::exists(fs::symlink_status(path, error)) && mConfirmedReplace != name)
        {
            mConfirmedReplace = name;
            dialog.ShowError("A velocity curve named " + name + " exists: press Ok again to replace it");
            return false;
        }
        auto document = std::make_unique<xml_tools::Document>();
        xml_tools::Node* root = xml_tools::CreateDocument(document);
        if (root == nullptr)
        {
            LogError("midi", __LINE__, "SaveVelocityCurveFile", " Error on opening XML document.");
            return false;
        }
        // Inverts the placing of points: a position is a fraction of the editor's size less one
        // point size, and y is flipped back. With height 400 and point size 20 the span is 380, so
        // a point at y 95 is stored as 0.75.
        const float m = static_cast<float>(mEditor->PointSize());
        const float spanX = static_cast<float>(mEditor->getWidth()) - m;
        const float spanY = static_cast<float>(mEditor->getHeight()) - m;
        for (int i = 0; i < mEditor->GetPointCount(); ++i)
        {
            const auto& point = mEditor->GetPoint(i);
            // An editor no larger than its points has no span to measure in.
            const float x = spanX > 0.0f ? static_cast<float>(point.getX()) / spanX : 0.0f;
            const float y = spanY > 0.0f ? 1.0f - static_cast<float>(point.getY()) / spanY : 0.0f;
            xml_tools::CreateAttribute(document.get(), "velocity-curve-point", root, "x",
                                       Velkaro::NumberText::Fixed(x, 6), "y",
                                       Velkaro::NumberText::Fixed(y, 6));
        }
        // After a failed write the confirmed name is kept, so a further OK with the same name
        // tries again without a second warning.
        if (!xml_tools::SaveFile(path, document))
        {
            LogError("midi", __LINE__, "SaveVelocityCurveFile",
                     " Failed to save midi config pref on file " + path);
            return false;
        }
        mConfirmedReplace.clear();
        return true;
    }
    catch (const std::exception& failure)
    {
        LogError("description", __LINE__, "SaveVelocityCurveFile",
                 "[XML] Error on write midi config file " + path + " : " + failure.what());
        return false;
    }
}

// The line is passed in by the caller, since __LINE__ used here would give this method's position
// for every message.
void BrowsableVelocityEditor::LogError(const char* category, int line, const char* operation,
                                       const std::string& message)
{
    GetLogger().Log(category, CLog::Error,
                    DeclarativeUI::GuiLogLocation("BrowsableVelocityEditor", line, operation), message);
}

} // namespace Velkaro::JuceVelkaroLib
