/*
 * Shows the MIDI learn assignments as rows of live widgets and keeps them in step with the
 * assignment manager. Edits go to the manager, whose notifications pass through OnMessageThread
 * and change mRows. An existing row that gets a new assignment is not replaced inside the
 * notification but noted in mPendingRebuild and rebuilt by the timer. Rows are addressed by index,
 * so code that removes or replaces them must also look after the pending index and the selection.
 * The assign-from-list menu is built from parameter labels, split first by shared words and then
 * by count.
 */
#include "jucevelkarolib/src/midilearn/MidiAssignmentResultList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/midi/IMidiAssignmentManager.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;
using DeclarativeUI::IParameterController;

namespace
{

constexpr const char* kLearnListSource = "MidiAssignmentResultList";
constexpr int kLearnListCentred = 36;
constexpr int kLearnListCentredLeft = 33;
constexpr int kLearnListRowMenuWidth = 200;
// Largest difference between a slider's value and a notified range end that leaves the slider
// alone. With 0.01, a slider at 0.500 ignores 0.505 but reads its value again for 0.600.
constexpr float kLearnListSliderResync = 0.01f;

struct LearnListColumnDef
{
    const char* label;
    // Share of the width. The five shares add up to 1 (0.1 + 0.1 + 0.4 + 0.2 + 0.2), so widening
    // one column means narrowing another.
    float width;
    // Used for the list's own cells; the header centres its titles whatever stands here.
    int listJustification;
};

// Channel, controller, parameter, range minimum, range maximum: the list and
// its header always have exactly these.
constexpr LearnListColumnDef kLearnListColumns[MidiAssignmentResultList::kColumnCount] = {
    {"Ch", 0.1f, kLearnListCentred},          {"CC", 0.1f, kLearnListCentred},
    {"Control", 0.4f, kLearnListCentredLeft}, {"Min", 0.2f, kLearnListCentred},
    {"Max", 0.2f, kLearnListCentred},
};

// Header and list both take their columns from the one table, which is what keeps their widths
// lined up.
std::vector<SResultListColumn> LearnListColumns(bool header)
{
    std::vector<SResultListColumn> columns;
    for (const LearnListColumnDef& def : kLearnListColumns)
    {
        SResultListColumn column;
        // The list draws no titles of its own: the header shows them.
        column.title = header ? def.label : "";
        column.widthFraction = def.width;
        column.marginFraction = 0.0f;
        column.justification = header ? kLearnListCentred : def.listJustification;
        columns.push_back(column);
    }
    return columns;
}

// The parameter as the learn list names it: its MIDI prefix, then its name.
std::string LearnListLabel(IParameterController* controller)
{
    // A row may have no parameter controller, since CreateController can return null; its label is
    // then empty.
    if (controller == nullptr)
        return {};
    return controller->GetMidiPrefixName() + controller->GetParamName();
}

// The manager fills the out parameters, of which only relative matters here. When GetAssignment
// returns false the answer is false, whatever was written to them.
bool LearnListIsRelative(const IMidiAssignmentManager& manager, std::int32_t controller, std::int32_t channel)
{
    std::int32_t paramId = -1;
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool relative = false;
    std::int32_t takeover = 0;
    return manager.GetAssignment(controller, channel, paramId, minimum, maximum, relative, takeover, 0) &&
           relative;
}

// One entry of the assign-from-list menu: its number and its label's words.
struct SLearnEntry
{
    // Menu item id, counted from 1: the parameter's position in paramIds plus one.
    int mId = 0;
    juce::String mLabel;
    // The label cut at spaces, without empty pieces; AddLearnEntries groups by these.
    juce::StringArray mWords;
};

// What a menu level holds: an entry, or a sub-menu named after what its
// entries share; first and last name its ends (for a run's name).
struct SLearnSlot
{
    juce::String mName;
    // Null for a sub-menu. Otherwise borrowed from the entries in BuildAssignFromListMenu, which
    // live until the menu is built.
    const SLearnEntry* mEntry = nullptr;
    juce::PopupMenu mSubMenu;
    juce::String mFirst;
    juce::String mLast;
};

// A single entry is both its own first and last, so a run that begins or ends with it takes its
// label.
SLearnSlot LearnEntrySlot(const SLearnEntry* entry)
{
    return {entry->mLabel, entry, {}, entry->mLabel, entry->mLabel};
}

// Adds slots to menu; more than maxEntries go into sub-menus of maxEntries
// each, named after their first and last entries.
void AddLearnSlots(juce::PopupMenu& menu, std::vector<SLearnSlot> slots, std::size_t maxEntries)
{
    // Each pass turns the slots into runs and counts again, so long lists nest several levels
    // deep. With maxEntries 10, 25 slots become runs of 10, 10 and 5, giving 3 lines; 250 slots
    // become 25 runs, and these become 3. maxEntries must be at least 2, since runs of one would
    // never shorten the list.
    while (slots.size() > maxEntries)
    {
        std::vector<SLearnSlot> runs;
        for (std::size_t first = 0; first < slots.size(); first += maxEntries)
        {
            const std::size_t end = std::min(slots.size(), first + maxEntries);
            // A leftover single slot moves up as it is rather than becoming a sub-menu with one
            // line: 21 slots with maxEntries 10 give two runs and the last slot itself.
            if (end - first == 1)
            {
                runs.push_back(std::move(slots[first]));
                continue;
            }
            SLearnSlot run;
            // The names are read before the slots are moved into the sub-menu below. As a run
            // passes on the first and last names of its ends, a run of runs is still named after
            // what stands at its two outer ends.
            run.mFirst = slots[first].mFirst;
            run.mLast = slots[end - 1].mLast;
            run.mName = run.mFirst + juce::String::fromUTF8(" \xe2\x80\xa6 ") + run.mLast;
            // The run holds at most maxEntries slots, so this call goes straight to adding the
            // lines and doesn't split again.
            AddLearnSlots(run.mSubMenu,
                          std::vector<SLearnSlot>(
                              std::make_move_iterator(slots.begin() + static_cast<std::ptrdiff_t>(first)),
                              std::make_move_iterator(slots.begin() + static_cast<std::ptrdiff_t>(end))),
                          maxEntries);
            runs.push_back(std::move(run));
        }
        slots = std::move(runs);
    }
    for (SLearnSlot& slot : slots)
    {
        if (slot.mEntry != nullptr)
            menu.addItem(slot.mEntry->mId, slot.mEntry->mLabel, true, false);
        else
            menu.addSubMenu(slot.mName, slot.mSubMenu);
    }
}

// Adds entries to menu, which holds no more than maxEntries lines: when they
// are more, they are grouped by their word at depth (the words before it
// being the same for all), each group of several a sub-menu named after the
// words its entries share.
void AddLearnEntries(juce::PopupMenu& menu, const std::vector<const SLearnEntry*>& entries, int depth,
                     std::size_t maxEntries)
{
    std::vector<SLearnSlot> slots;
    // Few enough entries are listed flat, even where they share words.
    if (entries.size() <= maxEntries)
    {
        for (const SLearnEntry* entry : entries)
            slots.push_back(LearnEntrySlot(entry));
        AddLearnSlots(menu, std::move(slots), maxEntries);
        return;
    }
    // Groups in the order of their first entries; a label without a word at
    // depth is an entry of its own.
    std::vector<std::pair<juce::String, std::vector<const SLearnEntry*>>> groups;
    // Stays false when no label has a word left at this depth, which is what ends the descent for
    // labels that are equal word for word.
    bool anyWord = false;
    for (const SLearnEntry* entry : entries)
    {
        if (entry->mWords.size() <= depth)
        {
            groups.push_back({{}, {entry}});
            continue;
        }
        anyWord = true;
        const juce::String& word = entry->mWords[depth];
        // The size test skips groups made for labels without a word here. Those must stay single,
        // because the naming of a group of several reads a word at each index up to depth from its
        // first member.
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& group) {
                                      return !group.second.empty() && group.first == word &&
                                             group.second.front()->mWords.size() > depth;
                                  });
        if (found != groups.end())
            found->second.push_back(entry);
        else
            groups.push_back({word, {entry}});
    }
    // There are no words left to split by, so only the count can divide these entries, into runs
    // named first to last.
    if (!anyWord)
    {
        for (const SLearnEntry* entry : entries)
            slots.push_back(LearnEntrySlot(entry));
        AddLearnSlots(menu, std::move(slots), maxEntries);
        return;
    }
    // All sharing this word: the next word tells them apart.
    if (groups.size() == 1)
    {
        // A word shared by all tells nothing apart, so it gets no sub-menu level of its own. The
        // recursion ends at the latest when depth passes the longest label and anyWord stays
        // false.
        AddLearnEntries(menu, entries, depth + 1, maxEntries);
        return;
    }
    // Example with maxEntries 4: Osc 1 Pitch, Osc 1 Level, Osc 2 Pitch, Osc 2 Level and Volume
    // make two groups at depth 0. Volume becomes a plain line, and the four Osc entries go into a
    // sub-menu Osc, where they fit without further grouping.
    for (auto& [word, members] : groups)
    {
        if (members.size() == 1)
        {
            slots.push_back(LearnEntrySlot(members.front()));
            continue;
        }
        SLearnSlot slot;
        juce::StringArray shared;
        // Words 0 to depth are the same in each member, so the first can supply the name: at depth
        // 1, the group of Osc 2 Pitch and Osc 2 Level is called Osc 2.
        for (int w = 0; w <= depth; ++w)
            shared.add(members.front()->mWords[w]);
        slot.mName = shared.joinIntoString(" ");
        slot.mFirst = slot.mName;
        slot.mLast = slot.mName;
        AddLearnEntries(slot.mSubMenu, members, depth + 1, maxEntries);
        slots.push_back(std::move(slot));
    }
    // The groups themselves can outnumber maxEntries, so they too pass through the split by count.
    AddLearnSlots(menu, std::move(slots), maxEntries);
}
} // namespace

// ---------------------------------------------------------------- header

MidiAssignmentResultListHeader::MidiAssignmentResultListHeader(const std::string& name,
                                                               const SResultListInfos& infos)
    : ResultListHeader(name, infos)
{
    mColumns = LearnListColumns(true);
}

MidiAssignmentResultListHeader::~MidiAssignmentResultListHeader() = default;

std::unique_ptr<DeclarativeUI::SmartComponent>
MidiAssignmentResultListHeader::Create(const Node* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    return std::make_unique<MidiAssignmentResultListHeader>(name, GetResultListInfos(node, name, shared));
}

// ---------------------------------------------------------------- creation

MidiAssignmentResultList::MidiAssignmentResultList(const std::string& name, const SResultListInfos& infos,
                                                   IMidiAssignmentManager& manager,
                                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                                   const MidiAssignmentSliderAttributes& sliderAttributes)
    : ResultList(name, infos, *this),
      IViewControlled(generator, static_cast<std::uint32_t>(manager.GetAssignmentDataParamId()), this),
      ISmartComponentListener(name + "_Listener"), mAssignmentManager(&manager),
      mControllerGenerator(generator), mSliderAttributes(sliderAttributes)
{
    // Until the first learn selection, rebuild or hiding, one empty row.
    mRows.emplace_back();
    // From here on the manager's notifications can change mRows, so the first row is in place
    // before this.
    mAssignmentManager->AddListener(this);
    GetColumns() = LearnListColumns(false);
    SetDeleteKeyAllowed(true);
    SetExtraRows(0);
    // Every click acts at once: a learn selection must not wait for a
    // possible double click.
    SetDeferSingleClick(false);
    // Runs until the destructor stops it; a tick without a pending rebuild returns at once.
    startTimer(kRebuildTimer, kRebuildIntervalMs);
}

MidiAssignmentResultList::~MidiAssignmentResultList()
{
    // The pointer is null when the button was never looked up or was deleted before the list, see
    // ComponentBeingDeleted.
    if (mAssignFromListButton != nullptr)
        mAssignFromListButton->RemoveListener(this);
    // The manager and the timer, which both lead to new rows, are cut off before the rows are
    // destroyed.
    mAssignmentManager->RemoveListener(this);
    stopTimer(kRebuildTimer);
    // The widgets go while the list is still whole.
    mPendingRebuild = PendingRebuild{};
    mRows.clear();
}

MidiAssignmentSliderAttributes MidiAssignmentResultList::ReadSliderAttributes(const Node* node,
                                                                              const std::string& name,
                                                                              DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto colour = [&](const char* attribute)
    {
        // A missing colour stops the creation, with the widget and the attribute named in the
        // message, before VColour is asked to read it.
        const auto* found = element.Find(attribute);
        if (found == nullptr)
            ThrowCException(name + ": Attribute (" + attribute + ") required not defined",
                            {kLearnListSource});
        return VColour::GetColourFromAttribute(found, shared);
    };
    // The largest float as bound puts no practical limit on the size of these values.
    const auto number = [&](const char* attribute)
    { return element.BoundedFloat(attribute, std::numeric_limits<float>::max(), name); };
    MidiAssignmentSliderAttributes a;
    // Accepted up to the largest 32-bit int; PlaceSlider caps it before doing arithmetic with it.
    a.mMargin = static_cast<std::uint32_t>(element.RequiredUInt("slider-margin", 2147483647u, name));
    a.mEmptyColour = colour("slider-empty-color");
    a.mFillColour = colour("slider-fill-color");
    a.mBorderColour = colour("slider-border-color");
    a.mTextColour = colour("slider-text-color");
    a.mBackgroundTransparency = number("slider-background-transparency");
    a.mBorderThickness = number("slider-border-thickness");
    return a;
}

std::unique_ptr<DeclarativeUI::SmartComponent>
MidiAssignmentResultList::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // The constructor takes the manager by reference, so a null pointer must be refused before it
    // is dereferenced below.
    if (shared.mMidiAssignmentManager == nullptr)
        ThrowCException("A midiassignmentresultlist needs the plug-in's MIDI assignment manager: " + name,
                        {kLearnListSource});
    const SResultListInfos infos = GetResultListInfos(node, name, shared);
    const MidiAssignmentSliderAttributes sliders = ReadSliderAttributes(node, name, shared);
    return std::make_unique<MidiAssignmentResultList>(name, infos, *shared.mMidiAssignmentManager,
                                                      shared.mGenerator, sliders);
}

std::unique_ptr<IParameterController> MidiAssignmentResultList::CreateController(std::uint32_t paramId)
{
    // Callers must accept null: LearnListLabel gives an empty label for it, and
    // BuildAssignFromListMenu skips the parameter.
    if (mControllerGenerator == nullptr)
        return nullptr;
    return mControllerGenerator->CreateParameterController(paramId, nullptr, nullptr);
}

// ---------------------------------------------------------------- rows

std::string MidiAssignmentResultList::GetText(int row, int column) const
{
    // A column past the last throws, while a row out of range or a negative column gives an empty
    // cell.
    if (column >= kColumnCount)
        throw CException("Out of bound column index in MidiAssignmentResultList", kLearnListSource, __LINE__);
    if (row < 0 || row >= GetRowCount() || column < 0)
        return {};
    const MidiAssignmentRow& r = mRows[static_cast<std::size_t>(row)];
    switch (column)
    {
    case 0:
        // Channels are held from 0 and shown from 1: a stored 0 reads 1, and 15 reads 16. A row
        // without a channel holds -1 and shows a dash.
        return r.mChannel == -1 ? "-" : std::to_string(r.mChannel + 1);
    case 1:
        // The controller box shows the number.
        return r.mController == -1 ? "-" : "";
    case 2:
        // Placeholders and lost rows keep their parameter controller, so the name stays readable
        // while channel and number show a dash.
        return LearnListLabel(r.mParamController.get());
    default:
        // The range sliders show the values.
        return {};
    }
}

void MidiAssignmentResultList::OnRowsChanged()
{
    repaint();
}

// Makes a complete assigned row, widgets included; config supplies only the range. The widgets
// become children of the list here, before the row is in mRows, so y must already be the row's
// final position unless UpdateChildBounds follows.
MidiAssignmentRow MidiAssignmentResultList::BuildRow(std::unique_ptr<IParameterController> controller,
                                                     std::uint32_t paramId, const MidiConfigData& config,
                                                     std::int32_t channel, std::int32_t controllerNumber,
                                                     int y)
{
    MidiAssignmentRow row;
    // Written unsigned: an internal parameter's names carry bit 31.
    const std::string id = std::to_string(paramId);
    // The sliders are given the plain pointer, while the row takes ownership further down. Moving
    // a unique_ptr leaves the object where it is, so raw stays valid for as long as the row holds
    // the controller.
    IParameterController* raw = controller.get();
    row.mMinSlider =
        std::make_unique<MidiMinMaxSlider>("Param_" + id + "_Min_Slider", *mAssignmentManager, raw,
                                           controllerNumber, channel, MidiMinMaxSlider::kMinimum);
    PlaceSlider(*row.mMinSlider, 3, y);
    row.mMaxSlider =
        std::make_unique<MidiMinMaxSlider>("Param_" + id + "_Max_Slider", *mAssignmentManager, raw,
                                           controllerNumber, channel, MidiMinMaxSlider::kMaximum);
    PlaceSlider(*row.mMaxSlider, 4, y);
    row.mChannelSelector = std::make_unique<MidiAssignementChannel>(
        "Channel_Selector_" + id, *mAssignmentManager, controllerNumber, channel);
    row.mControllerSelector = std::make_unique<MidiAssignementCC>("CC_Selector_" + id, *mAssignmentManager,
                                                                  controllerNumber, channel);
    // Digits only and three at most, which is room for a number such as 127.
    row.mControllerSelector->SetInputRestrictions(3, "0123456789");
    PlaceSelectors(row, y);

    // The full range stands unless the configuration has an assignment for this pair. The key is
    // checked first because it becomes the index into mCCAssignments.
    row.mMin = 0.0f;
    row.mMax = 1.0f;
    if (MidiAssignmentConfig::IsValidKey(controllerNumber, channel))
    {
        const CCAssignment& entry =
            config.mCCAssignments[MidiAssignmentConfig::Key(controllerNumber, channel)];
        if (entry.mParamId >= 0)
        {
            row.mMin = entry.mMinimum;
            row.mMax = entry.mMaximum;
        }
    }
    row.mParamController = std::move(controller);
    row.mParamId = static_cast<std::int32_t>(paramId);
    row.mChannel = channel;
    row.mController = controllerNumber;
    row.mLost = false;
    return row;
}

// Serves new sliders as well as each later layout pass, so it sets everything again but adds the
// slider as a child only the first time.
void MidiAssignmentResultList::PlaceSlider(MidiMinMaxSlider& slider, int column, int y)
{
    const SResultListColumn& c = GetColumns()[static_cast<std::size_t>(column)];
    const int height = GetRowHeight();
    // The cap of 1048576 keeps 2 * margin within an int, which the accepted maximum of 2147483647
    // would overflow.
    const auto margin = static_cast<int>(std::min<std::uint32_t>(mSliderAttributes.mMargin, 1u << 20));
    slider.setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    // The value shows as text only.
    slider.SetFillColour(juce::Colour(0x00FFFFFFu));
    slider.SetTextColour(mSliderAttributes.mTextColour);
    // Half the row height in whole pixels: a row of 25 gives a font height of 12.
    slider.SetFont(GetFont().withHeight(static_cast<float>(height / 2)));
    // A margin wider than half the column gives width 0 instead of a negative one. With pixelX
    // 100, pixelWidth 60 and margin 5, the slider spans 105 to 155; the row's last pixel line
    // stays free below it.
    slider.setBounds(c.pixelX + margin, y, std::max(0, c.pixelWidth - 2 * margin), std::max(0, height - 1));
    if (slider.getParentComponent() != this)
        addAndMakeVisible(slider);
    else if (!slider.isVisible())
        slider.setVisible(true);
}

void MidiAssignmentResultList::PlaceSelectors(MidiAssignmentRow& row, int y)
{
    const int height = GetRowHeight();
    const auto& columns = GetColumns();
    // Null selectors are normal: a placeholder never had them, and a lost row may have dropped
    // them.
    if (row.mChannelSelector != nullptr)
    {
        row.mChannelSelector->setBounds(columns[0].pixelX, y, columns[0].pixelWidth, std::max(0, height - 1));
        if (row.mChannelSelector->getParentComponent() != this)
            addAndMakeVisible(*row.mChannelSelector);
    }
    if (row.mControllerSelector != nullptr)
    {
        MidiAssignementCC& box = *row.mControllerSelector;
        box.SetFont(GetFont());
        box.SetTextColour(GetTextColour());
        box.setMouseCursor(juce::MouseCursor::IBeamCursor);
        box.setBounds(columns[1].pixelX, y, columns[1].pixelWidth, height);
        if (box.getParentComponent() != this)
            addAndMakeVisible(box);
    }
}

// Moves the rows that stay, in their order, into a new vector. A row that matches test can still
// remain when it is busy, so callers can't count on its absence. Indices behind a removed row
// shift: the pending rebuild is renumbered here, whereas the selection is left to the caller.
template <typename Test> void MidiAssignmentResultList::RemoveRows(Test&& test)
{
    std::vector<MidiAssignmentRow> kept;
    std::optional<std::size_t> pending;
    for (std::size_t i = 0; i < mRows.size(); ++i)
    {
        MidiAssignmentRow& row = mRows[i];
        // A widget in the middle of its own move stays with its row.
        const bool busy = (row.mChannelSelector != nullptr && row.mChannelSelector->IsBusy()) ||
                          (row.mControllerSelector != nullptr && row.mControllerSelector->IsBusy());
        if (!busy && test(static_cast<const MidiAssignmentRow&>(row)))
            continue;
        // kept.size() is the index the row gets when it is pushed below. With row 1 of five
        // removed, a rebuild pending for row 3 moves to 2, as rows 0 and 2 were kept before it.
        if (mPendingRebuild.mRow == i)
            pending = kept.size();
        kept.push_back(std::move(row));
    }
    // The pending row itself was removed, so the whole request goes, along with the parameter
    // controller it holds.
    if (mPendingRebuild.mRow.has_value() && !pending.has_value())
        mPendingRebuild = PendingRebuild{};
    else
        mPendingRebuild.mRow = pending;
    // The removed rows (and their widgets) go with the old vector.
    std::swap(mRows, kept);
}

// Takes each row that shows the parameter, not just the first, except busy ones.
void MidiAssignmentResultList::RemoveRowsOfParam(std::int32_t paramId)
{
    RemoveRows([paramId](const MidiAssignmentRow& row) { return row.mParamId == paramId; });
}

// Gives the first row holding the pair, or -1, which callers must test for before indexing mRows.
int MidiAssignmentResultList::FindRowOfPair(std::int32_t controller, std::int32_t channel) const
{
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].mChannel == channel && mRows[i].mController == controller)
            return static_cast<int>(i);
    return -1;
}

// Needed after a change to mRows: removing a row moves up the ones behind it, but their widgets
// stay put until they are placed here. Row 3 with a height of 20 starts at y 60.
void MidiAssignmentResultList::UpdateChildBounds()
{
    ResultList::UpdateChildBounds();
    const int height = GetRowHeight();
    for (std::size_t r = 0; r < mRows.size(); ++r)
    {
        MidiAssignmentRow& row = mRows[r];
        const int y = static_cast<int>(r) * height;
        if (row.mMinSlider != nullptr)
            PlaceSlider(*row.mMinSlider, 3, y);
        if (row.mMaxSlider != nullptr)
            PlaceSlider(*row.mMaxSlider, 4, y);
        if (row.mChannelSelector != nullptr || row.mControllerSelector != nullptr)
            PlaceSelectors(row, y);
    }
    repaint();
}

// ---------------------------------------------------------------- notifications

template <typename Body> void MidiAssignmentResultList::OnMessageThread(const char* operation, Body&& body)
{
    // On the message thread the body has run by the time this returns. From another thread it runs
    // later, so it must capture its values by copy and can't assume that the list is still as it
    // was at the call.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        GuardGuiCallback(operation, this, body);
        return;
    }
    // A controller learned inside the host's parameter call: the list
    // follows on the message thread.
    juce::MessageManager::callAsync(
        [self = juce::Component::SafePointer<MidiAssignmentResultList>(this), operation,
         body = std::forward<Body>(body)]() mutable
        {
            // The body captures a plain this, which is usable only while the SafePointer still
            // finds the list. operation is kept as a bare pointer too, so callers pass string
            // literals.
            if (self != nullptr)
                GuardGuiCallback(operation, self.getComponent(), body);
        });
}

// Nothing to do: the rows follow the manager's own notifications below.
void MidiAssignmentResultList::OnParameterChanged(std::uint32_t) {}

// Builds a full new set of rows from the current configuration and only then exchanges it for the
// old set.
void MidiAssignmentResultList::OnCurrentConfigChanged()
{
    OnMessageThread(
        "OnCurrentConfigChanged",
        [this]
        {
            // Held as a local value, so the rows of one rebuild are all read from the same
            // configuration.
            const MidiConfigData config = mAssignmentManager->GetCurrentConfig(false);
            const int height = GetRowHeight();
            std::vector<MidiAssignmentRow> rows;
            for (std::int32_t channel = 0;
                 channel < static_cast<std::int32_t>(MidiAssignmentConfig::kNbChannels); ++channel)
                for (std::int32_t controller = 0;
                     controller < static_cast<std::int32_t>(MidiAssignmentConfig::kNbControllersPerChannel);
                     ++controller)
                {
                    // The loops stay within the table's two bounds, so the key needs no check
                    // here. Rows come out ordered by channel, then by controller number.
                    const std::int32_t paramId =
                        config.mCCAssignments[MidiAssignmentConfig::Key(controller, channel)].mParamId;
                    if (paramId < 0)
                        continue;
                    const auto id = static_cast<std::uint32_t>(paramId);
                    // rows.size() is read before the row is added, so it is the new row's own
                    // index.
                    rows.push_back(BuildRow(CreateController(id), id, config, channel, controller,
                                            height * static_cast<int>(rows.size())));
                }
            // The pending index belongs to the old rows and would replace an unrelated row of the
            // new set.
            mPendingRebuild = PendingRebuild{};
            std::swap(mRows, rows);
            // The old widgets go only now, when mRows already holds the new rows.
            rows.clear();
            OnRowsChanged();
            UpdateChildBounds();
        });
}

void MidiAssignmentResultList::OnLearnSelectionChanged(std::int32_t paramId)
{
    OnMessageThread(
        "OnLearnSelectionChanged",
        [this, paramId]
        {
            // Cleared before rows are removed, because the selection holds indices that the
            // removal would shift.
            ClearSelection();
            repaint();
            // Placeholders (and the empty row of a new list) make way.
            RemoveRows([](const MidiAssignmentRow& row) { return row.mController == -1 && !row.mLost; });
            // With -1 no parameter is being learned, and the cleanup above is enough.
            if (paramId != -1)
            {
                const auto found =
                    std::find_if(mRows.begin(), mRows.end(),
                                 [paramId](const MidiAssignmentRow& row) { return row.mParamId == paramId; });
                if (found == mRows.end())
                {
                    // The placeholder has no widgets. When a controller is assigned,
                    // ShowAssignmentMade finds it by its parameter id and has it rebuilt as a full
                    // row.
                    MidiAssignmentRow placeholder;
                    placeholder.mParamController = CreateController(static_cast<std::uint32_t>(paramId));
                    placeholder.mParamId = paramId;
                    placeholder.mMin = -1.0f;
                    placeholder.mMax = -1.0f;
                    mRows.push_back(std::move(placeholder));
                    AddToSelection(GetRowCount() - 1);
                }
                else
                {
                    const int row = static_cast<int>(found - mRows.begin());
                    AddToSelection(row);
                    // Chosen elsewhere (a widget, the button's menu):
                    // the row comes into view.
                    if (GetClickedRow() == -1)
                        ScrollToRow(row);
                }
            }
            UpdateChildBounds();
        });
}

void MidiAssignmentResultList::OnAssignmentChanged(std::int32_t paramId, std::int32_t controller,
                                                   std::int32_t channel, float, float)
{
    // Here -1 reports that the pair has lost its assignment. The range arguments are not used, as
    // a new row reads its range from the configuration.
    if (paramId == -1)
        ShowAssignmentRemoved(controller, channel);
    else
        ShowAssignmentMade(paramId, controller, channel);
}

void MidiAssignmentResultList::ShowAssignmentMade(std::int32_t paramId, std::int32_t controller,
                                                  std::int32_t channel)
{
    OnMessageThread("OnAssignmentChanged",
                    [this, paramId, controller, channel]
                    {
                        // A row qualifies by parameter, such as the learn placeholder or a
                        // parameter given another controller, or by pair, such as a controller
                        // handed to another parameter. The first such row in list order is taken.
                        const auto found = std::find_if(mRows.begin(), mRows.end(),
                                                        [&](const MidiAssignmentRow& row) {
                                                            return row.mParamId == paramId ||
                                                                   (row.mChannel == channel &&
                                                                    row.mController == controller);
                                                        });
                        auto made = CreateController(static_cast<std::uint32_t>(paramId));
                        if (found == mRows.end())
                        {
                            // GetRowCount() in the arguments is the index the new row will have;
                            // once it is added, the same row is GetRowCount() - 1.
                            mRows.push_back(BuildRow(std::move(made), static_cast<std::uint32_t>(paramId),
                                                     mAssignmentManager->GetCurrentConfig(false), channel,
                                                     controller, GetRowHeight() * GetRowCount()));
                            AddToSelection(GetRowCount() - 1);
                            ScrollToRow(GetRowCount() - 1);
                        }
                        else
                        {
                            // The row's widgets may be the ones whose edit brought this
                            // notification: they are replaced at the next tick.
                            mPendingRebuild.mRow = static_cast<std::size_t>(found - mRows.begin());
                            mPendingRebuild.mParamController = std::move(made);
                            mPendingRebuild.mParamId = paramId;
                            mPendingRebuild.mChannel = channel;
                            mPendingRebuild.mController = controller;
                        }
                        UpdateChildBounds();
                    });
}

void MidiAssignmentResultList::ShowAssignmentRemoved(std::int32_t controller, std::int32_t channel)
{
    OnMessageThread("OnAssignmentChanged",
                    [this, controller, channel]
                    {
                        const int k = FindRowOfPair(controller, channel);
                        if (k >= 0)
                        {
                            // Repeated until the row is out of the selection, however often it is
                            // in there.
                            while (IsSelected(k))
                                RemoveFromSelection(k);
                            repaint();
                            MidiAssignmentRow& row = mRows[static_cast<std::size_t>(k)];
                            row.mChannel = -1;
                            row.mController = -1;
                            // The sliders edit the range of an assignment that is gone. The
                            // parameter id and controller stay, so the name remains on show and a
                            // later assignment of the same parameter finds this row again.
                            row.mMinSlider.reset();
                            row.mMaxSlider.reset();
                            // A busy selector may still be running the call that led to this
                            // notification, so deleting it here would destroy the object under its
                            // own method.
                            const bool busy =
                                row.mChannelSelector != nullptr && row.mControllerSelector != nullptr &&
                                (row.mChannelSelector->IsBusy() || row.mControllerSelector->IsBusy());
                            if (busy)
                            {
                                // The selector moving this row writes its new pair back.
                                row.mChannelSelector->SetController(-1);
                                row.mControllerSelector->SetController(-1);
                            }
                            else
                            {
                                row.mChannelSelector.reset();
                                row.mControllerSelector.reset();
                            }
                            // Spares the row in the cleanup of OnLearnSelectionChanged, which
                            // removes only rows without a controller that are not lost. Hiding the
                            // list takes lost rows as well.
                            row.mLost = true;
                        }
                        UpdateChildBounds();
                    });
}

void MidiAssignmentResultList::OnAssignmentRangeChanged(std::int32_t controller, std::int32_t channel,
                                                        float minimum, float maximum)
{
    OnMessageThread("OnAssignmentRangeChanged",
                    [this, controller, channel, minimum, maximum]
                    {
                        // The pair may have no row, for example when its assignment isn't listed
                        // yet; then there is only the repaint to do.
                        const int k = FindRowOfPair(controller, channel);
                        if (k >= 0)
                        {
                            MidiAssignmentRow& row = mRows[static_cast<std::size_t>(k)];
                            row.mMin = minimum;
                            row.mMax = maximum;
                            // A slider's own drag stays as dragged; an edit from
                            // elsewhere is read again.
                            if (row.mMinSlider != nullptr &&
                                std::fabs(row.mMinSlider->GetValue() - minimum) > kLearnListSliderResync)
                                row.mMinSlider->ReadValue();
                            if (row.mMaxSlider != nullptr &&
                                std::fabs(row.mMaxSlider->GetValue() - maximum) > kLearnListSliderResync)
                                row.mMaxSlider->ReadValue();
                        }
                        OnRowsChanged();
                    });
}

void MidiAssignmentResultList::timerCallback(int timerId)
{
    // Other ids belong to the base class and must still reach it.
    if (timerId != kRebuildTimer)
    {
        ResultList::timerCallback(timerId);
        return;
    }
    GuardGuiCallback("timerCallback", this, [this] { RunPendingRebuild(); });
}

void MidiAssignmentResultList::RunPendingRebuild()
{
    if (!mPendingRebuild.mRow.has_value())
        return;
    // The request is taken out and cleared before the work starts, so one noted while the row is
    // being built isn't wiped afterwards. A moved-from optional still has a value, hence the
    // explicit reset.
    PendingRebuild pending = std::move(mPendingRebuild);
    mPendingRebuild = PendingRebuild{};
    const std::size_t k = *pending.mRow;
    // An index past the end drops the request, along with the controller made for it.
    if (k >= mRows.size())
        return;
    MidiAssignmentRow built =
        BuildRow(std::move(pending.mParamController), static_cast<std::uint32_t>(pending.mParamId),
                 mAssignmentManager->GetCurrentConfig(false), pending.mChannel, pending.mController,
                 GetRowHeight() * static_cast<int>(k));
    // The row's former widgets go before its former parameter controller.
    std::swap(mRows[k], built);
    // Releases the old row at this point, before the selection and layout below, rather than at
    // the end of the function.
    built = MidiAssignmentRow{};
    // The rebuilt row is selected only when nothing else is; an existing selection stays.
    if (GetSelection().empty())
        AddToSelection(static_cast<int>(k));
    UpdateChildBounds();
}

// ---------------------------------------------------------------- visibility and the button

void MidiAssignmentResultList::NotifyVisibilityChanged(bool showing)
{
    ResultList::NotifyVisibilityChanged(showing);
    // The builder sets a widget visible before it has a place in the GUI:
    // a list not placed yet has no learning to end.
    if (showing || getParentComponent() == nullptr)
        return;
    GuardGuiCallback("NotifyVisibilityChanged", this,
                     [this]
                     {
                         // Hiding the list ends learning.
                         mAssignmentManager->SetMidiLearnOn(false);
                         mAssignmentManager->SetMidiLearnParam(-1);
                         ClearSelection();
                         repaint();
                         // Takes lost rows too, unlike the cleanup on a learn selection, which
                         // keeps them.
                         RemoveRows([](const MidiAssignmentRow& row) { return row.mController == -1; });
                         UpdateChildBounds();
                     });
}

void MidiAssignmentResultList::InitAfterAllGUILoaded(juce::Component* rootView)
{
    ResultList::InitAfterAllGUILoaded(rootView);
    // The button is searched by name from the root view, which is why this has to wait until the
    // GUI is loaded.
    auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
    DeclarativeUI::SmartComponent* found = nullptr;
    if (root != nullptr)
        found =
            root->getName() == kAssignFromListButton ? root : root->FindChild(kAssignFromListButton, true, 0);
    // A cast of null gives null, so a missing button and a component of another type under that
    // name both end in the exception.
    auto* button = dynamic_cast<Button*>(found);
    if (button == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kAssignFromListButton + " not found");
    mAssignFromListButton = button;
    // Brings clicks to ComponentClicked; the destructor takes the registration back.
    mAssignFromListButton->AddListener(this);
    Refresh();
    mPendingRebuild = PendingRebuild{};
}

void MidiAssignmentResultList::ComponentClicked(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent&)
{
    if (component == nullptr || component != mAssignFromListButton)
        return;
    // The menu answers later, when the list may be gone, so the callback holds a SafePointer
    // instead of this.
    const juce::Component::SafePointer<MidiAssignmentResultList> self(this);
    ShowAssignFromListMenu(
        [self](std::uint32_t paramId)
        {
            // Only the manager is told. The row is added or selected when its notification reaches
            // OnLearnSelectionChanged.
            if (self != nullptr)
                self->mAssignmentManager->SetMidiLearnParam(static_cast<std::int32_t>(paramId));
        });
}

void MidiAssignmentResultList::ComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    // Keeps the destructor from calling RemoveListener on a button that no longer exists.
    if (component == mAssignFromListButton)
        mAssignFromListButton = nullptr;
}

// Fills paramIds and the menu together, so that item id n stands for paramIds[n - 1]. Ids start at
// 1 because juce reports 0 for a dismissed menu.
juce::PopupMenu MidiAssignmentResultList::BuildAssignFromListMenu(std::vector<std::uint32_t>& paramIds,
                                                                  std::size_t maxEntries)
{
    paramIds.clear();
    std::vector<SLearnEntry> entries;
    for (const std::uint32_t id : mAssignmentManager->GetMidiAssignableParamIds(0))
    {
        const std::unique_ptr<IParameterController> controller = CreateController(id);
        // Skipped parameters take no number, so the ids have no gaps: if the second of three isn't
        // assignable, the first and third get 1 and 2.
        if (controller == nullptr || !controller->IsMidiAssignable())
            continue;
        paramIds.push_back(id);
        SLearnEntry entry;
        entry.mId = static_cast<int>(paramIds.size());
        entry.mLabel = juce::String::fromUTF8(LearnListLabel(controller.get()).c_str());
        entry.mWords.addTokens(entry.mLabel, " ", "");
        entry.mWords.removeEmptyStrings();
        entries.push_back(std::move(entry));
    }
    // Pointers are taken only once entries is complete, as a growing vector would move its
    // elements.
    std::vector<const SLearnEntry*> all;
    all.reserve(entries.size());
    for (const SLearnEntry& entry : entries)
        all.push_back(&entry);
    juce::PopupMenu menu;
    // At least 2 lines per menu, or AddLearnSlots would split into runs of one without end.
    AddLearnEntries(menu, all, 0, std::max<std::size_t>(maxEntries, 2));
    return menu;
}

std::size_t MidiAssignmentResultList::AssignFromListMenuLines() const
{
    // As many lines as the editor (and the screen that shows it) is high.
    const juce::Component* editor = getTopLevelComponent();
    int height = editor != nullptr ? editor->getScreenBounds().getHeight() : 0;
    // The smaller of editor and display height counts. Without an editor height the display
    // decides, and without a display the editor does.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
        height = height > 0 ? std::min(height, display->userArea.getHeight()) : display->userArea.getHeight();
    int itemWidth = 0;
    int itemHeight = 0;
    getLookAndFeel().getIdealPopupMenuItemSize("Ag", false, -1, itemWidth, itemHeight);
    const float scale =
        editor != nullptr ? juce::Component::getApproximateScaleFactorForComponent(editor) : 1.0f;
    // At least 1, since the usable height is divided by it below.
    const int line = std::max(1, juce::roundToInt(static_cast<float>(itemHeight) * scale));
    // The menu's border and its scroll arrows take some of it.
    const int usable = height - 4 * getLookAndFeel().getPopupMenuBorderSize() - 2 * line;
    // With a height of 600, a border of 2 and lines of 20, usable is 600 - 8 - 40 = 552, which
    // gives 27 lines. With no height known usable is negative, and the minimum of 4 applies.
    return static_cast<std::size_t>(std::max(4, usable / line));
}

void MidiAssignmentResultList::ShowAssignFromListMenu(std::function<void(std::uint32_t)> chosen)
{
    // Shared with the callback, which can run after this function has returned and needs the
    // numbering the menu was built with.
    auto paramIds = std::make_shared<std::vector<std::uint32_t>>();
    juce::PopupMenu menu = BuildAssignFromListMenu(*paramIds, AssignFromListMenuLines());
    const juce::Component::SafePointer<MidiAssignmentResultList> self(this);
    LaunchPopupMenu(menu, juce::PopupMenu::Options(),
                    [self, paramIds, chosen = std::move(chosen)](int id)
                    {
                        // Covers a dismissed menu, which gives 0, and a list deleted while the
                        // menu was open.
                        if (self == nullptr || id < 1 || static_cast<std::size_t>(id) > paramIds->size())
                            return;
                        GuardGuiCallback("assign from list menu", self.getComponent(),
                                         [&] { chosen((*paramIds)[static_cast<std::size_t>(id - 1)]); });
                    });
}

// ---------------------------------------------------------------- clicks, menus and keys

void MidiAssignmentResultList::ActivateSelectedRow(int how)
{
    // Read before the base class handles the click, and used for all that follows.
    const int r = GetClickedRow();
    ResultList::ActivateSelectedRow(how);
    if (r < 0 || r >= GetRowCount())
        return;
    const MidiAssignmentRow& row = mRows[static_cast<std::size_t>(r)];
    if (how == 2)
    {
        ShowRowMenu(r);
        return;
    }
    // Copied because SetMidiLearnParam can lead straight back into OnLearnSelectionChanged, which
    // may replace mRows and leave row dangling.
    const std::int32_t paramId = row.mParamId;
    // A click starts learning unless this parameter is already the learned one and has its pair.
    // Clicking a placeholder again therefore goes on learning, as its controller is still -1.
    if (paramId != mAssignmentManager->GetMidiLearnParam() || row.mController == -1 || row.mChannel == -1)
    {
        AddToSelection(r);
        mAssignmentManager->SetMidiLearnParam(paramId);
        return;
    }
    // The parameter learned already has its controller: a second click
    // stops learning.
    while (IsSelected(r))
        RemoveFromSelection(r);
    repaint();
    mAssignmentManager->SetMidiLearnParam(-1);
}

juce::PopupMenu MidiAssignmentResultList::BuildRowMenu(int row)
{
    juce::PopupMenu menu;
    if (row < 0 || row >= GetRowCount())
        return menu;
    const MidiAssignmentRow& r = mRows[static_cast<std::size_t>(row)];
    // Decides which of the first two items is ticked; when the lookup finds no assignment, it is
    // Absolute.
    const bool relative = LearnListIsRelative(*mAssignmentManager, r.mController, r.mChannel);
    menu.addItem(kAbsolute, "Absolute", true, !relative);
    menu.addItem(kRelative, "Relative", true, relative);
    menu.addItem(kDelete, "Delete", true, false);
    menu.addItem(kChangeParameter, "Change Parameter", true, false);
    return menu;
}

// row must be a valid index, which ActivateSelectedRow has checked.
void MidiAssignmentResultList::ShowRowMenu(int row)
{
    const MidiAssignmentRow& r = mRows[static_cast<std::size_t>(row)];
    // Copied out of the row, since mRows can change while the menu is open and the reference would
    // not survive that.
    const std::int32_t paramId = r.mParamId;
    const std::int32_t controller = r.mController;
    const std::int32_t channel = r.mChannel;
    auto options = juce::PopupMenu::Options().withMinimumWidth(kLearnListRowMenuWidth);
    // Placeholders and lost rows have no slider to open the menu at, so the options then stay
    // without a target.
    if (r.mMinSlider != nullptr)
        options = options.withTargetComponent(r.mMinSlider.get());
    const juce::Component::SafePointer<MidiAssignmentResultList> self(this);
    LaunchPopupMenu(
        BuildRowMenu(row), options,
        [self, paramId, controller, channel](int id)
        {
            if (self == nullptr || id == 0)
                return;
            if (id != kChangeParameter)
            {
                GuardGuiCallback("row menu", self.getComponent(),
                                 [&] { self->HandleRowMenuChoice(paramId, controller, channel, id); });
                return;
            }
            // A second menu asks for the parameter, and the change is carried out only when that
            // one answers; dismissing it changes nothing.
            self->ShowAssignFromListMenu(
                [self, paramId, controller, channel](std::uint32_t chosen)
                {
                    if (self != nullptr)
                        self->HandleRowMenuChoice(paramId, controller, channel, kChangeParameter, chosen);
                });
        });
}

void MidiAssignmentResultList::HandleRowMenuChoice(std::int32_t paramId, std::int32_t controller,
                                                   std::int32_t channel, int id,
                                                   std::optional<std::uint32_t> newParamId)
{
    // The menu was open for a while: the row is the one still holding what
    // it held then, wherever it is now.
    const auto found = std::find_if(mRows.begin(), mRows.end(),
                                    [&](const MidiAssignmentRow& row) {
                                        return row.mParamId == paramId && row.mController == controller &&
                                               row.mChannel == channel;
                                    });
    if (found == mRows.end())
        return;
    const int k = static_cast<int>(found - mRows.begin());
    switch (id)
    {
    case kAbsolute:
    case kRelative:
        LogInfo("gui", "Right-Click - Set Absolute/Relative");
        // The setting is addressed by controller and channel, not by parameter.
        mAssignmentManager->SetAssignmentRelative(controller, channel, id == kRelative, false);
        break;
    case kChangeParameter:
        if (!newParamId.has_value())
            break;
        // Written before the manager is called: ShowAssignmentRemoved may set the row's pair to
        // -1, and ShowAssignmentMade can then still find the row by its new parameter id. found
        // must not be used after those calls, as they may change mRows.
        found->mParamId = static_cast<std::int32_t>(*newParamId);
        // The notifications that follow turn the row into the new
        // parameter's assigned row.
        if (paramId >= 0)
            mAssignmentManager->SetMIDICCAssigned(static_cast<std::uint32_t>(paramId), -1, channel, false,
                                                  true);
        if (MidiAssignmentConfig::IsValidKey(controller, channel))
            mAssignmentManager->SetMIDICCAssigned(*newParamId, controller, channel, false, true);
        break;
    case kDelete:
        // Controller -1 takes the parameter's assignment away; a row without a parameter has none
        // to take.
        if (paramId >= 0)
            mAssignmentManager->SetMIDICCAssigned(static_cast<std::uint32_t>(paramId), -1, channel, false,
                                                  true);
        if (!GetSelection().empty() && GetSelection().front() == k)
            ClearSelection();
        // ShowAssignmentRemoved only marks a row as lost, so the row itself is removed here.
        RemoveRowsOfParam(paramId);
        UpdateChildBounds();
        break;
    default:
        break;
    }
}

bool MidiAssignmentResultList::keyPressed(const juce::KeyPress& key)
{
    constexpr int kMacDeleteKey = 127;
    constexpr int kMacForwardDeleteKey = 0xF728;
    const int code = key.getKeyCode();
    // Stays false when there are no rows to delete from, which leaves the key unhandled.
    bool handled = false;
    GuardGuiCallback("keyPressed", this,
                     [&]
                     {
                         if (code == juce::KeyPress::escapeKey)
                         {
                             // Escape clears the selection and still goes to the base class, whose
                             // answer decides whether the key counts as handled.
                             ClearSelection();
                             repaint();
                             handled = ResultList::keyPressed(key);
                             return;
                         }
                         if (code != juce::KeyPress::deleteKey && code != kMacDeleteKey &&
                             code != kMacForwardDeleteKey)
                         {
                             handled = ResultList::keyPressed(key);
                             return;
                         }
                         if (mRows.empty())
                             return;
                         // Parameters and channels are collected first, because each removal below
                         // shifts the indices and may change the selection. With rows 1 and 2
                         // selected, removing row 1 turns row 2 into row 1.
                         std::vector<std::pair<std::int32_t, std::int32_t>> doomed;
                         for (const int row : GetSelection())
                             if (row >= 0 && row < GetRowCount())
                                 doomed.emplace_back(mRows[static_cast<std::size_t>(row)].mParamId,
                                                     mRows[static_cast<std::size_t>(row)].mChannel);
                         for (const auto& [paramId, channel] : doomed)
                         {
                             if (paramId >= 0)
                                 mAssignmentManager->SetMIDICCAssigned(static_cast<std::uint32_t>(paramId),
                                                                       -1, channel, false, true);
                             RemoveRowsOfParam(paramId);
                         }
                         // Indices that are still selected refer to the rows as they stood before
                         // the removals.
                         ClearSelection();
                         UpdateChildBounds();
                         handled = true;
                     });
    return handled;
}

} // namespace Velkaro::JuceVelkaroLib
