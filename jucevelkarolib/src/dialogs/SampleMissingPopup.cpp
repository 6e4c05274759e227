/*
 * Lists missing samples, one row each with a path box and a button, and lets the user choose a
 * replacement file. Managers report through OnSampleChanged, and ApplyStatus adds, updates or
 * removes the row. A row button's click is posted as a LocateMessage, opens a file dialog through
 * LocateSample and ChooseFile, and ends in ApplyChosenFile, which gives the new path to the
 * managers. mRows, mButtons and mTextBoxes run in parallel, so one index means the same row in all
 * three. UpdateAfterChildrenLoading must find the fixed parts before UpdateChildBounds lays
 * anything out.
 */
#include "jucevelkarolib/src/dialogs/SampleMissingPopup.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/UserSampleImport.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

// Carries copies of the row's id and path rather than an index, because rows can come and go
// between the click and the delivery of the message.
struct SampleMissingPopup::LocateMessage : public juce::Message
{
    LocateMessage(int id, std::string expected) : sampleId(id), path(std::move(expected)) {}
    int sampleId;
    std::string path;
};

namespace
{
constexpr const char* kCategory = "gui";
// The popup's build messages name this source and the fixed lines they have
// always carried, not the build machine's path.
constexpr const char* kSampleMissingSource = "jucevelkarolib/src/dialogs/SampleMissingPopup";
constexpr int kBadTitleLine = 346;
constexpr int kMissingPartsLine = 52;
constexpr int kMissingOkLine = 60;
// The mandatory children, found by name among all descendants.
constexpr const char* kTopName = "SampleMissingPopup Top";
constexpr const char* kBottomName = "SampleMissingPopup Bottom";
constexpr const char* kOkButtonName = "SampleMissingPopup Ok Button";
} // namespace

SampleMissingPopup::SampleMissingPopup(const std::string& name) : VTopLevelComponent(name, kPopupFlags)
{
    // The false keeps the viewport from deleting mRowsContent, which is a member of the popup.
    mRowsViewport.setViewedComponent(&mRowsContent, false);
    mRowsViewport.setScrollBarsShown(true, false);
    addAndMakeVisible(mRowsViewport);
}

// Unregisters from everything that still holds a pointer to this popup. The managers come first,
// so no status report can arrive while the rows are being taken down.
SampleMissingPopup::~SampleMissingPopup()
{
    for (const auto& registration : mManagers)
        registration.manager->RemoveListener(this);
    mManagers.clear();
    // Closing a dialog still open may answer it; the answers are guarded.
    mChoosers.clear();
    for (auto& button : mButtons)
        button->RemoveListener(this);
    if (mOkButton != nullptr)
        mOkButton->RemoveListener(this);
}

// Reads the styling attributes and hands them to a new popup. The styles have to be in place
// before UpdateAfterChildrenLoading, which derives the font ratios from the fonts set here.
std::unique_ptr<SampleMissingPopup> SampleMissingPopup::Create(const Node* node, const std::string& name,
                                                               DeclarativeUI::SShared& shared)
{
    namespace Utils = UIBuilderUtils;
    if (Utils::GetAttributeString("title", node, nullptr, shared.mTextConstants, "") != kTitle)
        ThrowCException("sample-missing-popup must have title=\"SampleMissingPopup\".",
                        {kSampleMissingSource, kBadTitleLine});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto colour = [&](const char* attribute)
    {
        const auto* found = element.Find(attribute);
        // A colour attribute that is absent gives fully transparent black.
        return found != nullptr ? VColour::GetColourFromAttribute(found, shared) : juce::Colour(0x00000000u);
    };
    const juce::Colour background = colour("sample-bg-color");
    juce::Font textBoxFont;
    juce::Font buttonFont;
    // The two font sizes are read, and required, when a font is named; without "sample-font" both
    // fonts stay default constructed and the sizes are not looked at.
    if (const auto* font = element.Find("sample-font"))
    {
        const std::string fontName = Utils::ResolveConstants(font->value(), shared.mTextConstants);
        const juce::Font base = CSingleton<VFont>::GetInstance()->GetFont(fontName);
        const double max = std::numeric_limits<double>::max();
        const double textSize = element.RequiredDouble("sample-textbox-fontsize", max, name);
        const double buttonSize = element.RequiredDouble("sample-button-fontsize", max, name);
        textBoxFont = base.withPointHeight(static_cast<float>(textSize));
        buttonFont = base.withPointHeight(static_cast<float>(buttonSize));
    }
    const juce::Colour text = colour("sample-text-color");
    const juce::Colour hover = colour("sample-button-hover");

    auto popup = std::make_unique<SampleMissingPopup>(name);
    popup->SetTextBoxStyle(text, background, textBoxFont);
    popup->SetButtonStyle(text, background, hover, buttonFont);
    if (const auto* reimport = node->first_attribute("copy-no-relocate"))
        popup->mReimport = xml_tools::GetBoolWithConstants(reimport, name, shared.mNumericConstants);
    return popup;
}

void SampleMissingPopup::SetTextBoxStyle(juce::Colour text, juce::Colour background, const juce::Font& font)
{
    mTextBoxTextColour = text;
    mTextBoxBackground = background;
    mTextBoxFont = font;
}

void SampleMissingPopup::SetButtonStyle(juce::Colour text, juce::Colour background, juce::Colour hover,
                                        const juce::Font& font)
{
    mButtonTextColour = text;
    mButtonBackground = background;
    mButtonHover = hover;
    mButtonFont = font;
}

// Ignores null and a manager that is already registered, so a manager is never listened to twice
// from here. The sample ids are taken once, at this moment, and FindManager and
// RemoveSamplesManager work from that copy.
void SampleMissingPopup::AddSamplesManager(ISamplesManager* manager)
{
    if (manager == nullptr)
        return;
    for (const auto& registration : mManagers)
        if (registration.manager == manager)
            return;
    mManagers.push_back({manager, manager->GetSampleParamIds()});
    manager->AddListener(this);
}

void SampleMissingPopup::RemoveSamplesManager(ISamplesManager* manager)
{
    const auto found = std::find_if(mManagers.begin(), mManagers.end(),
                                    [&](const Registration& r) { return r.manager == manager; });
    if (found == mManagers.end())
        return;
    manager->RemoveListener(this);
    // Copied because the erase below invalidates found, while the ids are still needed to drop the
    // rows.
    const std::vector<std::uint32_t> ids = found->ids;
    mManagers.erase(found);
    for (const auto id : ids)
        RemoveRow(static_cast<int>(id));
}

// Looks through the ids stored at registration; if two managers list the same id, the one
// registered first wins. Returns null for an unknown id, which callers have to handle.
ISamplesManager* SampleMissingPopup::FindManager(int sampleId) const
{
    for (const auto& registration : mManagers)
        if (std::find(registration.ids.begin(), registration.ids.end(),
                      static_cast<unsigned int>(sampleId)) != registration.ids.end())
            return registration.manager;
    return nullptr;
}

void SampleMissingPopup::OnSampleChanged(unsigned int sampleParamId, int status, const std::string& path)
{
    // Tells ApplyChosenFile that the manager has reported the change itself, so the same status is
    // not applied a second time. It is set outside the guard and therefore holds even if
    // ApplyStatus throws.
    mNotified = true;
    const int sampleId = static_cast<int>(sampleParamId);
    DeclarativeUI::GuardGuiCallback("OnSampleChanged", this, [&] { ApplyStatus(sampleId, status, path); });
}

// Found and no-sample both mean that nothing is left to locate, so the row goes, and the popup
// hides once the last row has gone. Any other status counts as missing: an existing row gets the
// new path, otherwise a row is added. A sample therefore never has two rows.
void SampleMissingPopup::ApplyStatus(int sampleId, int status, const std::string& path)
{
    if (status == ISamplesManager::kFound || status == ISamplesManager::kNoSample)
    {
        RemoveRow(sampleId);
        if (mRows.empty() && isVisible())
            Hide({});
        return;
    }
    for (std::size_t i = 0; i < mRows.size(); ++i)
    {
        if (mRows[i].sampleId != sampleId)
            continue;
        mRows[i].path = path;
        mTextBoxes[i]->SetText(path);
        if (!isVisible())
            Show({});
        return;
    }
    AddRow(sampleId, path);
}

void SampleMissingPopup::AddRow(int sampleId, const std::string& path)
{
    auto button = std::make_unique<Button>("", false);
    auto textBox = std::make_unique<TextBox>("");
    button->SetText(mReimport ? "Reimport" : "Locate");
    textBox->SetText(path);
    textBox->SetEditable(true);
    textBox->SetTextColour(mTextBoxTextColour);
    textBox->SetBoxBackgroundColour(mTextBoxBackground);
    textBox->SetFont(mTextBoxFont);
    button->SetTextColour(mButtonTextColour);
    button->SetBackgroundColour(mButtonBackground);
    button->SetHoverColour(mButtonHover);
    button->SetFont(mButtonFont);
    button->AddListener(this);
    mRowsContent.addAndMakeVisible(button.get());
    mRowsContent.addAndMakeVisible(textBox.get());
    // All three vectors must have grown before the layout below, which walks mRows and uses the
    // same index in mTextBoxes and mButtons.
    mRows.push_back({sampleId, path});
    mButtons.push_back(std::move(button));
    mTextBoxes.push_back(std::move(textBox));
    SetHeight(LimitedHeight(mRows.size()));
    Recentre();
    UpdateChildBounds();
    if (!isVisible())
        Show({});
}

void SampleMissingPopup::RemoveRow(int sampleId)
{
    const auto found =
        std::find_if(mRows.begin(), mRows.end(), [&](const Row& row) { return row.sampleId == sampleId; });
    if (found == mRows.end())
        return;
    // The index has to be computed before the erase invalidates the iterator; it then finds the
    // matching button and text box.
    const auto index = static_cast<std::size_t>(found - mRows.begin());
    mRows.erase(found);
    mButtons[index]->RemoveListener(this);
    mButtons.erase(mButtons.begin() + static_cast<std::ptrdiff_t>(index));
    mTextBoxes.erase(mTextBoxes.begin() + static_cast<std::ptrdiff_t>(index));
    SetHeight(LimitedHeight(mRows.size()));
    Recentre();
    UpdateChildBounds();
}

// Adds the Top part, the Bottom part and the rows, each scaled by the width and cut to whole
// pixels separately. With width 800, ratios 0.125 for Top, 0.0625 for Bottom and 0.125 per row,
// three rows need 100 + 50 + 300 = 450.
int SampleMissingPopup::GetWantedHeight(std::size_t rowCount) const
{
    const float W = static_cast<float>(getWidth());
    return static_cast<int>(W * mTopRatio) + static_cast<int>(W * mBottomRatio) +
           static_cast<int>(W * mRowRatio * static_cast<float>(rowCount));
}

// Without a limit a long list would push the OK button off the editor and
// the popup, which blocks the GUI, could never be closed.
int SampleMissingPopup::LimitedHeight(std::size_t rowCount) const
{
    const int wanted = GetWantedHeight(rowCount);
    const auto* parent = getParentComponent();
    if (parent == nullptr || parent->getHeight() <= 0)
        return wanted;
    // The parent's height is the limit, but room for one row is kept even in a smaller parent. If
    // 450 is wanted and one row needs 250, a parent of 400 gives 400 and a parent of 200 gives
    // 250. With no rows the minimum is just Top plus Bottom.
    const int atLeastOneRow = GetWantedHeight(std::min<std::size_t>(rowCount, 1));
    return std::min(wanted, std::max(parent->getHeight(), atLeastOneRow));
}

// Finds the mandatory parts and records their heights as fractions of the current width, so that
// later layouts scale with the width. It throws if a part is absent or the width is not positive,
// since every ratio divides by that width.
void SampleMissingPopup::UpdateAfterChildrenLoading()
{
    VTopLevelComponent::UpdateAfterChildrenLoading();
    const float W = static_cast<float>(getWidth());
    mTop = FindChild(kTopName, true, 0);
    mBottom = FindChild(kBottomName, true, 0);
    if (mTop == nullptr || mBottom == nullptr || W <= 0.0f)
        ThrowCException("Missing mandatory Top and/or Bottom part in SampleMissingPopup",
                        {kSampleMissingSource, kMissingPartsLine});
    mTopRatio = static_cast<float>(mTop->getHeight()) / W;
    mBottomRatio = static_cast<float>(mBottom->getHeight()) / W;
    // The cast also gives null for a child that has the right name but is not a Button, so that
    // case is reported as missing too.
    mOkButton = dynamic_cast<Button*>(FindChild(kOkButtonName, true, 0));
    if (mOkButton == nullptr)
        ThrowCException("Missing mandatory Ok Button in SampleMissingPopup",
                        {kSampleMissingSource, kMissingOkLine});
    mOkButton->AddListener(this);
    mRowRatio = kRowDesignHeight / W;
    mTextBoxFontRatio = mTextBoxFont.getHeightInPoints() / W;
    mButtonFontRatio = mButtonFont.getHeightInPoints() / W;
    UpdateChildBounds();
}

void SampleMissingPopup::UpdateChildBounds()
{
    VTopLevelComponent::UpdateChildBounds();
    // Does nothing until Top and Bottom are known. mInLayout stops the recursion when the
    // SetHeight call below leads back here through the resize.
    if (mInLayout || mTop == nullptr || mBottom == nullptr)
        return;
    const int W = getWidth();
    const float Wf = static_cast<float>(W);
    const int wanted = LimitedHeight(mRows.size());
    if (wanted != getHeight())
    {
        mInLayout = true;
        SetHeight(wanted);
        mInLayout = false;
        Recentre();
    }
    const int topHeight = static_cast<int>(Wf * mTopRatio);
    mTop->setBounds(mTop->getX(), 0, mTop->getWidth(), topHeight);
    const int bottomHeight = static_cast<int>(Wf * mBottomRatio);
    mBottom->setBounds(mBottom->getX(), getHeight() - bottomHeight, mBottom->getWidth(), bottomHeight);

    const int rowsTop = mTop->getBottom();
    // The viewport gets whatever lies between Top and Bottom, never a negative height. The content
    // inside keeps the full height of all rows, so a list cut short by LimitedHeight can be
    // scrolled.
    mRowsViewport.setBounds(0, rowsTop, W, std::max(0, mBottom->getY() - rowsTop));
    const int pitch = static_cast<int>(mRowRatio * Wf);
    // A tenth of the row pitch is left free above and below the items. A pitch of 100 gives an
    // inset of 10 and items 80 high, with the second row starting at y = 110.
    const int inset = pitch / 10;
    const int itemHeight = pitch - 2 * inset;
    // At width 2400 the margin is 70 and right is 2330. The text box then runs from 70 to 1990,
    // and the button starts one margin later at 2060 and is 270 wide.
    const int margin = (W * 70) / 2400;
    const int right = W - margin;
    mRowsContent.setSize(W, pitch * static_cast<int>(mRows.size()));
    for (std::size_t k = 0; k < mRows.size(); ++k)
    {
        const int y = inset + static_cast<int>(k) * pitch;
        auto& box = *mTextBoxes[k];
        box.setBounds(margin, y, (4 * W) / 5, itemHeight);
        const int x = margin + box.getX() + box.getWidth();
        mButtons[k]->setBounds(x, y, right - x, itemHeight);
    }
    // The size is computed from the stored ratio rather than from the previous size, so repeated
    // resizing does not accumulate rounding. A 12 point font at width 1200 becomes 6 points at
    // width 600. AddRow gives these fonts to new rows.
    mTextBoxFont = mTextBoxFont.withPointHeight(mTextBoxFontRatio * Wf);
    mButtonFont = mButtonFont.withPointHeight(mButtonFontRatio * Wf);
}

// OK hides the popup and leaves the rows as they are. A row button is matched by address, and its
// index selects the row; clicks from other components go to the base class.
void SampleMissingPopup::ComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != nullptr && component == mOkButton)
    {
        Hide({});
        return;
    }
    for (std::size_t i = 0; i < mButtons.size(); ++i)
    {
        if (mButtons[i].get() == component)
        {
            // The dialog opens from the message loop, after the click.
            postMessage(new LocateMessage(mRows[i].sampleId, mRows[i].path));
            return;
        }
    }
    VTopLevelComponent::ComponentClicked(component, event);
}

void SampleMissingPopup::handleMessage(const juce::Message& message)
{
    DeclarativeUI::GuardGuiCallback("handleMessage", this,
                                    [&]
                                    {
                                        if (const auto* locate = dynamic_cast<const LocateMessage*>(&message))
                                            LocateSample(locate->sampleId, locate->path);
                                    });
}

std::string SampleMissingPopup::GetSamplesFolder() const
{
    return mSamplesFolder.empty() ? UserSampleImport::GetUserSamplesFolder() : mSamplesFolder;
}

// Opens a file dialog for one missing sample, or does nothing if its manager has been removed
// since the click. The answer is tied to the expected path, not to the sample id, so one choice
// can serve several rows.
void SampleMissingPopup::LocateSample(int sampleId, const std::string& expectedPath)
{
    ISamplesManager* manager = FindManager(sampleId);
    if (manager == nullptr)
        return;
    juce::String filter;
    // Each extension gets a star in front and a semicolon between entries: ".wav" and ".aif"
    // become "*.wav;*.aif".
    for (const auto& extension : manager->GetSampleExtensions())
        filter += (filter.isEmpty() ? "*" : ";*") + juce::String(extension);

    // A relative path is not a place the dialog can start from.
    juce::File start;
    if (juce::File::isAbsolutePath(expectedPath))
        start = juce::File(expectedPath);
    else if (const std::string folder = GetSamplesFolder(); !folder.empty())
        start = juce::File(folder);
    else
        start = juce::File::getSpecialLocation(juce::File::userHomeDirectory);

    // The popup may be destroyed while the dialog is open, so the callback tests this pointer
    // before using it.
    const juce::Component::SafePointer<SampleMissingPopup> self(this);
    ChooseFile("Locate Sample " + juce::String(GetFileName(expectedPath)), start, filter,
               [self, expectedPath](const juce::File& chosen)
               {
                   if (self == nullptr)
                       return;
                   DeclarativeUI::GuardGuiCallback("LocateSample", nullptr,
                                                   [&] { self->ApplyChosenFile(expectedPath, chosen); });
               });
}

// Starts a dialog and returns without waiting for the answer. The chooser has to outlive this
// call, so mChoosers owns it until a later call or the destructor releases it.
void SampleMissingPopup::ChooseFile(const juce::String& title, const juce::File& start,
                                    const juce::String& filter, std::function<void(const juce::File&)> answer)
{
    // Dialogs that have answered are released here, never inside their own
    // callback.
    mChoosers.remove_if([](const OpenChooser& open) { return *open.answered; });
    // Shared with the callback, which can then still set the flag when the popup and its list
    // entry are gone.
    auto answered = std::make_shared<bool>(false);
    mChoosers.push_back({std::make_unique<juce::FileChooser>(title, start, filter, true), answered});
    const juce::Component::SafePointer<SampleMissingPopup> self(this);
    LaunchFileChooser(*mChoosers.back().chooser,
                      juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                      [self, answered, answer = std::move(answer)](const juce::FileChooser& done)
                      {
                          *answered = true;
                          if (self == nullptr)
                              return;
                          // A cancelled dialog gives an empty File here, which ApplyChosenFile
                          // ignores.
                          answer(done.getResult());
                      });
}

// Keeps the reason in mLastRefusal as well as logging it; ApplyChosenFile clears it at the start
// of an attempt that has rows to relocate.
void SampleMissingPopup::Refuse(const std::string& why)
{
    mLastRefusal = why;
    GetLogger().Log(kCategory, CLog::Error, "SampleMissingPopup [ LocateSample ] ", why);
}

void SampleMissingPopup::ApplyChosenFile(const std::string& expectedPath, const juce::File& chosen)
{
    if (chosen == juce::File() || !chosen.existsAsFile())
        return;
    // The rows may have changed while the dialog was open: only rows that
    // still expect this path are relocated, and none means nothing happens.
    std::vector<Row> rows;
    for (const auto& row : mRows)
        if (row.path == expectedPath)
            rows.push_back(row);
    if (rows.empty())
        return;

    mLastRefusal.clear();
    std::string newPath = chosen.getFullPathName().toStdString();
    // With mReimport set, the file is first copied into the samples folder. An unusable target
    // folder ends the attempt with the rows unchanged, whereas a failed copy is recorded and the
    // chosen file is used in place.
    if (mReimport)
    {
        const UserSampleImport::Result folder =
            UserSampleImport::ResolveFolder(GetSamplesFolder(), expectedPath);
        if (!folder.ok)
        {
            Refuse(folder.error);
            return;
        }
        const UserSampleImport::Result copy = UserSampleImport::CopyInto(folder.path, newPath);
        if (copy.ok)
            newPath = copy.path;
        else
            Refuse(copy.error + "; the chosen file is used where it is");
    }

    const juce::Component::SafePointer<SampleMissingPopup> self(this);
    for (const auto& row : rows)
    {
        // Reset for each row, so the flag tells whether this particular call made the manager
        // report back.
        mNotified = false;
        ISamplesManager* manager = FindManager(row.sampleId);
        if (manager == nullptr)
            continue;
        const int status = manager->SetSampleFromPath(newPath, static_cast<unsigned int>(row.sampleId), true);
        // Setting a sample may lead to the popup being destroyed, and then neither the members nor
        // the remaining rows may be touched.
        if (self == nullptr)
            return;
        // A manager that sent no notification during the call still gets its returned status
        // applied, so the row is updated either way.
        if (!mNotified)
            ApplyStatus(row.sampleId, status, newPath);
    }
}

void RegisterSampleMissingPopupFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The builder keeps the popup it made, so the plug-in can hand it the
    // samples managers once the GUI stands.
    registry.Add("sample-missing-popup",
                 [](const rapidxml::xml_node<char>* node, const std::string& name,
                    DeclarativeUI::SShared& shared) -> std::unique_ptr<DeclarativeUI::SmartComponent>
                 {
                     auto popup = SampleMissingPopup::Create(node, name, shared);
                     // A plain pointer that owns nothing; ownership leaves with the returned
                     // unique_ptr, so the pointer is valid for as long as the component tree keeps
                     // the popup.
                     shared.mSampleMissingPopup = popup.get();
                     return popup;
                 });
}

} // namespace Velkaro::JuceVelkaroLib
