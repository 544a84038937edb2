// Selector sets and feature bags: the streamable features of a map, selectors included, stored
// as text and written back.
#include <memory>
#include <sstream>

#include "GenApiTestSupport.h"
#include "genapi/NodeMapFactory.h"

using namespace Corvane;
using namespace Corvane::GenApi;
using namespace Corvane::GenApi::impl;
using GenApiTest::Catch;
using GenApiTest::Describe;

namespace {

// Stores the streamable features of a small map in a feature bag and loads them into another map,
// with the bag going through its text form on the way. Make builds a map from the same description
// over the given register space, so a test can fill one map and load into a second whose registers
// are still untouched. Gain is one register per GainSelector value, which makes the selector part
// of what must be stored. NotStreamed, ReadOnly and Reset are there to be left out: one lacks the
// Streamable mark, one cannot be written and one is a command.
const char* const kNodes = R"(
  <Integer Name="Width"><Value>640</Value><Min>16</Min><Max>4096</Max><Inc>16</Inc><Streamable>Yes</Streamable></Integer>
  <Float Name="ExposureTime"><Value>1000.125</Value><Min>10</Min><Max>1e6</Max><Streamable>Yes</Streamable></Float>
  <Boolean Name="ReverseX"><Value>0</Value><Streamable>Yes</Streamable></Boolean>
  <String Name="DeviceUserID"><Value>cam	one</Value><Streamable>Yes</Streamable></String>
  <Enumeration Name="PixelFormat"><Streamable>Yes</Streamable>
    <EnumEntry Name="Mono8"><Value>1</Value></EnumEntry>
    <EnumEntry Name="Mono16"><Value>2</Value></EnumEntry>
    <Value>1</Value>
  </Enumeration>
  <Enumeration Name="GainSelector"><Streamable>Yes</Streamable>
    <EnumEntry Name="Red"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Green"><Value>1</Value></EnumEntry>
    <EnumEntry Name="Blue"><Value>2</Value></EnumEntry>
    <Value>0</Value><pSelected>Gain</pSelected>
  </Enumeration>
  <IntReg Name="Gain"><pIndex>GainSelector</pIndex><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Streamable>Yes</Streamable></IntReg>
  <Integer Name="NotStreamed"><Value>5</Value></Integer>
  <IntReg Name="ReadOnly"><Address>0x40</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
    <Streamable>Yes</Streamable></IntReg>
  <Command Name="Reset"><Value>0</Value><Streamable>Yes</Streamable></Command>
)";

class FeatureBags : public ::testing::Test {
protected:
    std::unique_ptr<NodeMapImpl> Make(RegisterSpace& space) { return CreateConnectedNodeMap(Describe(kNodes), space); }
    // Both spaces are members of the fixture, so they outlive the maps, which are locals of the
    // test bodies and are connected to them by reference.
    RegisterSpace space{0x100}, otherSpace{0x100};
};

TEST_F(FeatureBags, SelectorSetsIterateEveryValue) {
    auto map = Make(space);
    // Green is neither the first nor the last value, so the check after Restore cannot pass merely
    // because the iteration happened to stop there.
    GetEnumeration(*map, "GainSelector").FromString("Green");
    CSelectorSet set(map->GetNode("Gain"));
    ASSERT_FALSE(set.IsEmpty());
    std::vector<std::string> seen;
    ASSERT_TRUE(set.SetFirst());
    // SetFirst has already selected Red, so the text is taken before SetNext moves on. Testing
    // SetNext first would lose Red, and the loop ends when no value follows Blue.
    do seen.push_back(set.ToString().c_str());
    while (set.SetNext());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "GainSelector=Red");
    EXPECT_EQ(seen[2], "GainSelector=Blue");
    set.Restore();
    EXPECT_STREQ(GetEnumeration(*map, "GainSelector").ToString().c_str(), "Green");
    FeatureList_t selectors;
    set.GetSelectorList(selectors);
    EXPECT_EQ(selectors.size(), 1u);
    EXPECT_TRUE(CSelectorSet(map->GetNode("Width")).IsEmpty());
    EXPECT_TRUE(map->GetNode("GainSelector")->IsSelector());
    FeatureList_t selected;
    map->GetNode("GainSelector")->GetSelectedFeatures(selected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_STREQ(selected[0]->GetNode()->GetName().c_str(), "Gain");
}

TEST_F(FeatureBags, StoreAndLoadRoundTripWithSelectors) {
    auto map = Make(space);
    GetInteger(*map, "Width").SetValue(1280);
    // This value has more digits than the six a stream prints by default. Text such as 1234.57
    // would fail the comparison after loading.
    GetFloat(*map, "ExposureTime").SetValue(1234.5678901234);
    GetBoolean(*map, "ReverseX").SetValue(true);
    GetEnumeration(*map, "PixelFormat").FromString("Mono16");
    IEnumeration& selector = GetEnumeration(*map, "GainSelector");
    for (int i = 0; i < 3; ++i) {
        // The selector has to be set before Gain, because it picks the register: 0, 1 and 2 lead
        // to 0x20, 0x24 and 0x28, which receive 10, 20 and 30.
        selector.SetIntValue(i);
        GetInteger(*map, "Gain").SetValue(10 * (i + 1));
    }
    selector.FromString("Green");

    CFeatureBag bag;
    GenICam::gcstring info("stored by the test");
    bag.SetInfo(info);
    const int64_t stored = bag.StoreToBag(map.get());
    EXPECT_EQ(stored, 9);  // Width, ExposureTime, ReverseX, DeviceUserID, PixelFormat, GainSelector, Gain x3
    EXPECT_STREQ(selector.ToString().c_str(), "Green");  // the selector is put back

    std::ostringstream text;
    text << bag;
    EXPECT_NE(text.str().find("Width\t1280\n"), std::string::npos) << text.str();
    // The selector line stands directly before the value it applies to, so that 30 belongs to
    // Blue. Without it the three Gain lines could not be told apart.
    EXPECT_NE(text.str().find("GainSelector\tBlue\nGain\t30\n"), std::string::npos) << text.str();
    // A tab separates name and value in the text, so the tab inside the value is written as a
    // backslash and a t. The check on the second map shows that it comes back as a real tab.
    EXPECT_NE(text.str().find("DeviceUserID\tcam\\tone\n"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("NotStreamed"), std::string::npos);
    EXPECT_EQ(text.str().find("ReadOnly"), std::string::npos);
    EXPECT_EQ(text.str().find("Reset"), std::string::npos);

    CFeatureBag copy;
    std::istringstream in(text.str());
    in >> copy;
    EXPECT_TRUE(copy == bag);

    auto other = Make(otherSpace);
    EXPECT_TRUE(copy.LoadFromBag(other.get()));
    EXPECT_EQ(GetInteger(*other, "Width").GetValue(), 1280);
    EXPECT_DOUBLE_EQ(GetFloat(*other, "ExposureTime").GetValue(), 1234.5678901234);
    EXPECT_TRUE(GetBoolean(*other, "ReverseX").GetValue());
    EXPECT_STREQ(GetString(*other, "DeviceUserID").GetValue().c_str(), "cam\tone");
    EXPECT_STREQ(GetEnumeration(*other, "PixelFormat").ToString().c_str(), "Mono16");
    // Loading has to step through the selector values to write each Gain, yet must end on the
    // value stored from the first map, not on Blue.
    EXPECT_STREQ(GetEnumeration(*other, "GainSelector").ToString().c_str(), "Green");
    // Reads the registers directly instead of through Gain, so the result does not depend on where
    // the selector of the second map stands.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(otherSpace.ReadUInt(0x20 + 4 * i, 4), 10u * (i + 1));

    CFeatureBag limited;
    // The second argument caps the count: nine values are available, two are stored.
    EXPECT_EQ(limited.StoreToBag(map.get(), 2), 2);
}

TEST_F(FeatureBags, LoadingReportsFailures) {
    auto map = Make(space);
    CFeatureBag bag;
    // Two of these lines must fail: Missing is no node of the map, and 17 is off the grid of 16 +
    // n * 16, whereas 112 is on it with n = 6. PixelFormat comes last to show that loading goes on
    // after a failure.
    bag.FromText("# comment\nWidth\t112\nMissing\t1\nWidth\t17\nPixelFormat\tMono16\n");
    GenICam::gcstring_vector errors;
    EXPECT_FALSE(bag.LoadFromBag(map.get(), true, &errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(std::string(errors[0].c_str()).find("Missing"), std::string::npos);
    EXPECT_NE(std::string(errors[1].c_str()).find("Width"), std::string::npos);
    EXPECT_STREQ(GetEnumeration(*map, "PixelFormat").ToString().c_str(), "Mono16");
    // With no list to collect the errors, the same bag raises an exception. Passing false as the
    // second argument, as in the next call, turns that into a plain false result.
    EXPECT_EQ(Catch([&] { bag.LoadFromBag(map.get()); }).GetError(), GENICAM_ERR_INVALID_ARGUMENT);
    EXPECT_FALSE(bag.LoadFromBag(map.get(), false));
    EXPECT_EQ(Catch([&] { bag.FromText("no tab here\n"); }).GetError(), GENICAM_ERR_INVALID_ARGUMENT);
    std::istringstream commented("# one\n# two\nWidth\t32\n");
    // Must stop exactly at the start of the first line that is no comment; taking one character
    // too many would damage the name read next.
    EatComments(commented);
    std::string line;
    std::getline(commented, line);
    EXPECT_EQ(line, "Width\t32");
}

TEST_F(FeatureBags, PersistFeatureAppendsOneValue) {
    auto map = Make(space);
    CFeatureBag bag;
    bag.PersistFeature(GetValue(*map, "Width"));
    // The text begins with one line ahead of the values, so the feature is expected right after
    // the first line break.
    EXPECT_EQ(bag.ToText().find("Width\t640"), bag.ToText().find('\n') + 1);
}

}  // namespace
