/*
 * Feeds short pieces of XML to the content loader and checks the parameter descriptors, ids,
 * version numbers and log lines that come out. Most cases are rows of one table: a row holds the
 * XML, the name of the parameter to look up and a check on its descriptor, and a single
 * parameterised test loads the row and runs the check. The tests after the table cover what a row
 * can't express, such as failing reads, attributes of the root element, ids across both lists and
 * logging. Checks on a descriptor come after the load they depend on has been asserted. The tests
 * build their own fixture, so a row or test doesn't rely on the result of another.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "tests/wrapperlib/velkaroprocessor/ContentFixture.h"

#include "wrapperlib/src/actions/FilePathIndexer.h"

#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"

namespace
{

using Velkaro::MultiThreadLoader;
using Velkaro::WrapperLib::HostKind;
using Velkaro::WrapperLib::ParamDescriptor;
using wrapperlib_test::ContentFixture;
using wrapperlib_test::FixtureOptions;

// Reads the value's raw bytes as floats. The copy goes through memcpy because the bytes need not
// be aligned for float. The division rounds down, so 12 bytes give three floats, while 10 bytes
// would give two and leave the last two bytes out; a check on odd sizes has to look at the bytes
// themselves.
std::vector<float> FloatsOf(const Velkaro::WrapperLib::ParamValue& value)
{
    std::vector<float> floats(value.GetSize() / 4);
    std::memcpy(floats.data(), value.GetData(), floats.size() * 4);
    return floats;
}

// One row of the table below. It is an aggregate filled by position, so a change in the order of
// the members has to be carried through all rows.
struct ParamCase
{
    // Shown by PrintTo and in the message of a failed load. It is what identifies a row, since the
    // generated test names carry just a number.
    const char* what;
    std::string body; // the lists, declarations around them
    // For a parameter inside a block this is the expanded name: a param "L" in the second instance
    // of block "Osc" is looked up as "Osc2_L".
    const char* name; // the parameter to look at
    // Runs once the load has succeeded and the descriptor's name has been confirmed, so a check
    // need not repeat either.
    std::function<void(const ParamDescriptor&)> check;
    // Last and with a default, so that rows which don't care about the host can leave it out. The
    // Studio One rows set it by position, which ties them to the member order of FixtureOptions.
    FixtureOptions options = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParamCase. Without it a failing row would be printed as a dump of the object's bytes.
void PrintTo(const ParamCase& param, std::ostream* out)
{
    *out << param.what;
}

// Carries no state of its own; the test body builds its own fixture, so rows can be run alone or
// in any order.
class ContentLoaderReadsParam : public ::testing::TestWithParam<ParamCase>
{
};

// Load, look up, then check. The first two steps are fatal on failure, because the row's check
// would otherwise run on a descriptor that wasn't read from its XML.
TEST_P(ContentLoaderReadsParam, IntoItsDescriptor)
{
    ContentFixture fixture;
    // The options go in here because they must be known while the attributes are read: the
    // detected host changes how "automatable" turns into flags.
    ASSERT_EQ(fixture.Load(GetParam().body, GetParam().options), MultiThreadLoader::kRead) << GetParam().what;
    const ParamDescriptor& descriptor = fixture.Param(GetParam().name);
    // Confirms that the lookup gave the parameter asked for, so that a check which expects default
    // values can't pass on some other descriptor.
    ASSERT_EQ(descriptor.mName, GetParam().name);
    GetParam().check(descriptor);
}

// Puts the parameters in the host list and leaves the internal list empty. Both list elements are
// written in every case, in the same order. Rows that need constants or shared item lists put them
// in front of the result.
std::string ContentLoaderParamVst(const std::string& params)
{
    return "<vst>" + params + "</vst><internal/>";
}

// The counterpart for the internal list. The data rows use it, with sizes and initial bytes in
// place of a normalised float.
std::string ContentLoaderParamInternal(const std::string& params)
{
    return "<vst/><internal>" + params + "</internal>";
}

// The flags word of a parameter with no flag attributes. Rows compare the whole word with this
// value, plus the bits they expect, so a bit that is set by mistake shows up too.
const uint64_t kDefaultFlags = ParamDescriptor::kDefaultFlagsWord;

// A row is a title, the XML, the parameter's name, the check and, where the host matters, the
// options. The checks capture nothing; whatever they need comes from the descriptor or from
// namespace scope.
const ParamCase kParamCases[] = {
    {"only a name", ContentLoaderParamVst("<param name=\"Cutoff\"/>"), "Cutoff",
     [](const ParamDescriptor& d)
     {
         // The baseline for the other rows: a plain host parameter starts in the middle of its
         // range, and its reset value is the same 0.5.
         EXPECT_EQ(d.mDefaultValue.GetFloat(), 0.5f);
         EXPECT_EQ(d.mResetValue, 0.5f);
         // Bit 0 alone, which is kVstCanAutomate: a host parameter is automatable unless an
         // attribute says otherwise.
         EXPECT_EQ(d.mVstFlags, 1);
         EXPECT_EQ(d.GetFlagsWord(), kDefaultFlags);
         EXPECT_TRUE(d.mShouldBeSentToEngine);
         // With neither processor_paramname nor display_name given, both names fall back to the
         // parameter's own.
         EXPECT_EQ(d.mProcessorParamName, "Cutoff");
         EXPECT_EQ(d.mDisplayName, "Cutoff");
         // The element names no processor, so the index has to be that of the default processor of
         // the read. It is looked up by name because it depends on the registration.
         EXPECT_EQ(d.mProcessorIndex, CSingleton<Velkaro::WrapperLib::ProcessorDescriptors>::GetInstance()
                                          ->FindByName("FixtureEngine")
                                          .mIndex);
     }},
    {"not transmitted",
     ContentLoaderParamVst("<param name=\"A\" transmittedtoprocessor=\"0\" processor_paramname=\"X\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         // Turning transmission off also discards the engine name: "X" is given in the XML and
         // still the stored name is empty.
         EXPECT_FALSE(d.mShouldBeSentToEngine);
         EXPECT_TRUE(d.mProcessorParamName.empty());
     }},
    {"deprecated no-engine name",
     ContentLoaderParamVst("<param name=\"A\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         // The old marker name switches sending off just like the attribute, but here the name
         // stays in the descriptor. Code that asks whether a parameter is sent must use the flag
         // and not test for an empty name.
         EXPECT_FALSE(d.mShouldBeSentToEngine);
         EXPECT_EQ(d.mProcessorParamName, "DONT_TRANSMIT_TO_ENGINE");
     }},
    {"own processor name",
     ContentLoaderParamVst(
         "<param name=\"A\" processor_paramname=\"EngineA\" display_name=\"Nice A\" text_desc=\"t\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // Each of the three texts differs from "A", so a fallback to the parameter's name would
         // be noticed.
         EXPECT_EQ(d.mProcessorParamName, "EngineA");
         EXPECT_EQ(d.mDisplayName, "Nice A");
         EXPECT_EQ(d.mTextDesc, "t");
     }},
    {"float data", ContentLoaderParamInternal("<param name=\"A\" datasize=\"12\" datainitval=\"0.25\"/>"),
     "A",
     [](const ParamDescriptor& d) {
         // Without datainittype the initial value is a float, and datasize counts bytes: 12 / 4 =
         // 3 elements, each set to 0.25.
         EXPECT_EQ(FloatsOf(d.mDefaultValue), (std::vector<float>{0.25f, 0.25f, 0.25f}));
     }},
    {"zero data of an expression size",
     "<constants><double name=\"SIZE\" value=\"5*2\"/></constants>" +
         ContentLoaderParamInternal("<param name=\"A\" datasize=\"SIZE\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // The size is an expression over a constant: SIZE is 5*2, so 10 bytes. That is no
         // multiple of 4, which is accepted here as there is no float value to fill in. The size
         // is asserted first to keep the loop inside the buffer.
         ASSERT_EQ(d.mDefaultValue.GetSize(), 10u);
         for (std::size_t i = 0; i < 10; ++i)
             EXPECT_EQ(d.mDefaultValue.GetData()[i], 0);
     }},
    {"byte data",
     ContentLoaderParamInternal("<param name=\"A\" datasize=\"3\" datainittype=\"byte\" datainitval=\"7\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // For bytes the initial value fills each byte, so a datasize of 3 gives three elements.
         // The last one is checked to show that the fill reaches the end.
         ASSERT_EQ(d.mDefaultValue.GetSize(), 3u);
         EXPECT_EQ(d.mDefaultValue.GetData()[2], 7);
     }},
    {"byte data at the top",
     ContentLoaderParamInternal(
         "<param name=\"A\" datasize=\"2\" datainittype=\"byte\" datainitval=\"255\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // 255 is the largest value a byte holds. It must come through as 0xFF, neither cut to 127
         // nor turned negative on the way.
         ASSERT_EQ(d.mDefaultValue.GetSize(), 2u);
         EXPECT_EQ(d.mDefaultValue.GetData()[1], 0xFF);
     }},
    {"text data",
     ContentLoaderParamInternal(
         "<param name=\"A\" datainittype=\"string\" datainitval=\"abc\" datasize=\"99\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // The text alone decides the size: "abc" takes 3 bytes, with no terminator, and the
         // datasize of 99 has no effect. Readers must pass the length along, as the next line
         // does.
         ASSERT_EQ(d.mDefaultValue.GetSize(), 3u);
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.mDefaultValue.GetData()), 3), "abc");
     }},
    {"text data without a value",
     ContentLoaderParamInternal("<param name=\"A\" datainittype=\"string\" datasize=\"8\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         // An empty block of data is still data and not a float value. The datasize of 8 doesn't
         // pad it, just as 99 didn't pad the text above.
         EXPECT_TRUE(d.mDefaultValue.IsData());
         EXPECT_EQ(d.mDefaultValue.GetSize(), 0u);
     }},
    {"data of another kind stays zero",
     ContentLoaderParamInternal("<param name=\"A\" datasize=\"6\" datainittype=\"int\" datainitval=\"7\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // "int" is not applied as a kind of initial value: the block gets its 6 bytes, but the 7
         // is not written into them.
         ASSERT_EQ(d.mDefaultValue.GetSize(), 6u);
         for (std::size_t i = 0; i < 6; ++i)
             EXPECT_EQ(d.mDefaultValue.GetData()[i], 0) << i;
     }},
    {"fixed size sent to the engine",
     ContentLoaderParamInternal("<param name=\"A\" datasize=\"4\" variablesize=\"0\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         // An explicit variablesize of 0 leaves sending on. The row after this one sets it to 1
         // and turns sending off in the same element.
         EXPECT_EQ(d.mVariableSize, 0u);
         EXPECT_TRUE(d.mShouldBeSentToEngine);
     }},
    {"variable size not sent",
     ContentLoaderParamInternal(
         "<param name=\"A\" datasize=\"4\" variablesize=\"1\" transmittedtoprocessor=\"0\"/>"),
     "A", [](const ParamDescriptor& d) { EXPECT_EQ(d.mVariableSize, 1u); }},
    {"list with a default item",
     ContentLoaderParamVst("<param name=\"A\" default_item=\"2\"><item text=\"a\"/><item text=\"b\"/><item "
                           "text=\"c\"/><item text=\"d\"/><item text=\"e\"/></param>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // Items are spread evenly over 0 to 1, so the default is the index over the count less
         // one: 2 / (5 - 1) = 0.5.
         EXPECT_TRUE(d.mIsList);
         EXPECT_EQ(d.mDefaultValue.GetFloat(), 0.5f);
         EXPECT_EQ(d.mResetValue, 0.5f);
         // The items carry no processor value of their own, so their positions, counted from 0,
         // are used.
         EXPECT_EQ(d.GetItemProcessorValues(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
     }},
    {"single-item list",
     ContentLoaderParamVst("<param name=\"A\" default_item=\"0\"><item text=\"a\"/></param>"), "A",
     [](const ParamDescriptor& d)
     {
         // With one item the count less one is 0, so the usual division can't be used, and the
         // result has to be a plain 0.
         EXPECT_EQ(d.mDefaultValue.GetFloat(), 0.0f);
         // Also shows that default_item moves the reset value: it would be 0.5 if it were left
         // alone.
         EXPECT_EQ(d.mResetValue, 0.0f);
     }},
    {"default item of an empty list is passed over",
     "<item_list name=\"E\"/>" + ContentLoaderParamVst("<param name=\"A\" default_item=\"3\"><item_list "
                                                       "name=\"E\"/></param>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // Index 3 can't be placed in a list without items. The default stays at the 0 that lists
         // start from, and the reset value keeps its own 0.5, so neither was touched by
         // default_item.
         EXPECT_EQ(d.mDefaultValue.GetFloat(), 0.0f);
         EXPECT_EQ(d.mResetValue, 0.5f);
     }},
    {"list without default item",
     ContentLoaderParamVst("<param name=\"A\"><item text=\"a\"/><item text=\"b\"/></param>"), "A",
     [](const ParamDescriptor& d)
     {
         // A list starts at its first item, unlike a plain parameter, which starts at 0.5. The
         // reset value doesn't follow that start; it follows a default that is written in the XML.
         EXPECT_EQ(d.mDefaultValue.GetFloat(), 0.0f);
         EXPECT_EQ(d.mResetValue, 0.5f);
     }},
    {"versioned item lists",
     "<constants><string name=\"V12\" value=\"1.2\"/></constants>"
     "<item_list name=\"Old\"><item text=\"a\"/></item_list><item_list name=\"New\"><item text=\"a\"/><item "
     "text=\"b\"/></item_list>" +
         ContentLoaderParamVst(
             "<param name=\"A\"><item_list name=\"Old\" version=\"1.0.0\"/><item_list name=\"Old\" "
             "version=\"1.0.0\"/><item_list name=\"New\" version=\"V12\"/></param>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // Entries are kept one for one, even when both the list and the version are repeated. The
         // names used at the end come from "New", which is the last entry and also the highest
         // version.
         ASSERT_EQ(d.mVersionedItemLists.size(), 3u);
         // The version may be the name of a string constant: V12 stands for "1.2", whose second
         // component is 2. Two components are enough here, while the root element's version needs
         // three.
         EXPECT_EQ(d.mVersionedItemLists[2].mMinor, 2);
         EXPECT_EQ(d.GetItemNames(), (std::vector<std::string>{"a", "b"}));
     }},
    {"mapping parameter",
     ContentLoaderParamInternal(
         "<param name=\"A\" is_mapping_param=\"1\" mappable_param=\"B\" savedinstate=\"1\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // No datasize is given: the role alone makes the default a block of 4 bytes that holds
         // the integer -1.
         EXPECT_TRUE(d.mIsMappingParam);
         EXPECT_EQ(d.mMappableParamName, "B");
         int32_t value = 0;
         // Asserted so that the 4-byte copy below can't read past the end of a shorter block.
         ASSERT_EQ(d.mDefaultValue.GetSize(), 4u);
         std::memcpy(&value, d.mDefaultValue.GetData(), 4);
         EXPECT_EQ(value, -1);
     }},
    {"mapping role",
     ContentLoaderParamVst(
         "<param name=\"A\" is_mapping_amount_param=\"1\" mappable_param=\"B\" mapping_index=\"1+2\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         EXPECT_TRUE(d.mIsMappingAmountParam);
         // The index is evaluated as an expression, 1+2 = 3, and not read as a leading number,
         // which would give 1.
         EXPECT_EQ(d.mMappingIndex, 3);
     }},
    {"mappable",
     ContentLoaderParamVst(
         "<param name=\"A\" mappable=\"1\" mapping_param=\"M\" nb_mapping=\"2\" mapped_slot=\"4\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         EXPECT_TRUE(d.mMappable);
         // Not given in the XML: a mappable parameter is assignable unless map_assignable is 0, as
         // a later row shows.
         EXPECT_TRUE(d.mMapAssignable);
         EXPECT_EQ(d.mNbMapping, 2);
         EXPECT_EQ(d.mMappedSlot, 4);
         // Being mappable takes host automation away, although the element says nothing about
         // "automatable".
         EXPECT_FALSE(d.CanAutomate());
     }},
    {"macro name",
     ContentLoaderParamInternal("<param name=\"A\" datasize=\"32\" is_macro_name_param=\"1\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_TRUE(d.mIsMacroNameParam); }},
    {"linear range",
     ContentLoaderParamVst("<param name=\"A\" mapping-min=\"0\" mapping-max=\"10\" vstunitid=\"3\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         // Linear between the ends: 0 + 0.5 * (10 - 0) = 5. Range attributes on the parameter are
         // enough; it needs no curve name.
         EXPECT_FLOAT_EQ(d.mMapping.NormalizedToPlain(0.5f), 5.0f);
         // -1 in both step counts means that no precision was given.
         EXPECT_EQ(d.mMapping.mSteps, -1);
         EXPECT_EQ(d.mMapping.mFineSteps, -1);
         EXPECT_FALSE(d.mMapping.mInverted);
         EXPECT_EQ(d.mVstUnitId, 3);
     }},
    {"precision",
     ContentLoaderParamVst("<param name=\"A\" mapping-min=\"0\" mapping-max=\"1\" mapping-precision=\"2\" "
                           "mapping-precision-finetune=\"-1\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // The fine-tune value of -1 is replaced by the precision, so both counts are 2.
         EXPECT_EQ(d.mMapping.mSteps, 2);
         EXPECT_EQ(d.mMapping.mFineSteps, 2);
     }},
    // Only -1 stands for "as the precision": any other fine-tune value is
    // taken as written, a negative one too.
    {"fine-tune precision of its own",
     ContentLoaderParamVst("<param name=\"A\" mapping-min=\"0\" mapping-max=\"1\" mapping-precision=\"2\" "
                           "mapping-precision-finetune=\"-2\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         EXPECT_EQ(d.mMapping.mSteps, 2);
         EXPECT_EQ(d.mMapping.mFineSteps, -2);
     }},
    {"fine-tune precision set beside the precision",
     ContentLoaderParamVst("<param name=\"B\" mapping-min=\"0\" mapping-max=\"1\" mapping-precision=\"2\" "
                           "mapping-precision-finetune=\"3\"/>"),
     "B",
     [](const ParamDescriptor& d)
     {
         EXPECT_EQ(d.mMapping.mSteps, 2);
         EXPECT_EQ(d.mMapping.mFineSteps, 3);
     }},
    {"fine-tune precision without a precision is ignored",
     ContentLoaderParamVst("<param name=\"C\" mapping-min=\"0\" mapping-max=\"1\" "
                           "mapping-precision-finetune=\"3\"/>"),
     "C",
     [](const ParamDescriptor& d)
     {
         // The 3 is dropped because fine steps depend on a precision being there. Both counts keep
         // the -1 of a mapping without one.
         EXPECT_EQ(d.mMapping.mSteps, -1);
         EXPECT_EQ(d.mMapping.mFineSteps, -1);
     }},
    {"precision alone is no mapping",
     ContentLoaderParamVst("<param name=\"A\" mapping-precision=\"3\" mapping-flipped=\"1\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         // Neither a range nor a curve is given, so no mapping is read and its other attributes
         // are dropped with it: the 3 and the flip both leave no trace.
         EXPECT_EQ(d.mMapping.mSteps, -1);
         EXPECT_FALSE(d.mMapping.mInverted);
     }},
    {"own-range curve ignores the range",
     ContentLoaderParamVst("<param name=\"A\" mapping=\"Harmonic(4)\" mapping-min=\"5\" mapping-max=\"9\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // This curve brings its own range, so the 5 and 9 from the XML must not reach the
         // mapping. Both ends stay at 0, and callers have to ask HasOwnRange before they rely on
         // them.
         EXPECT_EQ(d.mMapping.mMin, 0.0f);
         EXPECT_EQ(d.mMapping.mMax, 0.0f);
         EXPECT_TRUE(d.mMapping.mMapping->HasOwnRange());
     }},
    {"versioned mappings",
     ContentLoaderParamVst(
         "<param name=\"A\"><mapping version=\"1.0.0\" mapping-min=\"0\" mapping-max=\"2\"/><mapping "
         "version=\"1.1.0\" mapping-min=\"0\" mapping-max=\"4\"/></param>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // Versioned mappings share the container of the versioned item lists. Their entries have
         // no item list, so code that walks the container has to expect a null pointer.
         ASSERT_EQ(d.mVersionedItemLists.size(), 2u);
         EXPECT_EQ(d.mVersionedItemLists[0].mItemList, nullptr);
         // The top of the range is 4 and not 2, so the mapping of version 1.1.0 is the one in
         // effect.
         EXPECT_FLOAT_EQ(d.mMapping.NormalizedToPlain(1.0f), 4.0f);
     }},
    {"mapped default",
     ContentLoaderParamVst(
         "<param name=\"A\" mapping-min=\"20\" mapping-max=\"20000\" defaultvalmapped=\"440\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // A mapped default is turned back into the normalised range: 420 / 19980, about 0.021.
         // The rows that follow use the same rule: 2.5 in 0 to 10 is 0.25, and 1 - 0.25 = 0.75
         // when flipped; in a range falling from 10 to 0 it is (2.5 - 10) / -10 = 0.75. Results
         // outside 0 to 1 are clamped: 12 in the falling range gives -0.2 and so 0, as does 5
         // below a minimum of 20.
         EXPECT_NEAR(d.mDefaultValue.GetFloat(), (440.0f - 20.0f) / 19980.0f, 1e-6f);
         EXPECT_NEAR(d.mResetValue, (440.0f - 20.0f) / 19980.0f, 1e-6f);
     }},
    {"mapped default of a flipped mapping",
     ContentLoaderParamVst("<param name=\"A\" mapping-min=\"0\" mapping-max=\"10\" mapping-flipped=\"1\" "
                           "defaultvalmapped=\"2.5\"/>"),
     "A", [](const ParamDescriptor& d) { EXPECT_FLOAT_EQ(d.mDefaultValue.GetFloat(), 0.75f); }},
    {"mapped default of a falling range",
     ContentLoaderParamVst(
         "<param name=\"A\" mapping-min=\"10\" mapping-max=\"0\" defaultvalmapped=\"2.5\"/>"),
     "A", [](const ParamDescriptor& d) { EXPECT_FLOAT_EQ(d.mDefaultValue.GetFloat(), 0.75f); }},
    {"mapped default above a falling range",
     ContentLoaderParamVst(
         "<param name=\"A\" mapping-min=\"10\" mapping-max=\"0\" defaultvalmapped=\"12\"/>"),
     "A", [](const ParamDescriptor& d) { EXPECT_EQ(d.mDefaultValue.GetFloat(), 0.0f); }},
    {"reset value unclamped", ContentLoaderParamVst("<param name=\"A\" resetvalnorm=\"1.5\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         // The reset value is stored as written, even above 1, in contrast to mapped defaults,
         // which are clamped. Setting it doesn't move the default either.
         EXPECT_EQ(d.mResetValue, 1.5f);
         EXPECT_EQ(d.mDefaultValue.GetFloat(), 0.5f);
     }},
    {"mapped default below the range",
     ContentLoaderParamVst(
         "<param name=\"A\" mapping-min=\"20\" mapping-max=\"20000\" defaultvalmapped=\"5\"/>"),
     "A", [](const ParamDescriptor& d) { EXPECT_EQ(d.mDefaultValue.GetFloat(), 0.0f); }},
    {"evaluated default",
     "<constants><double name=\"HALF\" value=\"0.5\"/></constants>" +
         ContentLoaderParamVst(
             "<param name=\"A\" defaultvalnormeval=\"HALF/2\" resetable=\"1\" resetvalnorm=\"0.75\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // The default is an expression over a constant: 0.5 / 2 = 0.25. The reset value given
         // beside it is kept and isn't replaced by that default.
         EXPECT_EQ(d.mDefaultValue.GetFloat(), 0.25f);
         EXPECT_TRUE(d.mResetable);
         EXPECT_EQ(d.mResetValue, 0.75f);
     }},
    {"not automatable", ContentLoaderParamVst("<param name=\"A\" automatable=\"0\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstIsReadOnly); }},
    {"automatable 1 changes nothing", ContentLoaderParamVst("<param name=\"A\" automatable=\"1\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstCanAutomate); }},
    // Only an "automatable" that reads as 1 counts as a second host flag.
    {"bypass with automatable 2", ContentLoaderParamVst("<param name=\"A\" bypass=\"1\" automatable=\"2\"/>"),
     "A",
     [](const ParamDescriptor& d)
     { EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstIsBypass | ParamDescriptor::kVstCanAutomate); }},
    {"automatable -1 changes nothing", ContentLoaderParamVst("<param name=\"A\" automatable=\"-1\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstCanAutomate); }},
    // Not automatable comes after bypass and makes the parameter read-only;
    // only under Studio One does it take away the automation alone.
    {"bypass then not automatable is read-only",
     ContentLoaderParamVst("<param name=\"A\" bypass=\"1\" automatable=\"0\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstIsReadOnly); }},
    {"bypass kept when not automatable under Studio One",
     ContentLoaderParamVst("<param name=\"A\" bypass=\"1\" automatable=\"0\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, 0x10000); },
     FixtureOptions{false, true, {}, "", HostKind::StudioOne}},
    {"bypass", ContentLoaderParamVst("<param name=\"A\" bypass=\"1\"/>"), "A",
     [](const ParamDescriptor& d)
     { EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstIsBypass | ParamDescriptor::kVstCanAutomate); }},
    {"not automatable under Studio One", ContentLoaderParamVst("<param name=\"A\" automatable=\"0\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, 0); },
     FixtureOptions{false, true, {}, "", HostKind::StudioOne}},
    // The host is the one detected, not a word in the caller's text.
    {"a host's name in the caller's text is not the host",
     ContentLoaderParamVst("<param name=\"A\" automatable=\"0\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstIsReadOnly); },
     FixtureOptions{false, true, {}, "Studio One 6"}},
    {"meter value", ContentLoaderParamVst("<param name=\"A\" ismetervalue=\"yes\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         // Bit 0 is clear in 0x22, so a meter can't be automated. The attribute is read as a truth
         // value, where "yes" counts as set.
         EXPECT_EQ(d.mVstFlags, 0x22);
         // The mask picks bits 0, 1 and 3 of the flags word: of these three only bit 3 may remain
         // for a meter.
         EXPECT_EQ(d.GetFlagsWord() & 0xB, 0x8u);
     }},
    {"hidden helper and no flag",
     ContentLoaderParamVst("<param name=\"A\" midicc=\"1\"/><param name=\"B\" vstnoflag=\"1\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstIsHidden); }},
    {"program change", ContentLoaderParamVst("<param name=\"A\" isprogramchange=\"1\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstIsProgramChange); }},
    {"internal parameters have no host flags",
     ContentLoaderParamInternal("<param name=\"A\" automatable=\"0\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstIsReadOnly); }},
    {"preference file", ContentLoaderParamVst("<param name=\"A\" savedinpreffile=\"1\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         // The whole word is compared: choosing the preference file also sets kNotSetModified and
         // clears the other default bits apart from kMidiAssignable. The "later flag wins" row
         // shows that a savedinstate beside it turns saving in the state back on, with a constant
         // of 0.9 read as set.
         EXPECT_EQ(d.GetFlagsWord(), ParamDescriptor::kSavedInPrefFile | ParamDescriptor::kNotSetModified |
                                         ParamDescriptor::kMidiAssignable);
     }},
    {"flags given as 0 change nothing",
     ContentLoaderParamVst(
         "<param name=\"A\" isprogramchange=\"0\" savedinpreffile=\"0\" notsetmodified=\"0\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // A 0 means "not asked for" and not "do the opposite": the flags that these attributes
         // would change when set to 1 keep their defaults.
         EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstCanAutomate);
         EXPECT_EQ(d.GetFlagsWord(), kDefaultFlags);
     }},
    {"not set modified", ContentLoaderParamVst("<param name=\"A\" notsetmodified=\"1\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         // Setting this one attribute also takes the parameter out of the state and the preset,
         // although neither is named in the XML.
         EXPECT_EQ(d.mNotSetModified, 1u);
         EXPECT_EQ(d.mSavedInState, 0u);
         EXPECT_EQ(d.mSavedInPreset, 0u);
     }},
    {"map assignable refused",
     ContentLoaderParamVst("<param name=\"A\" mappable=\"1\" mapping_param=\"M\" "
                           "map_assignable=\"0\"/>"),
     "A", [](const ParamDescriptor& d) { EXPECT_FALSE(d.mMapAssignable); }},
    {"processor name same as the parameter's",
     ContentLoaderParamVst("<param name=\"A\" processor_paramname=\"SAME_AS_VST_NAME\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mProcessorParamName, "A"); }},
    {"later flag wins",
     "<constants><double name=\"ON\" value=\"0.9\"/></constants>" +
         ContentLoaderParamVst("<param name=\"A\" savedinpreffile=\"1\" savedinstate=\"ON\"/>"),
     "A", [](const ParamDescriptor& d) { EXPECT_EQ(d.mSavedInState, 1u); }},
    {"history, loading and engine flags",
     ContentLoaderParamVst(
         "<param name=\"A\" historyignorefromUI=\"1\" historyignorefromprocessor=\"1\" ignoreonload=\"1\" "
         "resetonload=\"1\" enginelistener=\"1\" can-lose-message-from-processor=\"1\" hide-on-mono=\"1\" "
         "realtimemidi=\"1\" savedinpresetifuserchangemacro=\"1\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // An exact comparison, so the defaults have to survive and no extra bit may appear. The
         // engine listener and message loss settings have no share in this word, which is why they
         // are checked as fields below.
         EXPECT_EQ(d.GetFlagsWord(), kDefaultFlags | ParamDescriptor::kHistoryIgnoreFromUI |
                                         ParamDescriptor::kHistoryIgnoreFromProcessor |
                                         ParamDescriptor::kIgnoreOnLoad | ParamDescriptor::kResetOnLoad |
                                         ParamDescriptor::kHideOnMono | ParamDescriptor::kRealtimeMidi |
                                         ParamDescriptor::kSavedInPresetIfUserChangeMacro);
         EXPECT_TRUE(d.mEngineListener);
         EXPECT_TRUE(d.mCanLoseMessageFromProcessor);
     }},
    {"save optimised", ContentLoaderParamVst("<param name=\"A\" optimizesave=\"1\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         // Saving and loading are optimised separately. This row and the next set one side each
         // and check that the other stays off; optimizesaveload, further down, sets both.
         EXPECT_EQ(d.mOptimizeSave, 1u);
         EXPECT_EQ(d.mOptimizeLoad, 0u);
     }},
    {"load optimised", ContentLoaderParamVst("<param name=\"A\" optimizeload=\"1\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         EXPECT_EQ(d.mOptimizeSave, 0u);
         EXPECT_EQ(d.mOptimizeLoad, 1u);
     }},
    // A repeated attribute counts once, by its first occurrence.
    {"unit", ContentLoaderParamVst("<param name=\"A\" unit=\"dB\" unit=\"Hz\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mUnit, "dB"); }},
    // "singleid" counts the instances from 0, the other indexes from the
    // block's first number.
    {"block indexes of a parameter's references",
     ContentLoaderParamVst("<block name=\"Osc\" nbblock=\"3\"><param name=\"L\" singleid=\"IDX_Osc\" "
                           "mappable=\"1\" mapping_param=\"Map IDX_Osc\" mapped_slot=\"IDX_Osc\"/></block>"),
     "Osc2_L",
     [](const ParamDescriptor& d)
     {
         // Instance 2 is used because the two ways of counting differ there: IDX_Osc becomes 1 in
         // singleid and 2 in the other attributes. It is also replaced inside longer text, so "Map
         // IDX_Osc" ends up as "Map 2".
         EXPECT_EQ(d.mSingleId, 1);
         EXPECT_EQ(d.mMappingParamName, "Map 2");
         EXPECT_EQ(d.mMappedSlot, 2);
     }},
    {"block indexes of a mapping role",
     ContentLoaderParamVst(
         "<block name=\"Osc\" nbblock=\"3\"><param name=\"R\" is_mapping_amount_param=\"0\" "
         "mappable_param=\"Src IDX_Osc\" mapping_index=\"IDX_Osc + 3\"/></block>"),
     "Osc3_R",
     [](const ParamDescriptor& d)
     {
         // The role is given as 0, yet the parameter it refers to and the index are still read.
         EXPECT_FALSE(d.mIsMappingAmountParam);
         EXPECT_EQ(d.mMappableParamName, "Src 3");
         // The block index is put in before the expression is evaluated: in instance 3, "IDX_Osc +
         // 3" becomes 3 + 3 = 6.
         EXPECT_EQ(d.mMappingIndex, 6);
     }},
    {"save and load optimised", ContentLoaderParamVst("<param name=\"A\" optimizesaveload=\"1\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         EXPECT_EQ(d.mOptimizeSave, 1u);
         EXPECT_EQ(d.mOptimizeLoad, 1u);
     }},
    {"unit and stream",
     ContentLoaderParamVst("<param name=\"A\" unit=\"noUnit\" stream=\"3\" rpnscalefactor=\"0\" "
                           "singleid=\"12\" midiprefixname=\"Pre\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // "noUnit" is a keyword for an empty unit and is not shown as text.
         EXPECT_TRUE(d.mUnit.empty());
         // Kept apart from the number because 0 is a valid stream, as the row on storing streams
         // uses.
         EXPECT_TRUE(d.mHasStream);
         EXPECT_EQ(d.mStream, 3);
         // A factor of 0 is replaced by 1, so that scaling can't wipe out the value. Other factors
         // are taken as given, such as the 2.5 in a later row.
         EXPECT_EQ(d.mRpnScaleFactor, 1.0f);
         EXPECT_EQ(d.mSingleId, 12);
         EXPECT_EQ(d.mMidiPrefixName, "Pre");
     }},
    {"a stream is never stored",
     ContentLoaderParamInternal("<param name=\"A\" datasize=\"8\" stream=\"0\" savedinstate=\"1\" "
                                "savedinpreset=\"1\" savedinpreffile=\"1\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // Having a stream, even number 0, overrules all three storage attributes, although each
         // is explicitly 1.
         EXPECT_EQ(d.mSavedInState, 0u);
         EXPECT_EQ(d.mSavedInPreset, 0u);
         EXPECT_EQ(d.mSavedInPrefFile, 0u);
     }},
    {"sample path", ContentLoaderParamInternal("<param name=\"A\" is_audio_sample_path=\"1\"/>"), "A",
     [](const ParamDescriptor& d)
     {
         EXPECT_EQ(d.mIsAudioSamplePath, 1u);
         // The size comes with the role; the element gives no datasize.
         EXPECT_EQ(d.mDefaultValue.GetSize(), 260u);
     }},
    {"file indexer",
     ContentLoaderParamInternal("<param name=\"A\" is_file_indexer=\"1\" transmittedtoprocessor=\"0\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         EXPECT_EQ(d.mIsFileIndexer, 1u);
         // The role makes the size variable by itself. As in the explicit variablesize row, the
         // element turns sending off.
         EXPECT_EQ(d.mVariableSize, 1u);
         // An empty table of the default 16 entries.
         const Velkaro::WrapperLib::FilePathIndexer table(d.mDefaultValue.GetData(),
                                                          d.mDefaultValue.GetSize());
         // No path is in use yet, but the table already holds all its entries: the count is 0
         // while capacity and number of entries are both 16.
         EXPECT_EQ(table.GetPathCount(), 0);
         // -1 marks both ids as not set, since 0 could be a real id.
         EXPECT_EQ(table.GetIndexerId(), -1);
         EXPECT_EQ(table.GetParentIndexerId(), -1);
         EXPECT_EQ(table.GetCapacity(), 16);
         EXPECT_EQ(table.GetEntries().size(), 16u);
     }},
    {"file indexer of its own capacity",
     ContentLoaderParamInternal("<param name=\"A\" is_file_indexer=\"1\" indexer_max_paths_count=\"4\" "
                                "transmittedtoprocessor=\"0\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         const Velkaro::WrapperLib::FilePathIndexer table(d.mDefaultValue.GetData(),
                                                          d.mDefaultValue.GetSize());
         // The table is rebuilt from the default bytes alone, so the capacity asked for in the XML
         // must have shaped those bytes.
         EXPECT_EQ(table.GetCapacity(), 4);
         EXPECT_EQ(table.GetEntries().size(), 4u);
     }},
    {"file indexer of one path",
     ContentLoaderParamInternal("<param name=\"A\" is_file_indexer=\"1\" indexer_max_paths_count=\"1\" "
                                "transmittedtoprocessor=\"0\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         const Velkaro::WrapperLib::FilePathIndexer table(d.mDefaultValue.GetData(),
                                                          d.mDefaultValue.GetSize());
         // The smallest capacity that is taken as written; the next row shows that 0 is not.
         EXPECT_EQ(table.GetCapacity(), 1);
     }},
    {"file indexer of no path takes the default capacity",
     ContentLoaderParamInternal("<param name=\"A\" is_file_indexer=\"1\" indexer_max_paths_count=\"0\" "
                                "transmittedtoprocessor=\"0\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         const Velkaro::WrapperLib::FilePathIndexer table(d.mDefaultValue.GetData(),
                                                          d.mDefaultValue.GetSize());
         // A 0 counts as "not given" and leads to 16 entries, the same as when the attribute is
         // left out.
         EXPECT_EQ(table.GetCapacity(), 16);
     }},
    {"rpn scale factor", ContentLoaderParamVst("<param name=\"A\" rpnscalefactor=\"2.5\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mRpnScaleFactor, 2.5f); }},
    {"audio sample object",
     ContentLoaderParamInternal("<param name=\"A\" is_audio_sample_object=\"1\" "
                                "processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"/>"),
     "A",
     [](const ParamDescriptor& d)
     {
         // The old marker name turns sending off here, in place of transmittedtoprocessor.
         EXPECT_EQ(d.mIsAudioSampleObject, 1u);
         EXPECT_EQ(d.mVariableSize, 1u);
         // The default is a sample written out as bytes and is parsed back to check it. The length
         // is passed explicitly, so the text need not end in a zero byte.
         const Velkaro::JuceVelkaroLib::ISamplesManager::AudioSample sample(std::string(
             reinterpret_cast<const char*>(d.mDefaultValue.GetData()), d.mDefaultValue.GetSize()));
         EXPECT_EQ(sample.GetPath(), "");
         // An empty sample refers to no indexer and to no entry in one, which -1 stands for in
         // both fields.
         EXPECT_EQ(sample.mIndexerId, -1);
         EXPECT_EQ(sample.mEntryIndex, -1);
     }},
    {"host list midi-assignable by default", ContentLoaderParamVst("<param name=\"A\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mMidiAssignable, 1u); }},
    {"internal list never midi-assignable", ContentLoaderParamInternal("<param name=\"A\"/>"), "A",
     [](const ParamDescriptor& d) { EXPECT_EQ(d.mMidiAssignable, 0u); }},
};

// Gives one test per row, numbered from 0 by position. Inserting a row shifts the numbers after
// it, so a filter on a number may then select another row.
INSTANTIATE_TEST_SUITE_P(Table, ContentLoaderReadsParam, ::testing::ValuesIn(kParamCases));

// Without a processor of the read to fall back on, a parameter names its
// own.
TEST(ContentLoaderProcessorInstance, RequiredWithoutADefaultProcessor)
{
    ContentFixture fixture;
    // Made directly because this test calls the reader for a single element and chooses the
    // default processor for each call, which a load of a whole document doesn't offer.
    wrapperlib_test::FixtureLoader loader(ContentFixture::NextInstrument(), false, true, {});
    struct Case
    {
        std::string element;
        // Stands for the processor of the surrounding read; empty means there is none.
        const char* defaultInstance;
        const char* failure; // nullptr: read
    };
    // The last case separates a missing attribute from an empty one: an empty processor_instance
    // is an error, even when there is a default to fall back on.
    for (const Case& c :
         {Case{"<param name=\"A\"/>", "", "Attribute (processor_instance) required not defined"},
          Case{"<param name=\"A\" processor_instance=\"FixtureEngine\"/>", "", nullptr},
          Case{"<param name=\"A\"/>", "FixtureEngine", nullptr},
          Case{"<param name=\"A\" processor_instance=\"\"/>", "FixtureEngine",
               "Processor name not defined "}})
    {
        // rapidxml parses in place: it writes into this buffer, and its nodes point into it. The
        // text therefore has to be a writable copy and must outlive the document, which is
        // declared after it and so destroyed first.
        std::string text = c.element;
        rapidxml::xml_document<char> document;
        document.parse<0>(text.data());
        ParamDescriptor descriptor;
        try
        {
            loader.ReadParamTag(descriptor, *document.first_node(), true, {}, c.defaultInstance, false, true);
            // Reached when the read didn't throw, so a case that names a failure has to be
            // reported here.
            EXPECT_EQ(c.failure, nullptr) << c.element;
            // The processor has to be the same whether it came from the attribute or from the
            // default.
            EXPECT_EQ(descriptor.mProcessorIndex,
                      CSingleton<Velkaro::WrapperLib::ProcessorDescriptors>::GetInstance()
                          ->FindByName("FixtureEngine")
                          .mIndex);
        }
        catch (const Velkaro::CException& failure)
        {
            // Fatal because the next line passes the pointer to a string search, which must not
            // get a null pointer.
            ASSERT_NE(c.failure, nullptr) << c.element << ": " << failure.what();
            // rfind from position 0 can match only at the start, so this compares a prefix. The
            // message may go on after it with details that the case doesn't fix.
            EXPECT_EQ(std::string(failure.what()).rfind(c.failure, 0), 0u) << failure.what();
        }
    }
}

TEST(ContentLoaderRootFlags, DecideMidiLearnOfBothLists)
{
    ContentFixture fixture;
    // Uses LoadText with Contents because the attributes under test belong to the root element.
    ASSERT_EQ(fixture.LoadText(ContentFixture::Contents(
                  "<vst><param name=\"A\"/><param name=\"B\" midiassignable=\"1\"/></vst>"
                  "<internal><param name=\"C\" midiassignable=\"1\"/><param name=\"D\"/></internal>",
                  "version=\"1.2.3\" midi-assignable-by-default=\"0\" allow-assignable-internal-param=\"1\" "
                  "instrument_version_generated=\"1.2.3.4\"")),
              MultiThreadLoader::kRead);
    // The root turns the default off for the host list, and a parameter's own attribute overrules
    // it, as B shows.
    EXPECT_EQ(fixture.Param("A").mMidiAssignable, 0u);
    EXPECT_EQ(fixture.Param("B").mMidiAssignable, 1u);
    // An internal parameter can be assignable because the root allows it and the parameter asks
    // for it. D doesn't ask and stays off.
    EXPECT_EQ(fixture.Param("C").mMidiAssignable, 1u);
    EXPECT_EQ(fixture.Param("D").mMidiAssignable, 0u);
    EXPECT_EQ(fixture.Tables().GetVersionMajor(), 1);
    EXPECT_EQ(fixture.Tables().GetVersionPatch(), 3);
    // Kept as text with all four components, unlike the version beside it, which is split into
    // numbers.
    EXPECT_EQ(fixture.Tables().GetInstrumentVersionGenerated(), "1.2.3.4");
}

// The limit holds for each component by itself: 127 is still read, and 128 is the first value
// refused.
TEST(ContentLoaderVersion, ComponentsUpTo127)
{
    struct Case
    {
        const char* version;
        bool read;
        // Looked for in the log when the read fails; left empty for the case that succeeds.
        const char* message;
    };
    // Each failing case breaks one rule, so the message shows which component was refused. "1.0"
    // fails for having one dot instead of two.
    for (const Case c :
         {Case{"127.127.127", true, ""}, Case{"128.0.0", false, "Version major should be inferior to 127"},
          Case{"1.128.0", false, "Version minor should be inferior to 127"},
          Case{"1.0.128", false, "Version bugfix should be inferior to 127"},
          Case{"1.0", false, "Version without 2 . : 1.0"}})
    {
        ContentFixture fixture;
        const int status = fixture.LoadText(
            ContentFixture::Contents("<vst/><internal/>", std::string("version=\"") + c.version + "\""));
        // Only the difference between read and not read is checked; the exact status of a failure
        // is left open.
        EXPECT_EQ(status == MultiThreadLoader::kRead, c.read) << c.version;
        if (!c.read)
            EXPECT_TRUE(fixture.Logged(c.message)) << c.version;
    }
}

// An id is the position in the list, counted from 0. The paramid attribute can state that position
// or say "next", and the load succeeds when they agree.
TEST(ContentLoaderParamIds, CountFromTheListAndNeverMoveTheId)
{
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load("<vst><param name=\"A\" paramid=\"0\"/><param name=\"B\" paramid=\"next\"/><param "
                           "name=\"C\" paramid=\"2\"/></vst>"
                           "<internal><param name=\"D\" paramid=\"0\"/></internal>"),
              MultiThreadLoader::kRead);
    EXPECT_EQ(fixture.Tables().GetIdByName("C"), 2u);
    // Internal ids start at 0x80000000, so they can't collide with those of the host list. The
    // paramid of 0 is relative to that start.
    EXPECT_EQ(fixture.Tables().GetIdByName("D"), 0x80000000u);
}

// A load that succeeds is the whole result: a parameter that can't be automated may come before
// one that can.
TEST(ContentLoaderParamIds, InternalListMayTurnAutomationOffAndOn)
{
    ContentFixture fixture;
    EXPECT_EQ(
        fixture.Load("<vst/><internal><param name=\"A\" automatable=\"0\"/><param name=\"B\"/></internal>"),
        MultiThreadLoader::kRead);
}

// Looks at the second and fourth parameters, so that those with changed host flags lie in front of
// them.
TEST(ContentLoaderParamIds, AHostListMayMixAutomatableAndNotAndKeepsItsIdsAndRanks)
{
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load(ContentLoaderParamVst("<param name=\"A\" vstnoflag=\"1\"/>"
                                                 "<param name=\"B\" hostorder=\"3\"/>"
                                                 "<param name=\"C\" automatable=\"0\"/><param name=\"D\"/>")),
              MultiThreadLoader::kRead);
    // A has no host flag but still takes id 0, which gives B id 1. The host order of 3 is stored
    // and doesn't change the id.
    EXPECT_EQ(fixture.Tables().GetIdByName("B"), 1u);
    // C is not automatable and still uses up id 2, so D gets 3.
    EXPECT_EQ(fixture.Tables().GetIdByName("D"), 3u);
    EXPECT_EQ(fixture.Param("B").mHostOrder, 3);
    EXPECT_EQ(fixture.Param("D").mHostOrder, 0);
    // The setting of C must not carry over to the parameter after it.
    EXPECT_EQ(fixture.Param("D").mVstFlags, ParamDescriptor::kVstCanAutomate);
}

TEST(ContentLoaderMappingRoles, EachRoleIsReadFromItsOwnAttribute)
{
    // Pairs each attribute with the field it should set. Pointers to members let one loop write
    // the XML and another read the fields.
    const struct
    {
        const char* attribute;
        bool ParamDescriptor::*role;
    } roles[] = {
        {"is_mapping_amount_param", &ParamDescriptor::mIsMappingAmountParam},
        {"is_mapping_amount_env_param", &ParamDescriptor::mIsMappingAmountEnvParam},
        {"is_mapping_basevalue_param", &ParamDescriptor::mIsMappingBaseValueParam},
        {"is_mapping_totalvalue_param", &ParamDescriptor::mIsMappingTotalValueParam},
        {"is_mapping_minvalue_param", &ParamDescriptor::mIsMappingMinValueParam},
        {"is_mapping_maxvalue_param", &ParamDescriptor::mIsMappingMaxValueParam},
    };
    std::string params;
    // One parameter per role, named after its attribute, so the same string serves to look it up
    // again.
    for (const auto& r : roles)
        params += std::string("<param name=\"") + r.attribute + "\" " + r.attribute +
                  "=\"1\" mappable_param=\"B\" mapping_index=\"0\"/>";
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load(ContentLoaderParamVst(params)), MultiThreadLoader::kRead);
    // Checks each parameter against all six roles, 36 checks in all, so an attribute that sets a
    // neighbouring field is caught as well. other.role is evaluated before the pointer to member
    // is applied to the descriptor.
    for (const auto& r : roles)
        for (const auto& other : roles)
            EXPECT_EQ(fixture.Param(r.attribute).*other.role, other.role == r.role)
                << r.attribute << " read as " << other.attribute;
}

TEST(ContentLoaderLog, TheStagesOfAReadAreLogged)
{
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load(ContentLoaderParamVst("<param name=\"A\"/>")), MultiThreadLoader::kRead);
    // The expected lines include the line break at the end, which is part of the logged text.
    const struct
    {
        const char* level;
        const char* line;
    } lines[] = {
        {"info", "| [XML] Init Vst Reserved parameters.\n"},
        {"info", "| [XML] Init Vst Reserved parameters done.\n"},
        {"info", "| [XML] Check Internal Params Mandatory.\n"},
    };
    for (const auto& l : lines)
        EXPECT_TRUE(fixture.Log().Contains("description", l.level, l.line)) << l.line;
}

TEST(ContentLoaderLog, EachWalkedListNamesItsElementAndNamePrefix)
{
    ContentFixture fixture;
    // Two block levels with different counts, to show how prefixes are built. The levels are
    // joined by an underscore, and the instance number appears for Osc, which has two, but not for
    // Env, which has one: "Osc2_Env".
    ASSERT_EQ(fixture.Load("<vst><block name=\"Osc\" nbblock=\"2\"><block name=\"Env\" nbblock=\"1\"><param "
                           "name=\"L\"/></block></block></vst><internal/>"),
              MultiThreadLoader::kRead);
    // The two top-level lists have an empty prefix, and the internal list is logged even though it
    // has no parameters.
    for (const char* line : {"ReadAndInsertParamsTags vst, inBlockNodeName:\n",
                             "ReadAndInsertParamsTags block, inBlockNodeName:Osc1\n",
                             "ReadAndInsertParamsTags block, inBlockNodeName:Osc2_Env\n",
                             "ReadAndInsertParamsTags internal, inBlockNodeName:\n"})
        EXPECT_TRUE(fixture.Log().Contains("description", "info", line)) << line;
}

TEST(ContentLoaderLog, DeprecatedParametersAreReadWithAWarning)
{
    ContentFixture fixture;
    // Two kinds of deprecated use: a parameter known by its name, and one known by the value of an
    // attribute. Both give a warning, and the read still succeeds.
    ASSERT_EQ(fixture.Load(ContentLoaderParamVst("<param name=\"PluginEnabled\"/><param name=\"A\" "
                                                 "processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"/>")),
              MultiThreadLoader::kRead);
    EXPECT_TRUE(fixture.Log().Contains("description", "warning",
                                       "Deprecated mandatory parameter PluginEnabled found in xml parameters "
                                       "file, consider removing it.\n"));
    EXPECT_TRUE(fixture.Log().Contains(
        "description", "warning",
        "DONT_TRANSMIT_TO_ENGINE doesn't exist anymore - set transmittedtoprocessor to 0 for param A"));
}

TEST(ContentLoaderLog, AnAutomatableThatChangesNothingIsNoticed)
{
    ContentFixture fixture;
    // A repeats the default, so its attribute has no effect and is reported. B does change
    // something and must not be reported.
    ASSERT_EQ(fixture.Load(ContentLoaderParamVst("<param name=\"A\" automatable=\"1\"/>"
                                                 "<param name=\"B\" automatable=\"0\"/>")),
              MultiThreadLoader::kRead);
    EXPECT_TRUE(
        fixture.Log().Contains("description", "notice", "Useless parameters CanAutomate for param A"));
    EXPECT_FALSE(
        fixture.Log().Contains("description", "notice", "Useless parameters CanAutomate for param B"));
}

} // namespace
