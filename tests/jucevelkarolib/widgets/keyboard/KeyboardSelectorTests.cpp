/*
 * Drives a keyboard widget that selects a note zone, a root note and two fades, using XML builds,
 * synthetic mouse events, parameter changes and slot calls. The fixture fills a parameter table,
 * then BuildSelector builds the widget and notifies it, so that a test with zone parameters starts
 * from notes 10 to 20. Results are read from the selector's getters, from the values and the log
 * in mTable, from the signals it emits and from painted pixels. Notes are stored in parameters as
 * floats, so the tests convert with NoteToValue and ValueToNote.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/keyboard/KeyboardSelector.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::KeyboardSelector;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// The trailing space is needed: BuildSelector appends a test's own attributes straight after this
// text, and without it two attributes would run together in the XML.
constexpr const char* kSelectorColours =
    R"(white-inactive="FF808080" white-active="FFFFFFFF" black-inactive="FF202020" black-active="FF000000" )";

// Parameter ids: 10 first note, 11 last note, 12 root, 13 low fading,
// 14 high fading, 20 and up one per key.
class KeyboardSelectorTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The five ids exist in the table even when a test binds only two of them, because
        // BuildSelector notifies the whole range 10 to 14.
        for (std::uint32_t id = 10; id <= 14; ++id)
            mTable.parameters[id] = WidgetParam{"p" + std::to_string(id), {}, 0.0f};
        // The zone 10..20 leaves free keys on both sides, which the edge drags need. A value is
        // the note over 127, so note 20 is logged as 0.157 in the fade test. Ids 12 to 14 start at
        // 0.
        mTable.parameters[10].value = KeyboardSelector::NoteToValue(10);
        mTable.parameters[11].value = KeyboardSelector::NoteToValue(20);
    }

    // Writes one element per (id, role) pair and keeps the order given. The order matters: a
    // NotePressed binding followed by others is refused.
    static std::string Params(const std::vector<std::pair<int, const char*>>& roles)
    {
        std::string text;
        for (const auto& role : roles)
            text += "<multiple_params param=\"" + std::to_string(role.first) + "\" title=\"" + role.second +
                    "\"/>";
        return text;
    }

    // 128 keys over 750 pixels: 75 white keys of 10 pixels.
    KeyboardSelector* BuildSelector(const std::string& attributes = "",
                                    const std::string& params = Params({{10, "FirstNote"}, {11, "LastNote"}}))
    {
        // Cleared first, so that a message from an earlier failed build can't show up in the
        // output of a later assertion.
        mLastError.clear();
        const bool built =
            Build(R"(<keyboardselector title="kbd" check-bounds="0" x="0" y="0" w="750" h="60" )" +
                  std::string(kSelectorColours) + attributes + ">" + params + "</keyboardselector>");
        if (!built)
        {
            // A null result says only that the build failed, so the text is kept in the fixture
            // for the tests to match or print.
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        // The selector shows 0..127 until its parameters tell it otherwise.
        for (std::uint32_t id = 10; id <= 14; ++id)
            mBuilder->Notify(id);
        return Widget<KeyboardSelector>("kbd");
    }

    // Takes the x position from the computed layout, so a drag hits the wanted note for whatever
    // number of keys. The index is the note number itself and not the position on the keyboard:
    // with first-key 36, note 60 is still element 60.
    static float CentreX(const KeyboardSelector& selector, int note)
    {
        return static_cast<float>(selector.GetKeyBounds()[static_cast<std::size_t>(note)].getCentreX());
    }

    // Sends a full mouse sequence: a move with no button, the press, a single drag event straight
    // to the target, and the release with no button. Notes between the two ends are never visited,
    // so each drag is one jump. The default y of 50 is below black keys of the default height,
    // which end at 30.
    static void Drag(KeyboardSelector& selector, float fromX, float toX, float y = 50.0f)
    {
        selector.mouseMove(MouseAt(selector, fromX, y, {}));
        selector.mouseDown(MouseAt(selector, fromX, y));
        selector.mouseDrag(MouseAt(selector, toX, y, juce::ModifierKeys::leftButtonModifier, 1, {fromX, y}));
        selector.mouseUp(MouseAt(selector, toX, y, {}));
    }

    // Connects a recorder to the zone signal and returns null if the selector has no signal of
    // that name, so the caller can assert on it. The connected lambda keeps a reference, so the
    // vector must be alive whenever the signal fires.
    static std::vector<std::pair<int, int>>* RecordZones(KeyboardSelector& selector,
                                                         std::vector<std::pair<int, int>>& zones)
    {
        UI::SignalSlotEntry entry;
        if (!selector.GetSignal("ActiveZoneDragged", entry))
            return nullptr;
        // The entry holds a pointer to the signal, so this connects to the selector's own signal
        // and not to a copy. A type other than the stored one makes any_cast throw.
        boost::any_cast<UI::SignalOf<UI::e_void_int_int>*>(entry.value)
            ->connect([&zones](int first, int last) { zones.emplace_back(first, last); });
        return &zones;
    }

    std::string mLastError;
};

TEST_F(KeyboardSelectorTest, AttributesAndBindingsAreChecked)
{
    struct Case
    {
        std::string attributes;
        std::string params;
        const char* message;
    };
    const std::string both = Params({{10, "FirstNote"}, {11, "LastNote"}});
    // Apart from the first, the key-range cases break one rule each. Note 37 is a C sharp; 62 keys
    // from 36 end on 97, also a C sharp; 128 keys from 12 would end on 139. With 37 as first key
    // the last one, 97, is black too, and the first key is the one reported.
    const std::vector<Case> cases = {
        {R"(nb-keys="61" first-key="37")", both, "kbd: first key must be white"},
        {R"(nb-keys="62" first-key="36")", both, "kbd: last key must be white"},
        {R"(nb-keys="128" first-key="12")", both, "kbd: keys must be in [0,127]"},
        {R"(nb-keys="129")", both, "kbd: attribute nb-keys too big: 129 (max 128)"},
        {R"(nb-keys="61" first-key="200")", both, "attribute first-key too big: 200 (max 127)"},
        {R"(nb-keys="61" black-height="1.5")", both, "attribute black-height too big"},
        {R"(nb-keys="61")", Params({{10, "FirstNote"}}),
         "kbd: KeyboardSelector require both FirstNote and LastNote parameters, or none of them."},
        {R"(nb-keys="128" is-real-kbd="1")", both, "kbd: Can't be real kbd if no note linked"},
        {R"(nb-keys="128")", both + Params({{13, "LowFading"}}),
         "kbd: You need to provide both 2 fading parameters or none"},
        {R"(nb-keys="128")", Params({{20, "NotePressed"}, {10, "FirstNote"}, {11, "LastNote"}}),
         "kbd: NotePressed must be the last parameter."},
        {R"(nb-keys="128")", Params({{10, "Volume"}}), "unsupported parameter Volume"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BuildSelector(c.attributes, c.params), nullptr) << c.attributes;
        // Only a part of the message has to match, so the expected texts can leave out what
        // surrounds them.
        EXPECT_NE(mLastError.find(c.message), std::string::npos) << c.attributes << " -> " << mLastError;
    }
    // The accepted counterpart: 61 keys from 36 run to 96, a C at both ends.
    EXPECT_NE(BuildSelector(R"(nb-keys="61" first-key="36")"), nullptr) << mLastError;
}

TEST_F(KeyboardSelectorTest, KeysAreLaidOutLikeAPianoAndHitByX)
{
    KeyboardSelector* selector = BuildSelector(R"(nb-keys="128")");
    ASSERT_NE(selector, nullptr) << mLastError;
    const auto& keys = selector->GetKeyBounds();
    // White keys of 10 pixels touch; C sharp is 7 pixels wide around 9.5.
    EXPECT_EQ(keys[0], juce::Rectangle<int>(0, 0, 9, 60));
    EXPECT_EQ(keys[2], juce::Rectangle<int>(9, 0, 10, 60));
    EXPECT_EQ(keys[1], juce::Rectangle<int>(6, 0, 7, 30));
    EXPECT_EQ(keys[3].getCentreX(), 20);
    // The exposed part of D stops one pixel before D sharp and starts one
    // after C sharp.
    EXPECT_EQ(selector->GetExposedKeyBounds()[2].getX(), 14);
    EXPECT_EQ(selector->GetExposedKeyBounds()[2].getRight(), keys[3].getX() - 1);

    // C sharp covers x 6 to 12, so 7 and 11 hit it although white keys lie there too, and 14 is D
    // again. An x past the right edge, such as 2000, gives the last key instead of no key.
    const std::pair<int, int> hits[] = {{5, 0}, {7, 1}, {11, 1}, {14, 2}, {745, 127}, {2000, 127}};
    for (const auto& hit : hits)
        EXPECT_EQ(selector->GetKeyAt(hit.first), hit.second) << hit.first;
}

TEST_F(KeyboardSelectorTest, ConstantSpacedNotesShareTheWidth)
{
    KeyboardSelector* selector = BuildSelector(R"(nb-keys="128" constant-spaced-notes="1")");
    ASSERT_NE(selector, nullptr) << mLastError;
    for (int note : {0, 1, 64, 127})
    {
        // A key's left edge is rounded down and its right edge up, so neighbours may share a
        // pixel: note 0 ends at 6 (from 5.86) and note 1 starts at 5.
        const juce::Rectangle<int> key = selector->GetKeyBounds()[static_cast<std::size_t>(note)];
        EXPECT_EQ(key.getX(), static_cast<int>(std::floor(note * 750.0 / 128.0))) << note;
        EXPECT_EQ(key.getRight(), static_cast<int>(std::ceil((note + 1) * 750.0 / 128.0))) << note;
        EXPECT_EQ(key.getHeight(), 60) << "black keys as tall as white ones";
    }
}

TEST_F(KeyboardSelectorTest, MovingTheZoneStopsAtTheTopNote)
{
    KeyboardSelector* selector = BuildSelector(R"(nb-keys="128")");
    ASSERT_NE(selector, nullptr) << mLastError;
    std::vector<std::pair<int, int>> zones;
    ASSERT_NE(RecordZones(*selector, zones), nullptr);
    ASSERT_EQ(selector->GetFirstNote(), 10);
    ASSERT_EQ(selector->GetLastNote(), 20);

    // Note 15 in a zone of 10 notes grabs the whole zone.
    Drag(*selector, CentreX(*selector, 15), 749.0f);
    EXPECT_EQ(selector->GetFirstNote(), 117);
    EXPECT_EQ(selector->GetLastNote(), 127);
    EXPECT_EQ(KeyboardSelector::ValueToNote(mTable.parameters[10].value), 117);
    EXPECT_EQ(KeyboardSelector::ValueToNote(mTable.parameters[11].value), 127);
    // The first note moves first and pushes the last one along on its way.
    const std::vector<std::pair<int, int>> expected = {{117, 117}, {117, 127}, {127, 0}};
    EXPECT_EQ(zones, expected) << "each write announced, the release announces the end";
}

TEST_F(KeyboardSelectorTest, DraggingAnEdgeWritesItsNote)
{
    KeyboardSelector* selector = BuildSelector(R"(nb-keys="128")");
    ASSERT_NE(selector, nullptr) << mLastError;
    mTable.log.clear();
    // Left of the zone: the first note follows.
    Drag(*selector, CentreX(*selector, 4), CentreX(*selector, 7));
    EXPECT_EQ(selector->GetFirstNote(), 7);
    // Read after the release: the mode is still the one the drag used.
    EXPECT_EQ(selector->GetMode(), KeyboardSelector::kModeFirst);
    // Right of the zone: the last note; a drag past the first pushes it too.
    mBuilder->Change(11, KeyboardSelector::NoteToValue(40));
    Drag(*selector, CentreX(*selector, 60), CentreX(*selector, 2));
    EXPECT_EQ(selector->GetLastNote(), 2);
    EXPECT_EQ(selector->GetFirstNote(), 2) << "the first note is pushed along";
    EXPECT_EQ(KeyboardSelector::ValueToNote(mTable.parameters[10].value), 2);
}

TEST_F(KeyboardSelectorTest, FirstNoteAboveLastPushesLastAlong)
{
    KeyboardSelector* selector = BuildSelector(R"(nb-keys="128")");
    ASSERT_NE(selector, nullptr) << mLastError;
    // The zone was 10..20. The change comes from the parameter side here, and the pushed last note
    // must still be written to its own parameter, or the table and the widget would disagree.
    mBuilder->Change(10, KeyboardSelector::NoteToValue(50));
    EXPECT_EQ(selector->GetFirstNote(), 50);
    EXPECT_EQ(selector->GetLastNote(), 50);
    EXPECT_FLOAT_EQ(mTable.parameters[11].value, KeyboardSelector::NoteToValue(50));
}

TEST_F(KeyboardSelectorTest, OverlappingFadesAreWrittenBackToTheLargestWidth)
{
    KeyboardSelector* selector =
        BuildSelector(R"(nb-keys="128")",
                      Params({{10, "FirstNote"}, {11, "LastNote"}, {13, "LowFading"}, {14, "HighFading"}}));
    ASSERT_NE(selector, nullptr) << mLastError;
    EXPECT_FLOAT_EQ(selector->GetFadingBarFraction(), 0.2f);
    mBuilder->Change(10, KeyboardSelector::NoteToValue(10));
    mBuilder->Change(11, KeyboardSelector::NoteToValue(50));
    mBuilder->Change(14, KeyboardSelector::NoteToValue(20));
    // A fade value is a width in notes, not a position: the high fade starts at 50 - 20 = 30.
    EXPECT_EQ(selector->GetHighFadeStart(), 30);
    mTable.log.clear();
    // The zone 10..50 has 40 notes and the high fade takes 20, so the low fade is cut from 30 to
    // 20.
    mBuilder->Change(13, KeyboardSelector::NoteToValue(30));
    EXPECT_EQ(selector->GetLowFadeEnd(), 30) << "10 + 30 would pass 50 - 20";
    EXPECT_FLOAT_EQ(mTable.parameters[13].value, KeyboardSelector::NoteToValue(20));
    // The log is compared whole: the correction is one write, and the Change call that caused it
    // is not logged itself.
    EXPECT_EQ(mTable.log, (GestureLog{"set 13 0.157"}));
}

TEST_F(KeyboardSelectorTest, FadesAreDrawnAlsoForAZoneStartingBelowTheKeyboard)
{
    // 61 keys from 36; the zone 30..80 fades in up to 50 and out from 70.
    KeyboardSelector* selector =
        BuildSelector(R"(nb-keys="61" first-key="36" fading-color="FFFF0000" fading-bar-color="FF00FF00")",
                      Params({{10, "FirstNote"}, {11, "LastNote"}, {13, "LowFading"}, {14, "HighFading"}}));
    ASSERT_NE(selector, nullptr) << mLastError;
    mBuilder->Change(10, KeyboardSelector::NoteToValue(30));
    mBuilder->Change(11, KeyboardSelector::NoteToValue(80));
    mBuilder->Change(13, KeyboardSelector::NoteToValue(20));
    mBuilder->Change(14, KeyboardSelector::NoteToValue(10));
    // Low fade end is 30 + 20, high fade start is 80 - 10. The low end counts from the zone's real
    // start at 30, not from the first drawn key at 36.
    ASSERT_EQ(selector->GetLowFadeEnd(), 50);
    ASSERT_EQ(selector->GetHighFadeStart(), 70);
    juce::Image image(juce::Image::ARGB, 750, 60, true);
    {
        juce::Graphics g(image);
        selector->Paint(g);
    }
    // The bar runs over the full part of the zone, above the keys.
    EXPECT_EQ(image.getPixelAt(static_cast<int>(CentreX(*selector, 60)), 5).getARGB(), 0xFF00FF00u);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(CentreX(*selector, 40)), 5).getAlpha(), 0);
}

TEST_F(KeyboardSelectorTest, RealKeyboardPlaysTheKeyUnderThePointer)
{
    // One parameter for each of the 15 keys. The XML names only id 20, for key 48; the keys above
    // take the ids that follow, so key 50 is 22 and key 51 is 23.
    for (std::uint32_t id = 20; id < 20 + 15; ++id)
        mTable.parameters[id] = WidgetParam{"key", {}, 0.0f};
    KeyboardSelector* selector =
        BuildSelector(R"(nb-keys="15" first-key="48" is-real-kbd="1" selector-mouse-interaction="0")",
                      Params({{20, "NotePressed"}}));
    ASSERT_NE(selector, nullptr) << mLastError;
    mTable.log.clear();
    const float y = 50.0f;
    selector->mouseDown(MouseAt(*selector, CentreX(*selector, 48), y));
    selector->mouseDrag(MouseAt(*selector, CentreX(*selector, 48) + 1.0f, y));
    selector->mouseDrag(MouseAt(*selector, CentreX(*selector, 50), y));
    selector->mouseUp(MouseAt(*selector, CentreX(*selector, 50), y));
    // The one-pixel drag stays on key 48 and adds no entry. On the way to key 50 the old key is
    // released before the new one is pressed, so two keys are never down together.
    EXPECT_EQ(mTable.log, (GestureLog{"set 20 1.000", "set 20 0.000", "set 22 1.000", "set 22 0.000"}));

    // A key reported pressed from outside is marked.
    mBuilder->Change(23, 1.0f);
    EXPECT_TRUE(selector->IsPressed(51));
    mBuilder->Change(23, 0.0f);
    EXPECT_FALSE(selector->IsPressed(51));
}

TEST_F(KeyboardSelectorTest, ZoneSlotsCutTheirArguments)
{
    KeyboardSelector* selector = BuildSelector(R"(nb-keys="128")");
    ASSERT_NE(selector, nullptr) << mLastError;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(selector->GetSlot("SetActiveZone", entry));
    // any_cast returns a copy of the slot here, so it stays usable when entry is filled again for
    // SetActiveNote.
    const auto zone = boost::any_cast<UI::SlotFunctionOf<UI::e_void_int_int>>(entry.value);
    struct Case
    {
        int a;
        int b;
        int first;
        int last;
    };
    // A zone ending below its start collapses onto its end.
    for (const Case& c : {Case{30, 40, 30, 40}, Case{200, 130, 0, 0}, Case{256 + 5, 256 + 9, 5, 9}})
    {
        zone(c.a, c.b);
        EXPECT_EQ(selector->GetFirstNote(), c.first) << c.a;
        EXPECT_EQ(selector->GetLastNote(), c.last) << c.b;
    }
    ASSERT_TRUE(selector->GetSlot("SetActiveNote", entry));
    // A single note makes a zone of one key: both ends move to 64.
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(entry.value)(64);
    EXPECT_EQ(selector->GetFirstNote(), 64);
    EXPECT_EQ(selector->GetLastNote(), 64);
    EXPECT_FLOAT_EQ(mTable.parameters[10].value, KeyboardSelector::NoteToValue(64));
}

TEST_F(KeyboardSelectorTest, WholeRangeHidesTheKeys)
{
    KeyboardSelector* selector =
        BuildSelector(R"(nb-keys="61" first-key="36" dontDisplayIfAllRangeAvailable="1")");
    ASSERT_NE(selector, nullptr) << mLastError;
    // Samples every third pixel in both directions, 250 x 20 = 5000 points, and counts those that
    // are not transparent. The threshold of 1000 further down is a fifth of them.
    auto paintedPixels = [&]
    {
        juce::Image image(juce::Image::ARGB, 750, 60, true);
        juce::Graphics g(image);
        selector->Paint(g);
        int count = 0;
        for (int y = 0; y < 60; y += 3)
            for (int x = 0; x < 750; x += 3)
                count += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    };
    // Values 0 and 1 stand for notes 0 and 127, which is wider than the drawn keys 36..96.
    // Lowering the last note to 60 brings the keys back.
    mBuilder->Change(10, 0.0f);
    mBuilder->Change(11, 1.0f);
    EXPECT_EQ(paintedPixels(), 0);
    mBuilder->Change(11, KeyboardSelector::NoteToValue(60));
    EXPECT_GT(paintedPixels(), 1000);
}

TEST_F(KeyboardSelectorTest, RootMarkerSitsOnItsKeyAndDragsTheRoot)
{
    mTable.parameters[12].value = KeyboardSelector::NoteToValue(15);
    KeyboardSelector* selector =
        BuildSelector(R"(nb-keys="128")", Params({{10, "FirstNote"}, {11, "LastNote"}, {12, "RootNote"}}));
    ASSERT_NE(selector, nullptr) << mLastError;
    mBuilder->Change(12, KeyboardSelector::NoteToValue(15));
    const juce::Rectangle<int> marker = selector->GetRootMarkerBounds();
    ASSERT_FALSE(marker.isEmpty());
    // Black key height 0.5: the marker's top is at 60 * (0.25 + 0.425).
    EXPECT_EQ(marker.getY(), 40);
    EXPECT_NEAR(marker.getCentreX(), selector->GetKeyBounds()[15].getCentreX(), 1);

    std::vector<int> roots;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(selector->GetSignal("RootNoteDragged", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
        ->connect([&roots](int r) { roots.push_back(r); });
    // Note 15 is also inside the zone 10..20, where a press at another height grabs the whole
    // zone. The drag therefore has to run at the marker's own height.
    const float y = static_cast<float>(marker.getCentreY());
    Drag(*selector, static_cast<float>(marker.getCentreX()), CentreX(*selector, 17), y);
    EXPECT_EQ(selector->GetRootNote(), 17);
    // The press announces the current root, the drag the new one, and the release sends 255, which
    // is outside the note range and marks the end.
    EXPECT_EQ(roots, (std::vector<int>{15, 17, 255}));
}

} // namespace
