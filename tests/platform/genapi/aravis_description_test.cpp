// The public aravis test description: it loads, and its formula, converter, masked-register,
// struct-entry and endianness nodes read what its structure implies over a register space.
#include <algorithm>
#include <cstring>
#include <vector>
#include <memory>

#include "GenApiTestSupport.h"
#include "genapi/NodeMapFactory.h"

using namespace Corvane;
using namespace Corvane::GenApi;
using namespace Corvane::GenApi::impl;
using GenApiTest::Catch;
using GenApiTest::DataPath;

namespace {

// Exercises nodes loaded from one XML description against a simulated register space. Before each
// test the fixture builds a new node map from the aravis file and connects it to a new space under
// the port name Device, so nothing written in one test reaches the next. The tests work from both
// ends: they set a node and look at the raw bytes, or place bytes in the space and read a node.
// Steps within a test are ordered, because many nodes share a register or a backing value and
// later expectations build on earlier writes.
class AravisDescription : public ::testing::Test {
protected:
    void SetUp() override {
        map = CreateNodeMapFromFile(DataPath("aravis-genicam-test.xml"), "Aravis");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a map
        // whose register nodes have no port behind them.
        ASSERT_TRUE(map->Connect(&space, "Device"));
    }
    IInteger& Int(const char* name) { return GetInteger(*map, name); }
    IFloat& Flt(const char* name) { return GetFloat(*map, name); }

    // Declared before map so that it is destroyed after it: the map is connected to the address of
    // this object. The size has to cover the highest address used below, 35132 plus the 4 bytes of
    // IndexedRegister.
    RegisterSpace space{0x10000};
    std::unique_ptr<NodeMapImpl> map;
};

TEST_F(AravisDescription, LoadsWithDeviceInformation) {
    // A lower bound, not an exact count, so the description can gain nodes without breaking this
    // test.
    EXPECT_GT(map->GetNumNodes(), 90u);
    EXPECT_STREQ(map->GetModelName().c_str(), "Model");
    EXPECT_STREQ(map->GetVendorName().c_str(), "Emmanuel");
    EXPECT_STREQ(map->GetToolTip().c_str(), "TestTooltip");
    EXPECT_STREQ(map->GetProductGuid().c_str(), "111-222");
    EXPECT_STREQ(map->GetVersionGuid().c_str(), "222-333");
    EXPECT_STREQ(map->GetStandardNameSpace().c_str(), "None");
    GenICam::Version_t version;
    map->GetDeviceVersion(version);
    EXPECT_EQ(version.Major, 292);
    // The same struct is filled again: from here on it holds the schema version, no longer the
    // device version.
    map->GetSchemaVersion(version);
    EXPECT_EQ(version.Major, 1);
    EXPECT_EQ(version.Minor, 0);
    EXPECT_STREQ(map->GetDeviceName().c_str(), "Aravis");
}

TEST_F(AravisDescription, CategoryAndNodeProperties) {
    FeatureList_t features;
    GetCategory(*map, "Root").GetFeatures(features);
    // Fatal on a mismatch, because the next line indexes the list.
    ASSERT_EQ(features.size(), 8u);
    EXPECT_STREQ(features[0]->GetNode()->GetName().c_str(), "RWFloat");
    INode& root = GetNode(*map, "Root");
    EXPECT_STREQ(root.GetDescription().c_str(), "description");
    EXPECT_STREQ(root.GetToolTip().c_str(), "tooltip");
    EXPECT_STREQ(root.GetDisplayName().c_str(), "display_name");
    EXPECT_EQ(root.GetNameSpace(), Standard);
    // Passing true asks for the qualified name, which puts the prefix of the Standard name space
    // in front.
    EXPECT_STREQ(root.GetName(true).c_str(), "Std::Root");
    EXPECT_EQ(root.GetPrincipalInterfaceType(), intfICategory);
    EXPECT_EQ(GetNode(*map, "RWFloat").GetVisibility(), Guru);
    EXPECT_EQ(GetNode(*map, "RWBoolean").GetVisibility(), Expert);
    EXPECT_EQ(GetNode(*map, "RWInteger").GetVisibility(), Invisible);
    EXPECT_TRUE(GetNode(*map, "RWFloat").IsFeature());
    // Being a feature comes from membership in a category. Root lists RWFloat, while P_RWFloat
    // only refers to it.
    EXPECT_FALSE(GetNode(*map, "P_RWFloat").IsFeature());
    EXPECT_EQ(GetNode(*map, "ROIntRegisterA").GetPollingTime(), 5);
    EXPECT_EQ(GetNode(*map, "ROIntRegisterA").GetCachingMode(), NoCache);
    EXPECT_STREQ(Int("IntRegisterA").GetUnit().c_str(), "Pa");
    EXPECT_STREQ(Flt("FloatReg8C").GetUnit().c_str(), "mV");
}

TEST_F(AravisDescription, FloatIntegerAndBooleanValues) {
    EXPECT_DOUBLE_EQ(Flt("RWFloat").GetValue(), 0.1);
    EXPECT_DOUBLE_EQ(Flt("RWFloat").GetMin(), -10.0);
    EXPECT_DOUBLE_EQ(Flt("RWFloat").GetMax(), 10.0);
    EXPECT_DOUBLE_EQ(Flt("RWFloat").GetInc(), 2.0);
    // Valid values start at the minimum and go up in steps of the increment: -10 + 7 * 2 = 4 is
    // accepted. Of the two rejected values, 20 lies above the maximum of 10 and 3 falls between
    // the steps 2 and 4; both give the same error code.
    Flt("RWFloat").SetValue(4.0);
    EXPECT_EQ(Catch([&] { Flt("RWFloat").SetValue(20.0); }).GetError(), GENICAM_ERR_OUT_OF_RANGE);
    EXPECT_EQ(Catch([&] { Flt("RWFloat").SetValue(3.0); }).GetError(), GENICAM_ERR_OUT_OF_RANGE);
    // P_RWFloat takes its value from RWFloat, so this also shows that the two rejected writes left
    // the 4.0 in place. Its limits are its own, twice as wide as those of RWFloat.
    EXPECT_DOUBLE_EQ(Flt("P_RWFloat").GetValue(), 4.0);
    EXPECT_DOUBLE_EQ(Flt("P_RWFloat").GetMin(), -20.0);
    EXPECT_DOUBLE_EQ(Flt("P_RWFloat").GetMax(), 20.0);

    EXPECT_EQ(Int("RWInteger").GetValue(), 1);
    EXPECT_EQ(Int("P_RWInteger").GetMin(), -20);
    EXPECT_EQ(Int("P_RWInteger").GetInc(), 3);
    // The write goes through to RWInteger. With a minimum of -20 and an increment of 3, -2 is a
    // regular step: -20 + 6 * 3.
    Int("P_RWInteger").SetValue(-2, false);
    EXPECT_EQ(Int("RWInteger").GetValue(), -2);

    EXPECT_TRUE(GetBoolean(*map, "RWBoolean").GetValue());
    IBoolean& mapped = GetBoolean(*map, "P_RWBoolean");
    EXPECT_TRUE(mapped.GetValue());
    // This boolean has its own number for false: writing false stores 42 in RWBooleanValue, and
    // reading 42 back gives false again. Code that treated every nonzero number as true would fail
    // the second check.
    mapped.SetValue(false);
    EXPECT_EQ(Int("RWBooleanValue").GetValue(), 42);
    EXPECT_FALSE(mapped.GetValue());

    EXPECT_STREQ(GetString(*map, "StringNodeB").GetValue().c_str(), "Hello World!");
}

TEST_F(AravisDescription, EnumerationEntriesAndAvailability) {
    IEnumeration& e = GetEnumeration(*map, "Enumeration");
    EXPECT_STREQ(e.ToString().c_str(), "Entry0");
    GenICam::gcstring_vector symbolics;
    e.GetSymbolics(symbolics);
    // Only the usable entries have a symbolic here, while GetEntries below returns all four,
    // including the unavailable and the unimplemented one.
    ASSERT_EQ(symbolics.size(), 2u);
    EXPECT_STREQ(symbolics[1].c_str(), "Entry1");
    NodeList_t entries;
    e.GetEntries(entries);
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(e.GetEntryByName("EntryNotAvailable")->GetNode()->GetAccessMode(), NA);
    EXPECT_EQ(e.GetEntryByName("EntryNotImplemented")->GetNode()->GetAccessMode(), NI);
    e.FromString("Entry1");
    EXPECT_EQ(Int("EnumerationValue").GetValue(), 1);
    EXPECT_EQ(e.GetIntValue(), 1);
    // The value 2 is refused with an access error, whereas an unknown name on the next line is an
    // invalid argument. Callers can therefore tell an entry that cannot be used now from one that
    // does not exist.
    EXPECT_EQ(Catch([&] { e.SetIntValue(2); }).GetError(), GENICAM_ERR_ACCESS);
    EXPECT_EQ(Catch([&] { e.FromString("Nope"); }).GetError(), GENICAM_ERR_INVALID_ARGUMENT);
    EXPECT_DOUBLE_EQ(Flt("ConverterEnumeration").GetValue(), 5.0);
}

TEST_F(AravisDescription, RegisterAddresses) {
    EXPECT_EQ(GetRegister(*map, "IntRegisterA").GetAddress(), 0x1050);
    EXPECT_EQ(GetRegister(*map, "IntRegisterB").GetAddress(), 0x20ff);
    EXPECT_EQ(GetRegister(*map, "IntRegisterC").GetAddress(), 0x1000);
    // 100 + 20 + 5 * 1000 + 3 * 10000 + 2 * length 4
    EXPECT_EQ(GetRegister(*map, "IndexedRegister").GetAddress(), 35128);
    EXPECT_EQ(GetRegister(*map, "IndexedRegister").GetLength(), 4);
    // The third index is scaled by the register length, so going from 2 to 3 moves the address by
    // 4 bytes: the last term becomes 3 * 4 = 12 and the sum 35132.
    Int("IndexedRegisterIndex3").SetValue(3);
    EXPECT_EQ(GetRegister(*map, "IndexedRegister").GetAddress(), 35132);
}

TEST_F(AravisDescription, BigEndianRegistersAndMaskedFields) {
    // One 64-bit pattern is written at 0x1000, and the narrower registers below are views of parts
    // of it, with a different value in each part.
    Int("IntRegisterC").SetValue(0x12349B7887654321);
    uint8_t bytes[8];
    // Comparing the raw bytes pins the byte order in the device itself. A read through the same
    // node would also succeed if reading and writing were swapped in the same way.
    space.DeviceRead(0x1000, bytes, 8);
    const uint8_t expected[8] = {0x12, 0x34, 0x9B, 0x78, 0x87, 0x65, 0x43, 0x21};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
    EXPECT_EQ(Int("IntRegisterC").GetValue(), 0x12349B7887654321);
    // The top bit of 0x87654321 is set, so the signed view is the unsigned value minus 2^32, which
    // is -2023406815. The unsigned view of the same bytes stays positive.
    EXPECT_EQ(Int("IntSigned32BitRegisterC").GetValue(), static_cast<int64_t>(0x87654321) - (int64_t(1) << 32));
    EXPECT_EQ(Int("IntUnsigned32BitRegisterC").GetValue(), 0x87654321);
    EXPECT_EQ(Int("IntSigned16BitRegisterC").GetValue(), 0x1234);
    EXPECT_EQ(Int("IntUnsigned16BitRegisterC").GetValue(), 0x1234);
    // Bits 4 (MSB) to 7 (LSB), counted from the most significant bit of the big-endian 16-bit
    // register 0x9B78, are the nibble 0xB.
    EXPECT_EQ(Int("MaskedIntUnsignedRegisterC").GetValue(), 0xB);
    // The same nibble 1011 read as a signed 4-bit number: 11 - 16 = -5. The range follows from the
    // width, 0 to 15 unsigned and -8 to 7 signed.
    EXPECT_EQ(Int("MaskedIntSignedRegisterC").GetValue(), -5);
    EXPECT_EQ(Int("MaskedIntUnsignedRegisterC").GetMax(), 15);
    EXPECT_EQ(Int("MaskedIntSignedRegisterC").GetMin(), -8);
    // Writing a masked field must keep the bits around it: 0x9B78 becomes 0x9378, and the
    // enclosing 64-bit register changes in that one nibble only.
    Int("MaskedIntSignedRegisterC").SetValue(3);
    EXPECT_EQ(space.ReadUInt(0x1002, 2, BigEndian), 0x9378u);
    EXPECT_EQ(Int("IntRegisterC").GetValue(), 0x1234937887654321);
    // Both values are just a matter of width: 8 is one above the signed 4-bit maximum of 7, and
    // 40000 is above the signed 16-bit maximum of 32767.
    EXPECT_EQ(Catch([&] { Int("MaskedIntSignedRegisterC").SetValue(8); }).GetError(), GENICAM_ERR_OUT_OF_RANGE);
    EXPECT_EQ(Catch([&] { Int("IntSigned16BitRegisterC").SetValue(40000); }).GetError(), GENICAM_ERR_OUT_OF_RANGE);
    // -2 is stored in two's complement, so the unsigned view of the same 16 bits reads 65536 - 2 =
    // 0xFFFE.
    Int("IntSigned16BitRegisterC").SetValue(-2);
    EXPECT_EQ(Int("IntUnsigned16BitRegisterC").GetValue(), 0xFFFE);
}

TEST_F(AravisDescription, LittleEndianFloatRegistersAndStrings) {
    space.WriteFloat(0x1000, 4, 1.5, LittleEndian);
    EXPECT_DOUBLE_EQ(Flt("FloatReg4C").GetValue(), 1.5);
    // Both float registers start at 0x1000, so this 8-byte write replaces the 1.5 from above. The
    // 4-byte register has to be checked first.
    Flt("FloatReg8C").SetValue(-2.25);
    EXPECT_DOUBLE_EQ(space.ReadFloat(0x1000, 8, LittleEndian), -2.25);
    EXPECT_DOUBLE_EQ(Flt("FloatReg8C").GetValue(), -2.25);

    // The string occupies 0x1002 to 0x1005, inside the 8 bytes of the float just checked, so these
    // lines cannot move above the float checks.
    GetString(*map, "StringNodeA").SetValue("Hi");
    EXPECT_EQ(space.ReadString(0x1002, 4), "Hi");
    EXPECT_STREQ(GetString(*map, "StringReg").GetValue().c_str(), "Hi");
    EXPECT_EQ(GetString(*map, "StringNodeA").GetMaxLength(), 4);
    // The limit is the 4 bytes of the register: a text of 8 characters is refused as a whole
    // instead of being cut to fit.
    EXPECT_EQ(Catch([&] { GetString(*map, "StringNodeA").SetValue("Too long"); }).GetError(), GENICAM_ERR_OUT_OF_RANGE);
    GetString(*map, "DeviceUserID").SetValue("camera-1");
    EXPECT_EQ(space.ReadString(0xe8, 16), "camera-1");
}

TEST_F(AravisDescription, SwissKnifeFormulas) {
    EXPECT_EQ(Int("IntSwissKnifeTestEntity").GetValue(), 0x10305070);
    EXPECT_EQ(Int("IntSwissKnifeTestEntity2").GetValue(), 3);
    EXPECT_EQ(Int("IntSwissKnifeTest").GetValue(), 0x1234);
    EXPECT_EQ(Int("IntSwissKnifeTestSubAndConstant").GetValue(), 140);
    // X is a variable of the formula. The new result shows that a change of an input is seen at
    // the next read and no older result is kept.
    Int("X").SetValue(6);
    EXPECT_EQ(Int("IntSwissKnifeTestSubAndConstant").GetValue(), 160);
    // T = 10, L = 20: both even; the result follows FILTER.
    EXPECT_EQ(Int("IntSwissKnifeBug699228").GetValue(), 4);
    for (int filter = 0; filter < 4; ++filter) {
        Int("Bug699228_FILTER").SetValue(filter);
        EXPECT_EQ(Int("IntSwissKnifeBug699228").GetValue(), filter);
    }
    // With T odd the formula takes another branch. FILTER goes back to 0 because the loop left it
    // at 3; a result of 1 can then not be FILTER passed through.
    Int("Bug699228_T").SetValue(11);
    Int("Bug699228_FILTER").SetValue(0);
    EXPECT_EQ(Int("IntSwissKnifeBug699228").GetValue(), 1);
    EXPECT_EQ(GetNode(*map, "IntSwissKnifeTest").GetAccessMode(), RO);
    EXPECT_EQ(Catch([&] { Int("IntSwissKnifeTest").SetValue(1); }).GetError(), GENICAM_ERR_ACCESS);
}

TEST_F(AravisDescription, Converters) {
    // Puts the number straight into the register behind ROConverter, which doubles it: 21 becomes
    // 42.
    space.WriteUInt(0x1050, 8, 21, BigEndian);
    EXPECT_DOUBLE_EQ(Flt("ROConverter").GetValue(), 42.0);
    EXPECT_EQ(GetNode(*map, "ROConverter").GetAccessMode(), RO);
    EXPECT_DOUBLE_EQ(Flt("Converter").GetValue(), 200.0);
    // Writing runs the inverse formula: the reading is twice ConverterValue, so 50 is stored as
    // 25.
    Flt("Converter").SetValue(50.0);
    EXPECT_EQ(Int("ConverterValue").GetValue(), 25);
    EXPECT_EQ(Int("IntConverter").GetValue(), 3);  // 0.1 * 25 rounded
    // IntConverter works on the same ConverterValue as Converter, with a factor of 0.1, so 7 is
    // stored as 70. This replaces the 25 that the rounding check above needs.
    Int("IntConverter").SetValue(7);
    EXPECT_EQ(Int("ConverterValue").GetValue(), 70);
    EXPECT_EQ(Int("IntConverterTestSubAndConstant").GetValue(), 10000);
    Int("IntConverterTestSubAndConstant").SetValue(5000);
    // 5000 / XPLUS2 gives 500, so XPLUS2 is 10 here.
    EXPECT_EQ(Int("IntConverterTestSubAndConstantValue").GetValue(), 500);  // FROM / XPLUS2
}

TEST_F(AravisDescription, IndexedValuesAndMultiplexers) {
    EXPECT_EQ(Int("Table").GetValue(), 200);
    // A table node returns a constant chosen by its selector's current value, so the same node
    // reads differently after each selector write.
    Int("TableSelector").SetValue(10);
    EXPECT_EQ(Int("Table").GetValue(), 100);
    Int("TableSelector").SetValue(30);
    EXPECT_EQ(Int("Table").GetValue(), 600);
    EXPECT_DOUBLE_EQ(Flt("FloatTable").GetValue(), 200.2);
    EXPECT_EQ(Int("Multiplexer").GetValue(), 200);
    Int("MultiplexerSelector").SetValue(10);
    EXPECT_EQ(Int("Multiplexer").GetValue(), 100);
    // A multiplexer also passes writes on: with the selector at 10 the value lands in
    // MultiplexerEntry0, the entry that is also read.
    Int("Multiplexer").SetValue(111);
    EXPECT_EQ(Int("MultiplexerEntry0").GetValue(), 111);
    // Unchanged by MultiplexerSelector, because the float multiplexer follows its own selector,
    // set on the next line.
    EXPECT_DOUBLE_EQ(Flt("FloatMultiplexer").GetValue(), 200.2);
    Int("FloatMultiplexerSelector").SetValue(0);
    EXPECT_DOUBLE_EQ(Flt("FloatMultiplexer").GetValue(), 600.6);
}

TEST_F(AravisDescription, LocksAndImposedAccessModes) {
    EXPECT_EQ(GetNode(*map, "LockedByInteger").GetAccessMode(), RW);
    // A nonzero lock value takes the write access away and leaves reading possible. Integer, float
    // and boolean nodes can all serve as the lock.
    Int("IntegerLock").SetValue(1);
    EXPECT_EQ(GetNode(*map, "LockedByInteger").GetAccessMode(), RO);
    Flt("FloatLock").SetValue(1.0);
    EXPECT_EQ(GetNode(*map, "LockedByFloat").GetAccessMode(), RO);
    GetBoolean(*map, "BooleanLock").SetValue(true);
    EXPECT_EQ(GetNode(*map, "LockedByBoolean").GetAccessMode(), RO);
    EXPECT_EQ(GetNode(*map, "NoLock").GetAccessMode(), RW);

    // An imposed mode can only narrow what the node allows by itself. RO on a writable node gives
    // RO, but RW on a read-only node still gives RO. Struct entries follow the same rule as whole
    // registers.
    EXPECT_EQ(GetNode(*map, "RWRegister_ImposedAccessModeRW").GetAccessMode(), RW);
    EXPECT_EQ(GetNode(*map, "RWRegister_ImposedAccessModeRO").GetAccessMode(), RO);
    EXPECT_EQ(GetNode(*map, "RORegister_ImposedAccessModeRW").GetAccessMode(), RO);
    EXPECT_EQ(GetNode(*map, "RORegister_ImposedAccessModeRO").GetAccessMode(), RO);
    EXPECT_EQ(GetNode(*map, "RWStructEntry_ImposedAccessModeRW").GetAccessMode(), RW);
    EXPECT_EQ(GetNode(*map, "RWStructEntry_ImposedAccessModeRO").GetAccessMode(), RO);
    EXPECT_EQ(GetNode(*map, "ROStructEntry_ImposedAccessModeRW").GetAccessMode(), RO);
    EXPECT_EQ(GetNode(*map, "ROStructEntry_ImposedAccessModeRO").GetAccessMode(), RO);
    EXPECT_EQ(GetNode(*map, "IntegerLock").GetAccessMode(), RW);
    // The mode can also be narrowed at run time, on a node whose description leaves it writable.
    GetNode(*map, "IntegerLock").ImposeAccessMode(RO);
    EXPECT_EQ(GetNode(*map, "IntegerLock").GetAccessMode(), RO);
}

TEST_F(AravisDescription, StructEntriesShareTheirRegister) {
    // RWStructEntry is bit 0 and ROStructEntry bit 1 of the 32-bit little-endian register at
    // 0x1100.
    Int("RWStructEntry").SetValue(1);
    EXPECT_EQ(space.ReadUInt(0x1100, 4, LittleEndian), 1u);
    space.WriteUInt(0x1100, 4, 0x3, LittleEndian);
    EXPECT_EQ(Int("ROStructEntry").GetValue(), 1);
    EXPECT_EQ(Int("RWRegister").GetValue(), 3);
    // Clearing bit 0 must keep the neighbouring bit: 3 becomes 2. A write that did not merge with
    // the current register content would give 0.
    Int("RWStructEntry").SetValue(0);
    EXPECT_EQ(Int("RWRegister").GetValue(), 2);
    // Another node at the same address, so it sees the write made through the struct entry.
    EXPECT_EQ(Int("RWRegister_ImposedAccessModeRO").GetValue(), 2);
    EXPECT_EQ(Catch([&] { Int("ROStructEntry").SetValue(0); }).GetError(), GENICAM_ERR_ACCESS);
    EXPECT_EQ(Int("ROStructEntry").GetMax(), 1);
}

TEST_F(AravisDescription, ChunkPortsStayUnavailableUntilConnected) {
    EXPECT_EQ(GetNode(*map, "ChunkInt").GetAccessMode(), NA);
    EXPECT_EQ(Catch([&] { Int("ChunkInt").GetValue(); }).GetError(), GENICAM_ERR_ACCESS);
    RegisterSpace chunk(64);
    chunk.WriteUInt(0, 4, 0xCAFE, BigEndian);
    // The node becomes readable only once a port is connected under its chunk ID. An ID that no
    // chunk port has, such as 99 below, is reported by the return value, not by an exception.
    ASSERT_TRUE(map->ConnectChunkPort("12345678", &chunk));
    EXPECT_EQ(GetNode(*map, "ChunkInt").GetAccessMode(), RO);
    EXPECT_EQ(Int("ChunkInt").GetValue(), 0xCAFE);
    EXPECT_FALSE(map->ConnectChunkPort("99", &chunk));
}

TEST_F(AravisDescription, GraphAndProperties) {
    // Sorts the names so that the comparisons do not depend on the order in which the map lists
    // its links.
    auto names = [](const NodeList_t& list) {
        std::vector<std::string> out;
        for (size_t i = 0; i < list.size(); ++i) out.push_back(list[i]->GetName().c_str());
        std::sort(out.begin(), out.end());
        return out;
    };
    NodeList_t list;
    GetNode(*map, "P_RWFloat").GetChildren(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"P_RWFloat_Inc", "P_RWFloat_Max", "P_RWFloat_Min", "RWFloat"}));
    // Reading P_RWFloat involves its limits and increment as well, but writing it touches just
    // RWFloat. The list is reused, so each call has to replace its contents.
    GetNode(*map, "P_RWFloat").GetChildren(list, ctWritingChildren);
    EXPECT_EQ(names(list), (std::vector<std::string>{"RWFloat"}));
    GetNode(*map, "RWFloat").GetParents(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"P_RWFloat", "Root"}));
    // Dependents point the other way from children: these are the nodes to be refreshed when X
    // changes.
    GetNode(*map, "X").GetChildren(list, ctDependingNodes);
    EXPECT_EQ(names(list), (std::vector<std::string>{"IntSwissKnifeTestSubAndConstant"}));
    // Follows the links down to their ends instead of stopping at the direct children.
    GetNode(*map, "ROConverter").GetChildren(list, ctTerminalNodes);
    EXPECT_EQ(names(list), (std::vector<std::string>{"IntRegisterAddress", "ROIntRegisterA"}));

    GenICam::gcstring value, attribute;
    EXPECT_TRUE(GetNode(*map, "P_RWFloat").GetProperty("pMin", value, attribute));
    EXPECT_STREQ(value.c_str(), "P_RWFloat_Min");
    // The value is the referenced node, and the XML attribute comes back separately as Name=X, the
    // name by which the formula knows it.
    EXPECT_TRUE(GetNode(*map, "IntSwissKnifeTestSubAndConstant").GetProperty("pVariable", value, attribute));
    EXPECT_STREQ(value.c_str(), "X");
    EXPECT_STREQ(attribute.c_str(), "Name=X");
    EXPECT_FALSE(GetNode(*map, "X").GetProperty("pMin", value, attribute));
    GenICam::gcstring_vector properties;
    GetNode(*map, "P_RWFloat").GetPropertyNames(properties);
    EXPECT_EQ(properties.size(), 6u);  // Name, NameSpace, pValue, pMin, pMax, pInc
    // ROIntRegisterA, which ROConverter reads, is marked NoCache, and the converter is not
    // cachable either.
    EXPECT_EQ(GetNode(*map, "ROConverter").IsAccessModeCacheable(), No);
    EXPECT_EQ(GetNode(*map, "RWFloat").IsAccessModeCacheable(), Yes);
    EXPECT_FALSE(GetNode(*map, "ROConverter").IsCachable());
    EXPECT_TRUE(GetNode(*map, "RWFloat").IsCachable());
}

TEST_F(AravisDescription, LoadsFromZipFileToo) {
    NodeMap zipped;
    zipped.LoadXMLFromZIPFile(DataPath("aravis-genicam-test.zip").c_str());
    // The archive is expected to hold the same description, so the map loaded by the fixture
    // serves as the reference.
    EXPECT_EQ(zipped.GetNumNodes(), map->GetNumNodes());
    EXPECT_STREQ(zipped.GetModelName().c_str(), "Model");
}

}  // namespace
