// Every node kind reading and writing through a register space, in both byte orders.
#include <cstring>
#include <memory>

#include "GenApiTestSupport.h"
#include "genapi/NodeMapFactory.h"

using namespace Corvane;
using namespace Corvane::GenApi;
using namespace Corvane::GenApi::impl;
using GenApiTest::Catch;
using GenApiTest::Describe;

namespace {

// Builds one node map from an XML description over a register space and compares what nodes report
// with the bytes the space holds, in little and big endian. The fixture makes a fresh space and
// map for each test, but steps inside a test build on each other. Several nodes meet in one
// register: LeField and LeBit share 0x110, Width goes through LeInt, Gain_dB and Area both use
// BeInt. Changing an address, mask or link here therefore shifts the numbers expected in several
// tests.
const char* const kNodes = R"(
  <IntReg Name="LeInt"><Address>0x100</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Signed</Sign><Endianess>LittleEndian</Endianess></IntReg>
  <IntReg Name="BeInt"><Address>0x104</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <IntReg Name="Be24"><Address>0x108</Address><Length>3</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Endianess>BigEndian</Endianess></IntReg>
  <MaskedIntReg Name="LeField"><Address>0x110</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><LSB>8</LSB><MSB>15</MSB><Endianess>LittleEndian</Endianess></MaskedIntReg>
  <MaskedIntReg Name="BeField"><Address>0x114</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><LSB>23</LSB><MSB>16</MSB><Endianess>BigEndian</Endianess></MaskedIntReg>
  <MaskedIntReg Name="LeBit"><Address>0x110</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Bit>31</Bit></MaskedIntReg>
  <FloatReg Name="LeFloat"><Address>0x120</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Endianess>LittleEndian</Endianess></FloatReg>
  <FloatReg Name="BeDouble"><Address>0x128</Address><Length>8</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Endianess>BigEndian</Endianess></FloatReg>
  <StringReg Name="Text"><Address>0x130</Address><Length>8</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort></StringReg>
  <Register Name="Raw"><Address>0x140</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort></Register>
  <Integer Name="Width"><pValue>LeInt</pValue><Min>0</Min><Max>4096</Max><Inc>16</Inc></Integer>
  <Boolean Name="Flag"><pValue>LeBit</pValue></Boolean>
  <Enumeration Name="Mode">
    <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
    <EnumEntry Name="On"><Value>5</Value><NumericValue>5.5</NumericValue></EnumEntry>
    <pValue>BeField</pValue>
  </Enumeration>
  <Command Name="Start"><pValue>StartReg</pValue><CommandValue>1</CommandValue></Command>
  <IntReg Name="StartReg"><Address>0x150</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Cachable>NoCache</Cachable></IntReg>
  <String Name="Label"><pValue>Text</pValue></String>
  <Converter Name="Gain_dB"><FormulaTo>FROM * 10</FormulaTo><FormulaFrom>TO / 10</FormulaFrom>
    <pValue>BeInt</pValue></Converter>
  <SwissKnife Name="Area"><pVariable Name="W">Width</pVariable><pVariable Name="H">BeInt</pVariable>
    <Formula>W * H / 2</Formula></SwissKnife>
  <StructReg Comment="Control">
    <Address>0x160</Address><Length>2</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Endianess>BigEndian</Endianess>
    <StructEntry Name="Enable"><Bit>15</Bit></StructEntry>
    <StructEntry Name="Level"><LSB>7</LSB><MSB>0</MSB></StructEntry>
  </StructReg>
)";

class RegisterNodes : public ::testing::Test {
protected:
    void SetUp() override { map = CreateConnectedNodeMap(Describe(kNodes), space, "Regs"); }
    // Declared before map, so it is constructed first and destroyed last; the map is connected to
    // it for its whole life.
    RegisterSpace space{0x1000};
    std::unique_ptr<NodeMapImpl> map;
};

TEST_F(RegisterNodes, IntegerRegistersInBothByteOrders) {
    GetInteger(*map, "LeInt").SetValue(-2);
    EXPECT_EQ(space.ReadUInt(0x100, 4, LittleEndian), 0xFFFFFFFEu);
    uint8_t b[4];
    space.DeviceRead(0x100, b, 4);
    EXPECT_EQ(b[0], 0xFE);
    GetInteger(*map, "BeInt").SetValue(0x01020304);
    space.DeviceRead(0x104, b, 4);
    EXPECT_EQ(b[0], 0x01);
    EXPECT_EQ(b[3], 0x04);
    // The top bit is set here. BeInt is declared Unsigned, so the 32 bits must widen to a positive
    // 64-bit value; sign extension would give a negative one.
    space.WriteUInt(0x104, 4, 0xA0B0C0D0, BigEndian);
    EXPECT_EQ(GetInteger(*map, "BeInt").GetValue(), 0xA0B0C0D0);
    GetInteger(*map, "Be24").SetValue(0xABCDEF);
    EXPECT_EQ(space.ReadUInt(0x108, 3, BigEndian), 0xABCDEFu);
    EXPECT_EQ(GetInteger(*map, "Be24").GetMax(), 0xFFFFFF);
    EXPECT_EQ(GetInteger(*map, "LeInt").GetMin(), INT32_MIN);
}

TEST_F(RegisterNodes, MaskedFieldsInBothByteOrders) {
    GetInteger(*map, "LeField").SetValue(0xAB);
    EXPECT_EQ(space.ReadUInt(0x110, 4, LittleEndian), 0xAB00u);
    // Flag writes through LeBit, bit 31 of the register that LeField also uses. The write must
    // merge with the bits already there: 0x80000000 | 0xAB00 = 0x8000AB00. Storing the bit alone
    // would wipe LeField.
    GetBoolean(*map, "Flag").SetValue(true);
    EXPECT_EQ(space.ReadUInt(0x110, 4, LittleEndian), 0x8000AB00u);
    EXPECT_EQ(GetInteger(*map, "LeField").GetValue(), 0xAB);
    // Big endian: bits 16..23 from the most significant bit are bits 8..15 of the value.
    GetInteger(*map, "BeField").SetValue(0x5A);
    EXPECT_EQ(space.ReadUInt(0x114, 4, BigEndian), 0x5A00u);
    EXPECT_EQ(GetInteger(*map, "BeField").GetMax(), 255);
}

TEST_F(RegisterNodes, FloatRegistersInBothByteOrders) {
    // 0.75 has an exact four-byte float form, so it comes back unchanged as a double; a value such
    // as 0.1 would be rounded and fail.
    GetFloat(*map, "LeFloat").SetValue(0.75);
    EXPECT_DOUBLE_EQ(space.ReadFloat(0x120, 4, LittleEndian), 0.75);
    GetFloat(*map, "BeDouble").SetValue(1234.5678);
    EXPECT_DOUBLE_EQ(space.ReadFloat(0x128, 8, BigEndian), 1234.5678);
    uint8_t b[8];
    space.DeviceRead(0x128, b, 8);
    // 1234.5678 lies between 2^10 and 2^11, so its biased exponent is 1023 + 10 = 0x409, and the
    // sign with the top seven exponent bits makes 0x40.
    EXPECT_EQ(b[0], 0x40);  // the sign and exponent byte first
    space.WriteFloat(0x128, 8, -1.0, BigEndian);
    EXPECT_DOUBLE_EQ(GetFloat(*map, "BeDouble").GetValue(), -1.0);
}

TEST_F(RegisterNodes, StringsRawRegistersAndText) {
    GetString(*map, "Label").SetValue("camera");
    EXPECT_EQ(space.ReadString(0x130, 8), "camera");
    EXPECT_STREQ(GetString(*map, "Text").GetValue().c_str(), "camera");
    IRegister& raw = GetRegister(*map, "Raw");
    const uint8_t in[4] = {1, 2, 3, 4};
    raw.Set(in, 4);
    uint8_t out[4] = {};
    raw.Get(out, 4);
    EXPECT_EQ(std::memcmp(in, out, 4), 0);
    EXPECT_STREQ(GetValue(*map, "Raw").ToString().c_str(), "01020304");
    GetValue(*map, "Raw").FromString("0a0b0c0d");
    EXPECT_EQ(space.ReadUInt(0x140, 4, BigEndian), 0x0a0b0c0du);
    // One byte more than the register's Length. The request must be refused before any copying,
    // since out has room for only four bytes.
    EXPECT_EQ(Catch([&] { raw.Get(out, 5); }).GetError(), GENICAM_ERR_INVALID_ARGUMENT);
}

// The steps depend on their order: Width is left at 256 and BeInt at 25, and the Area check at the
// end uses both, 256 * 25 / 2 = 3200.
TEST_F(RegisterNodes, ValueNodesOverRegisters) {
    IInteger& width = GetInteger(*map, "Width");
    width.SetValue(640);
    EXPECT_EQ(space.ReadUInt(0x100, 4), 640u);
    // 641 lies inside 0 to 4096 but off the increment, since 640 = 40 * 16 is the nearest step. It
    // raises the same code as a value above Max.
    EXPECT_EQ(Catch([&] { width.SetValue(641); }).GetError(), GENICAM_ERR_OUT_OF_RANGE);
    EXPECT_EQ(Catch([&] { width.SetValue(5000); }).GetError(), GENICAM_ERR_OUT_OF_RANGE);
    width.FromString("0x100");
    EXPECT_EQ(width.GetValue(), 256);
    EXPECT_STREQ(width.ToString().c_str(), "256");

    IEnumeration& mode = GetEnumeration(*map, "Mode");
    mode.FromString("On");
    EXPECT_EQ(space.ReadUInt(0x114, 4, BigEndian), 0x0500u);
    EXPECT_DOUBLE_EQ(mode.GetCurrentEntry()->GetNumericValue(), 5.5);
    EXPECT_STREQ((*mode).c_str(), "On");
    // Puts 3 in the field, which is neither Off (0) nor On (5). Turning that state into text
    // raises an error, whereas looking up the entry for 3 returns a null pointer.
    space.WriteUInt(0x114, 4, 0x0300, BigEndian);
    EXPECT_EQ(Catch([&] { mode.ToString(); }).GetError(), GENICAM_ERR_OUT_OF_RANGE);
    EXPECT_EQ(mode.GetEntry(3), nullptr);

    // Reading goes through FormulaFrom, 100 / 10 = 10, and writing through FormulaTo, 2.5 * 10 =
    // 25.
    GetInteger(*map, "BeInt").SetValue(100);
    EXPECT_DOUBLE_EQ(GetFloat(*map, "Gain_dB").GetValue(), 10.0);
    GetFloat(*map, "Gain_dB").SetValue(2.5);
    EXPECT_EQ(GetInteger(*map, "BeInt").GetValue(), 25);
    EXPECT_DOUBLE_EQ(GetFloat(*map, "Area").GetValue(), 256.0 * 25 / 2);
}

TEST_F(RegisterNodes, CommandsCompleteWhenTheDeviceClearsTheRegister) {
    ICommand& start = GetCommand(*map, "Start");
    start.Execute();
    EXPECT_EQ(space.ReadUInt(0x150, 4), 1u);
    // The command counts as pending while the register still holds CommandValue 1. StartReg is
    // NoCache, so IsDone sees the zero written next instead of a remembered 1.
    EXPECT_FALSE(start.IsDone());
    space.WriteUInt(0x150, 4, 0);
    EXPECT_TRUE(start.IsDone());
    // A device that clears the register as soon as the host writes it.
    space.SetWriteHook([&](int64_t address, int64_t) {
        if (address == 0x150) space.WriteUInt(0x150, 4, 0);
    });
    start.Execute();
    EXPECT_TRUE(start.IsDone());
}

TEST_F(RegisterNodes, StructEntries) {
    // Both entries take address, length and byte order from the enclosing StructReg. Level fills
    // value bits 8 to 15, giving 0x4200; setting Enable must keep them and add bit 0.
    GetInteger(*map, "Level").SetValue(0x42);
    GetInteger(*map, "Enable").SetValue(1);
    // Big endian 16 bits: bit 15 from the most significant bit is bit 0 of the value.
    EXPECT_EQ(space.ReadUInt(0x160, 2, BigEndian), 0x4201u);
    EXPECT_EQ(GetInteger(*map, "Level").GetValue(), 0x42);
}

TEST_F(RegisterNodes, CachingFollowsWritesAndDeviceChanges) {
    IInteger& be = GetInteger(*map, "BeInt");
    be.SetValue(7);
    EXPECT_TRUE(GetValue(*map, "BeInt").IsValueCacheValid());
    // The device changes the register: the map hears of it through the space's listener.
    space.WriteUInt(0x104, 4, 9, BigEndian);
    EXPECT_EQ(be.GetValue(), 9);
    // A host write through another map node that overlaps drops the cache too.
    GetInteger(*map, "LeInt").SetValue(3);
    // 3 is no multiple of 16, yet Width returns it: the increment limits SetValue, not GetValue.
    EXPECT_EQ(GetInteger(*map, "Width").GetValue(), 3);
    // This read has to come before the check below: a register that was not read would have no
    // valid cache anyway, whatever its Cachable setting.
    EXPECT_EQ(GetInteger(*map, "StartReg").GetValue(), 0);
    EXPECT_FALSE(GetValue(*map, "StartReg").IsValueCacheValid());
}

TEST_F(RegisterNodes, UnconnectedAndOutOfRangeAccess) {
    auto unconnected = CreateNodeMapFromXml(Describe(kNodes));
    EXPECT_EQ(GetNode(*unconnected, "LeInt").GetAccessMode(), NA);
    const Exception e = Catch([&] { GetInteger(*unconnected, "LeInt").GetValue(); });
    EXPECT_EQ(e.GetError(), GENICAM_ERR_ACCESS);
    EXPECT_NE(std::string(e.GetErrorMessage()).find("LeInt"), std::string::npos);
    // LeInt sits at 0x100, past the end of a 0x20-byte space. Building the map still succeeds; the
    // address error appears only when the node is read.
    RegisterSpace small(0x20);
    auto tiny = CreateConnectedNodeMap(Describe(kNodes), small);
    EXPECT_EQ(Catch([&] { GetInteger(*tiny, "LeInt").GetValue(); }).GetError(), CORVANE_ERR_INVALID_ADDRESS);
    RegisterSpace readOnly(0x1000, 0, RO);
    auto ro = CreateConnectedNodeMap(Describe(kNodes), readOnly);
    // The XML declares LeInt as RW, but the space under it is read-only, so the node reports the
    // narrower mode and a write is refused.
    EXPECT_EQ(GetNode(*ro, "LeInt").GetAccessMode(), RO);
    EXPECT_EQ(Catch([&] { GetInteger(*ro, "LeInt").SetValue(1); }).GetError(), GENICAM_ERR_ACCESS);
}

}  // namespace
