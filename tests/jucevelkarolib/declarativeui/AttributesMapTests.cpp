/*
 * Tests how a class publishes its attributes by name in a table of getters, setters, kinds,
 * defaults, flags and parsers, and how values are copied between objects through such tables. The
 * fixture classes build their table once, as a function-local static, and hand out a reference to
 * it from a virtual method. An entry holds no object: the caller passes the holder to the getter
 * or setter, so one table serves all instances of a class. The tests look up an entry, call it on
 * a fixture and compare the result with the plain public member. Write counters in the fixtures
 * show whether a copy went through a setter.
 */
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/AttributesMap.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib::DeclarativeUI;

// The fixed underlying type int is what makes an attribute of this enum a signed one.
enum class Mode : int
{
    Fixed = 0,
    Relative = 1
};

// Without a fixed underlying type the compiler picks one. The tests expect an unsigned pick, so a
// negative enumerator here would change the kind of "direction".
enum Direction
{
    Up,
    Down
};

// A small class hierarchy with reflected attributes; the setters count their
// calls so that copies can be checked to set only what differs.
class Base : public AttributesHolder
{
public:
    const AttributesMap& GetAttributesMap() const override
    {
        // Built on the first call and shared by all later ones. Tests rely on that lifetime: they
        // keep the reference after the temporary object they called it on is gone.
        static const AttributesMap map = []
        {
            AttributesMap m("base");
            // Member pointers give both directions of access at once, and the last argument is the
            // default. These defaults repeat the initial values of the members below, so change
            // both together.
            m.DefNonCopyable("title", &Base::mTitle, std::string())
                .DefReadWrite("flag", &Base::mFlag, true)
                .DefReadWrite("count", &Base::mCount, 0)
                .DefReadWrite("mask", &Base::mMask, 0u)
                .DefReadWrite("level", &Base::mLevel, 0.5f)
                .DefReadWrite("colour", &Base::mColour, juce::Colour(0x00FFFFFFu))
                .DefReadWrite("mode", &Base::mMode, Mode::Relative)
                .DefReadWrite("direction", &Base::mDirection, Up)
                .DefReadWrite("small", &Base::mSmall, std::int8_t{0})
                .DefAccessors("width", &Base::GetWidth, &Base::SetWidth, 0)
                .DefConstant("version", AttributeValue(3));
            return m;
        }();
        return map;
    }

    int GetWidth() const noexcept { return mWidth; }
    // Counts every call, even one that stores the same width, so a redundant write during a copy
    // becomes visible.
    void SetWidth(int width)
    {
        mWidth = width;
        ++mWidthWrites;
    }

    std::string mTitle;
    bool mFlag = true;
    int mCount = 0;
    unsigned mMask = 0;
    float mLevel = 0.5f;
    juce::Colour mColour{0x00FFFFFFu};
    Mode mMode = Mode::Relative;
    Direction mDirection = Up;
    std::int8_t mSmall = 0;
    int mWidth = 0;
    int mWidthWrites = 0;
};

class Derived : public Base
{
public:
    const AttributesMap& GetAttributesMap() const override
    {
        // The captured this serves just the call to the base method while the table is being
        // built; the finished table keeps no pointer to the first object.
        static const AttributesMap map = [this]
        {
            // Starts from the inherited entries. The call must be qualified with Base, because an
            // unqualified one would come back into this method while its static is still being
            // initialised.
            AttributesMap m("derived", Base::GetAttributesMap());
            // Reuses an inherited name, so this entry replaces the base one. The attribute is ten
            // times the member: writing 70 stores 7, and reading gives 70 again. The division is
            // integral, so 75 would also store 7.
            m.DefAccessors(
                 "count", [](const Derived& d) { return d.mCount * 10; },
                 [](Derived& d, int value) { d.mCount = value / 10; }, 0)
                .DefAccessors("name", &Derived::GetName, &Derived::SetName, std::string(), ParseName)
                .DefReadWrite("scale", &Derived::mScale, 1.0,
                              [](const std::string& text) { return std::stod(text); });
            return m;
        }();
        return map;
    }

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name)
    {
        mName = name;
        ++mNameWrites;
    }

    // The two-text form of a parser, where the second text names the owner for error messages. It
    // returns the length, an int, although "name" is a string attribute, which lets a test tell
    // parser results from member values.
    static int ParseName(const std::string& text, const std::string& owner)
    {
        if (text.empty())
            throw std::invalid_argument("empty name in " + owner);
        return static_cast<int>(text.size());
    }

    std::string mName;
    int mNameWrites = 0;
    double mScale = 1.0;
};

// A class of another hierarchy, sharing some names.
class Other : public AttributesHolder
{
public:
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap map = []
        {
            // Names are shared with Base on purpose: "flag" and "width" agree in kind, "count" is
            // text here but a number there, and "title" carries no copy restriction on this side.
            AttributesMap m("other");
            m.DefReadWrite("flag", &Other::mFlag, false)
                .DefReadWrite("count", &Other::mCount, std::string()) // same name, other kind
                .DefReadWrite("width", &Other::mWidth, 0)
                .DefReadWrite("title", &Other::mTitle, std::string());
            return m;
        }();
        return map;
    }

    bool mFlag = false;
    std::string mCount = "text";
    int mWidth = 0;
    std::string mTitle;
};

TEST(AttributesMap, EntriesRecordTheKindOfTheirMemberOrDefault)
{
    const AttributesMap& map = Base().GetAttributesMap();
    // Narrow types are widened in the table: the float is recorded as Double and the 8-bit integer
    // as Int. Enums follow their underlying type.
    const std::map<std::string, AttributeKind> expected = {
        {"title", AttributeKind::String}, {"flag", AttributeKind::Bool},
        {"count", AttributeKind::Int},    {"mask", AttributeKind::Unsigned},
        {"level", AttributeKind::Double}, {"colour", AttributeKind::Colour},
        {"mode", AttributeKind::Int},     {"direction", AttributeKind::Unsigned},
        {"small", AttributeKind::Int},    {"width", AttributeKind::Int},
        {"version", AttributeKind::Int}};
    // Equal sizes together with the lookups below prove that both sets of names are the same, so
    // an extra entry fails too.
    EXPECT_EQ(map.GetEntries().size(), expected.size());
    for (const auto& [name, kind] : expected)
    {
        // ASSERT ends the test here on a null result, before the next line dereferences it.
        ASSERT_NE(map.Find(name), nullptr) << name;
        EXPECT_EQ(map.Find(name)->kind, kind) << name;
    }
    EXPECT_EQ(map.GetElementName(), "base");
    EXPECT_EQ(map.Get("title").flags, static_cast<std::uint32_t>(AttributesMap::NonCopyable));
    // Defining a constant sets both flags, so a copy passes over it as well.
    EXPECT_EQ(map.Get("version").flags,
              static_cast<std::uint32_t>(AttributesMap::Constant | AttributesMap::NonCopyable));
    EXPECT_EQ(map.Get("flag").flags, 0u);
    // The default was given as 0.5f. The comparison with a double can be exact because 0.5 has an
    // exact binary form.
    EXPECT_EQ(map.Get("level").defaultValue, AttributeValue(0.5));
    EXPECT_FALSE(map.Get("flag").parser);
}

TEST(AttributesMap, GetOfAnAbsentNameThrowsOutOfRangeNamingItAndFindGivesNull)
{
    const AttributesMap& map = Base().GetAttributesMap();
    EXPECT_EQ(map.Find("missing"), nullptr);
    // Caught by hand instead of with EXPECT_THROW so that the message can be compared too.
    try
    {
        map.Get("missing");
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "attribute missing not found.");
    }
}

TEST(AttributesMap, GetOrAddEntryInsertsAnAllZeroEntryOnce)
{
    AttributesMap map("m");
    AttributesMap::Entry& entry = map.GetOrAddEntry("new");
    EXPECT_EQ(entry.kind, AttributeKind::Bool);
    EXPECT_EQ(entry.defaultValue, AttributeValue(false));
    EXPECT_FALSE(entry.getter);
    EXPECT_FALSE(entry.setter);
    EXPECT_EQ(entry.flags, 0u);
    // Writing through the reference and reading 7 back from a second call shows that the entry
    // lives in the map and that an existing name is not reset.
    entry.flags = 7;
    EXPECT_EQ(map.GetOrAddEntry("new").flags, 7u);
    EXPECT_EQ(map.GetEntries().size(), 1u);
}

TEST(AttributesMap, DerivedTableKeepsInheritedEntriesAndReplacesRedefinedOnes)
{
    Derived derived;
    const AttributesMap& map = derived.GetAttributesMap();
    const AttributesMap& base = Base().GetAttributesMap();
    EXPECT_EQ(map.GetElementName(), "derived");
    // Three names are defined in Derived, but "count" replaces an inherited one, so 11 base
    // entries become 13.
    EXPECT_EQ(map.GetEntries().size(), base.GetEntries().size() + 2);
    for (const auto& [name, entry] : base.GetEntries())
        EXPECT_NE(map.Find(name), nullptr) << name;
    derived.mCount = 4;
    // The same object read through both tables: the derived getter gives 4 * 10, while the base
    // table still gives the plain member, untouched by the redefinition.
    EXPECT_EQ(map.Get("count").getter(derived), AttributeValue(40));
    EXPECT_EQ(base.Get("count").getter(derived), AttributeValue(4));
    // the same table whichever base the object is reached through
    const AttributesHolder& holder = derived;
    EXPECT_EQ(&holder.GetAttributesMap(), &map);
}

// Reads and writes through every builder, with the value each one stores.
TEST(AttributesMap, GettersAndSettersReachTheMembersAndAccessors)
{
    Derived d;
    const AttributesMap& map = d.GetAttributesMap();
    auto set = [&](const char* name, AttributeValue value) { map.Get(name).setter(d, value); };
    // Returns the value itself, not a reference, so each call below works on a fresh temporary.
    auto get = [&](const char* name) { return map.Get(name).getter(d); };

    set("flag", false);
    set("count", 70);
    set("mask", 0xF0u);
    set("level", 0.25);
    set("colour", juce::Colour(0xFF336699u));
    set("mode", 0);
    set("direction", 1u);
    set("small", -100);
    set("width", 300);
    set("name", std::string("knob"));
    set("scale", 2);
    set("version", 99); // constants ignore writes

    EXPECT_FALSE(d.mFlag);
    // The derived accessor divided the 70 by ten.
    EXPECT_EQ(d.mCount, 7);
    EXPECT_EQ(d.mMask, 0xF0u);
    EXPECT_EQ(d.mLevel, 0.25f);
    EXPECT_EQ(d.mColour, juce::Colour(0xFF336699u));
    EXPECT_EQ(d.mMode, Mode::Fixed);
    EXPECT_EQ(d.mDirection, Down);
    EXPECT_EQ(d.mSmall, -100);
    EXPECT_EQ(d.mWidth, 300);
    EXPECT_EQ(d.mName, "knob");
    // The int 2 was accepted for a double member, so a widening number needs no exact type match.
    EXPECT_EQ(d.mScale, 2.0);

    EXPECT_EQ(get("flag").GetIndex(), AttributeValue::BoolIndex);
    EXPECT_EQ(get("mode").GetIndex(), AttributeValue::SignedIndex);
    EXPECT_EQ(get("direction").GetIndex(), AttributeValue::UnsignedIndex);
    EXPECT_EQ(get("level").GetIndex(), AttributeValue::DoubleIndex);
    EXPECT_EQ(get("colour").ToColour(), juce::Colour(0xFF336699u));
    EXPECT_EQ(get("width"), AttributeValue(300));
    // Still 3 after the write of 99, which raised no error.
    EXPECT_EQ(get("version"), AttributeValue(3));
    // text members and texts returned by reference are referenced, not copied
    EXPECT_EQ(get("title").GetIndex(), AttributeValue::ReferencedTextIndex);
    // Comparing addresses rather than text proves that no copy was made. Such a value depends on
    // the object it was read from staying alive.
    EXPECT_EQ(&get("title").ToString(), &d.mTitle);
    EXPECT_EQ(&get("name").ToString(), &d.mName);
}

// One refused write: the attribute, a value it can't take, and the complete text of the expected
// error.
struct SetterRefusalCase
{
    const char* name;
    AttributeValue value;
    const char* message;
};

class AttributesMapSetterRefusal : public testing::TestWithParam<SetterRefusalCase>
{
};

// A value that does not fit its member is refused, never truncated.
TEST_P(AttributesMapSetterRefusal, LeavesTheMemberAsItWas)
{
    Derived d;
    // A snapshot to compare with after the failed write.
    const Derived before = d;
    // Catches the common base class because the cases need not share one exception type; the
    // message is what identifies the refusal.
    try
    {
        d.GetAttributesMap().Get(GetParam().name).setter(d, GetParam().value);
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const std::exception& error)
    {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    EXPECT_EQ(d.mLevel, before.mLevel);
    EXPECT_EQ(d.mSmall, before.mSmall);
    EXPECT_EQ(d.mCount, before.mCount);
}

// The first three cases are out of range: 1e39 is above the largest float, about 3.4e38; 200 is
// above 127, the limit of the 8-bit member; -1 has no unsigned form. The last two have the wrong
// kind, a number for text and text for a bool. The long digits are the exact value of the double
// nearest to 1e39.
INSTANTIATE_TEST_SUITE_P(
    Members, AttributesMapSetterRefusal,
    testing::Values(SetterRefusalCase{"level", 1e39,
                                      "Attribute value '999999999999999939709166371603178586112.000000' "
                                      "doesn't fit in a float."},
                    SetterRefusalCase{"small", 200, "Attribute value '200' doesn't fit in an int."},
                    SetterRefusalCase{"mask", -1, "Attribute value '-1' doesn't fit in an uint64."},
                    SetterRefusalCase{"title", 5,
                                      "Number attribute '5' can't implicitly convert to string. Use "
                                      "ToString()."},
                    SetterRefusalCase{"flag", std::string("yes"),
                                      "std::string attribute 'yes' can't convert to bool."}));

TEST(AttributesMap, WrappedParsersTakeOneOrTwoTextsAndStoreByTheGetterRules)
{
    const AttributesMap& map = Derived().GetAttributesMap();
    const AttributeValue named = map.Get("name").parser("abcd", "owner");
    // The parser's return type decides how the result is stored, not the kind of the attribute,
    // which is a string here.
    EXPECT_EQ(named.GetIndex(), AttributeValue::SignedIndex);
    EXPECT_EQ(named, AttributeValue(4));
    // This parser takes one text, and the wrapper drops the owner.
    EXPECT_EQ(map.Get("scale").parser("2.5", "ignored"), AttributeValue(2.5));
    try
    {
        // An exception from the parser passes through the wrapper with its type and message
        // unchanged.
        map.Get("name").parser("", "knob1");
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ(error.what(), "empty name in knob1");
    }
}

TEST(AttributesMap, CopyWithinOneClassSkipsNonCopyableAndEqualAttributes)
{
    Derived source;
    Derived target;
    source.mTitle = "source";
    source.mFlag = false;
    source.mLevel = 0.75f;
    source.mName = "n";
    target.mName = "n"; // already equal: no setter call
    source.mWidth = 12;

    AttributesHolder::CopyAttributes(target, source);
    EXPECT_EQ(target.mTitle, "");
    EXPECT_FALSE(target.mFlag);
    EXPECT_EQ(target.mLevel, 0.75f);
    EXPECT_EQ(target.mWidth, 12);
    // Width differed, 0 against 12, so its setter ran exactly once.
    EXPECT_EQ(target.mWidthWrites, 1);
    EXPECT_EQ(target.mNameWrites, 0);

    // The target now equals the source in all that can be copied, so a second copy must leave the
    // counter at 1.
    AttributesMap::CopyAttributes(target, source);
    EXPECT_EQ(target.mWidthWrites, 1);
}

TEST(AttributesMap, CopyBetweenClassesCopiesOnlyNamesOfTheSameKind)
{
    Other source;
    source.mFlag = true;
    source.mWidth = 42;
    source.mTitle = "other";
    source.mCount = "text";
    Base target;
    // Moved away from its initial true; otherwise the check for true below would pass without any
    // copy.
    target.mFlag = false;
    target.mCount = 3;

    AttributesMap::CopyAttributes(target, source);
    EXPECT_TRUE(target.mFlag);
    EXPECT_EQ(target.mWidth, 42);
    EXPECT_EQ(target.mCount, 3);  // kind differs
    EXPECT_EQ(target.mTitle, ""); // not copyable in the target's table
}

// ---- holder conversions

class Unrelated : public AttributesHolder
{
public:
    const AttributesMap& GetAttributesMap() const override
    {
        // An empty table is enough: this class just supplies a holder that is not a component.
        static const AttributesMap map("unrelated");
        return map;
    }
};

// A component that is also a holder, reached by a dynamic conversion.
class ComponentHolder : public juce::Component, public AttributesHolder
{
public:
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap map = []
        {
            AttributesMap m("component");
            // These accessors belong to a toolkit class that knows nothing of AttributesHolder, so
            // the holder must be cast across to it at run time. The setter passes the current y,
            // width and height along because setBounds replaces all four.
            m.DefAccessors(
                 "x", &juce::Component::getX,
                 [](juce::Component& c, int x) { c.setBounds(x, c.getY(), c.getWidth(), c.getHeight()); }, 0)
                .DefAccessors("is-opaque", &juce::Component::isOpaque, &juce::Component::setOpaque, false);
            return m;
        }();
        return map;
    }

    // what an image-holding component offers to DefImage
    std::vector<std::pair<std::string, std::string>> GetImages() const { return mImages; }
    // Appends without looking for an existing name, so duplicates are kept in order. The search
    // argument is recorded for the test to inspect.
    bool AddImage(const std::string& name, const std::string& path, bool search)
    {
        mSearched = search;
        mImages.emplace_back(name, path);
        return true;
    }

    std::vector<std::pair<std::string, std::string>> mImages;
    bool mSearched = false;
};

TEST(AttributesMap, AccessorsOfAToolkitClassReachItThroughADynamicConversion)
{
    ComponentHolder component;
    const AttributesMap& map = component.GetAttributesMap();
    map.Get("x").setter(component, 17);
    map.Get("is-opaque").setter(component, true);
    EXPECT_EQ(component.getX(), 17);
    EXPECT_TRUE(component.isOpaque());
    EXPECT_EQ(map.Get("x").getter(component), AttributeValue(17));

    Unrelated unrelated;
    // The cast to a reference has no null to return, so a holder of the wrong type ends in
    // std::bad_cast for reads and writes alike.
    EXPECT_THROW(map.Get("x").getter(unrelated), std::bad_cast);
    EXPECT_THROW(map.Get("x").setter(unrelated, 1), std::bad_cast);
}

TEST(AttributesMap, ImageAttributesReadTheStoredPathAndWriteThroughAddImage)
{
    AttributesMap map("images");
    map.DefImage<ComponentHolder>("bg-image").DefImage<ComponentHolder>("bg-image-hover");
    ComponentHolder component;
    const AttributesMap::Entry& entry = map.Get("bg-image");
    EXPECT_EQ(entry.kind, AttributeKind::String);
    EXPECT_EQ(entry.flags, static_cast<std::uint32_t>(AttributesMap::Image));
    // No stored image reads as empty text and is not an error.
    EXPECT_EQ(entry.getter(component), AttributeValue(std::string()));

    // The longer name comes first to show that names are matched whole, and the repeated name
    // shows that the first match wins.
    component.mImages = {
        {"bg-image-hover", "hover.png"}, {"bg-image", "first.png"}, {"bg-image", "second.png"}};
    EXPECT_EQ(entry.getter(component), AttributeValue(std::string("first.png")));
    // The list of images is returned by value, so the path has to be owned; a reference into that
    // temporary list would dangle.
    EXPECT_EQ(entry.getter(component).GetIndex(), AttributeValue::OwnedTextIndex);

    // Needed because the write appends; the list must end with exactly the one new pair.
    component.mImages.clear();
    entry.setter(component, std::string("new.png"));
    EXPECT_EQ(component.mImages, (std::vector<std::pair<std::string, std::string>>{{"bg-image", "new.png"}}));
    EXPECT_TRUE(component.mSearched);
    EXPECT_THROW(entry.setter(component, 3), std::invalid_argument);
}

TEST(AttributesMap, EmptyGetterThrowsBadFunctionCallDuringACopy)
{
    class Broken : public AttributesHolder
    {
    public:
        const AttributesMap& GetAttributesMap() const override
        {
            static const AttributesMap map = []
            {
                AttributesMap m("broken");
                // Adds an entry without getter or setter. The copy calls the empty std::function,
                // which throws std::bad_function_call instead of skipping the entry.
                m.GetOrAddEntry("empty");
                return m;
            }();
            return map;
        }
    };
    Broken a;
    Broken b;
    EXPECT_THROW(AttributesMap::CopyAttributes(a, b), std::bad_function_call);
}

} // namespace
