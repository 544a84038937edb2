// Smart pointers, access-mode tests, node classes, containers, enumeration texts and the GenICam
// utilities.
#include <cstdlib>
#include <filesystem>

#include "GenApiTestSupport.h"

using namespace Corvane;
using namespace Corvane::GenApi;
using GenApiTest::Catch;
using GenApiTest::Describe;

namespace {

// Exercises the public helpers around a node map: typed pointers, access-mode functions, node
// classes, containers, enumeration texts and the GenICam utilities. The fixture loads these three
// nodes into a map that the pointers and node classes look into, so what they return is tied to
// that map's nodes. The later tests need no map. A recurring theme is when an error shows: a
// pointer or reference of the wrong type can be created without complaint and raises its exception
// on use.
const char* const kNodes = R"(
  <Integer Name="Width"><Value>640</Value></Integer>
  <Float Name="Gain"><Value>1.5</Value><pCastAlias>Width</pCastAlias></Float>
  <Enumeration Name="Mode"><EnumEntry Name="A"><Value>0</Value></EnumEntry><Value>0</Value></Enumeration>
)";

class Pointers : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so a value written in one test, such as Width
    // = 800, is not seen by the others.
    void SetUp() override { map.LoadXMLFromString(Describe(kNodes).c_str()); }
    NodeMap map;
};

TEST_F(Pointers, TypedViewsAndEmptyPointers) {
    CIntegerPtr width(map.GetNode("Width"));
    ASSERT_TRUE(width.IsValid());
    EXPECT_EQ(width->GetValue(), 640);
    EXPECT_EQ((*width).GetValue(), 640);
    // Mode is an enumeration and has no integer interface, so the pointer is left empty. Callers
    // have to ask IsValid or IsReadable first, since the dereference below throws.
    CIntegerPtr wrongType(map.GetNode("Mode"));
    EXPECT_FALSE(wrongType.IsValid());
    EXPECT_FALSE(wrongType);
    EXPECT_FALSE(IsReadable(wrongType));
    const Exception e = Catch([&] { wrongType->GetValue(); });
    EXPECT_EQ(e.GetError(), GENICAM_ERR_LOGICAL);
    EXPECT_STREQ(e.GetErrorMessage(), "LogicalErrorException NULL pointer dereferenced");
    EXPECT_NE(std::string(e.GetFullErrorMessage()).find(
                  "Corvane::GenApi::CPointer<struct Corvane::GenApi::IInteger,struct Corvane::GenApi::IBase>::operator ->"),
              std::string::npos);
    // The full message also carries the function and the line as text. Both are pinned here, so a
    // change to either one breaks this test.
    EXPECT_NE(std::string(e.GetFullErrorMessage()).find("line 160"), std::string::npos);
    EXPECT_TRUE(wrongType == 0);
    EXPECT_FALSE(wrongType != 0);
    EXPECT_TRUE(wrongType == static_cast<IInteger*>(nullptr));
    // Only 0 may stand for the null pointer in a comparison; another number is refused with an
    // exception instead of comparing unequal.
    EXPECT_EQ(Catch([&] { (void)(wrongType == 1); }).GetError(), GENICAM_ERR_LOGICAL);
    EXPECT_TRUE(width == CIntegerPtr(map.GetNode("Width")));
    EXPECT_TRUE(CBasePtr(nullptr) == 0);

    CFloatPtr gain(map.GetNode("Gain"));
    ASSERT_TRUE(gain.IsValid());
    // The pCastAlias of Gain names Width, an integer node, so the integer alias is the very
    // interface of Width and there is no enumeration alias.
    EXPECT_EQ(gain.GetIntAlias(), dynamic_cast<IInteger*>(map.GetNode("Width")));
    EXPECT_EQ(gain.GetEnumAlias(), nullptr);
    EXPECT_STREQ(GetInterfaceName(map.GetNode("Gain")).c_str(), "IFloat");
    EXPECT_STREQ(GetInterfaceName(map.GetNode("Device")).c_str(), "IPort");
    EXPECT_EQ(Catch([] { GetInterfaceName(nullptr); }).GetError(), GENICAM_ERR_LOGICAL);

    CNodeMapDynPtr dyn(map._Ptr);
    EXPECT_TRUE(dyn.IsValid());
    CDeviceInfoPtr info(map._Ptr);
    EXPECT_STREQ(info->GetModelName().c_str(), "TestModel");
    EXPECT_FALSE(map.GetNode("Width")->operator==(0));
}

TEST_F(Pointers, AccessModeTests) {
    EXPECT_FALSE(IsAvailable(static_cast<IBase*>(nullptr)));
    EXPECT_TRUE(IsAvailable(RO));
    EXPECT_FALSE(IsWritable(RO));
    // An undefined mode counts as implemented, and further down it leaves the other operand of
    // Combine unchanged.
    EXPECT_TRUE(IsImplemented(_UndefinedAccesMode));
    // Combine keeps what both modes allow. Read-only and write-only have nothing in common, which
    // leaves NA, while RW with RO leaves RO and NI wins over everything it is combined with here.
    EXPECT_EQ(Combine(RO, WO), NA);
    EXPECT_EQ(Combine(RW, RO), RO);
    EXPECT_EQ(Combine(NI, RW), NI);
    EXPECT_EQ(Combine(RW, _UndefinedAccesMode), RW);
    // The first argument is the level of the item, the second the level of the user: a Guru item
    // stays hidden from an Expert, a Beginner item does not.
    EXPECT_FALSE(IsVisible(Guru, Expert));
    EXPECT_TRUE(IsVisible(Beginner, Expert));
    EXPECT_TRUE(IsCacheable(WriteAround));
    EXPECT_FALSE(IsCacheable(NoCache));
    EXPECT_TRUE(IsWritable(map.GetNode("Width")));
    EXPECT_TRUE(IsReadable(CIntegerPtr(map.GetNode("Width"))));
}

TEST_F(Pointers, NodeClassesForwardToTheirNode) {
    IntegerNode width(map.GetNode("Width"));
    width.SetValue(800);
    EXPECT_EQ(CIntegerPtr(map.GetNode("Width"))->GetValue(), 800);
    EXPECT_STREQ(width.GetName().c_str(), "Width");
    EXPECT_EQ(width.GetNodeHandle(), static_cast<void*>(map.GetNode("Width")));
    EnumNode mode;
    // Two different failures: a node class without any reference gives a logical error, one whose
    // node has the wrong type gives a dynamic cast error.
    EXPECT_EQ(Catch([&] { mode.GetIntValue(); }).GetError(), GENICAM_ERR_LOGICAL);
    mode.SetReference(map.GetNode("Mode"));
    EXPECT_STREQ(mode.ToString().c_str(), "A");
    IntegerNode wrong(map.GetNode("Mode"));
    EXPECT_EQ(Catch([&] { wrong.GetValue(); }).GetError(), GENICAM_ERR_DYNAMIC_CAST);

    // A reference moved to another node (here of another map) reads that node, not the one
    // whose interface it found before; moved to a node of another type it refuses.
    NodeMap other;
    other.LoadXMLFromString(Describe(R"(<Integer Name="Width"><Value>7</Value></Integer>
                                        <Float Name="Gain"><Value>2.5</Value></Float>)").c_str());
    width.SetReference(other.GetNode("Width"));
    EXPECT_EQ(width.GetValue(), 7);
    FloatNode gain(map.GetNode("Gain"));
    EXPECT_DOUBLE_EQ(gain.GetValue(), 1.5);
    gain.SetReference(other.GetNode("Gain"));
    EXPECT_DOUBLE_EQ(gain.GetValue(), 2.5);
    gain.SetReference(other.GetNode("Width"));
    EXPECT_EQ(Catch([&] { gain.GetValue(); }).GetError(), GENICAM_ERR_DYNAMIC_CAST);
    // The second map is declared after width and therefore destroyed before it, so width is moved
    // back to a node of the fixture's map.
    width.SetReference(map.GetNode("Width"));
    // Width is a plain Integer and no register, yet its value can be read through this class, both
    // directly and through the IInteger base.
    IntRegNode asReg(map.GetNode("Width"));
    EXPECT_EQ(asReg.GetValue(), 800);
    IInteger& viaInterface = asReg;
    EXPECT_EQ(viaInterface.GetValue(), 800);

    enum ModeEnums { Mode_A, NUM_MODE };
    CEnumerationTRef<ModeEnums> typed;
    typed.SetReference(map.GetNode("Mode"));
    typed.SetNumEnums(NUM_MODE);
    // The constant is tied to the entry by the entry's name, so the C++ enumeration is matched by
    // text and not by the number in the description.
    typed.SetEnumReference(Mode_A, "A");
    EXPECT_EQ(typed.GetValue(), Mode_A);
    typed.SetValue(Mode_A);
    EXPECT_NE(typed.GetEntry(Mode_A), nullptr);
}

TEST(Containers, ListsAndAutovectors) {
    node_vector* nodes = new node_vector(2);
    EXPECT_EQ(nodes->size(), 2u);
    nodes->push_back(nullptr);
    // Two elements, plus one appended, minus one erased leaves two. The size_t makes the argument
    // an index, where a bare 0 could also be taken as a null pointer.
    nodes->erase(size_t(0));
    EXPECT_EQ(nodes->size(), 2u);
    delete nodes;
    int64_autovector_t values;
    EXPECT_EQ(values.size(), 0u);
    // The index is checked: reading element 0 of an empty vector throws instead of touching memory
    // that does not exist.
    EXPECT_EQ(Catch([&] { (void)values[0]; }).GetError(), GENICAM_ERR_OUT_OF_RANGE);
    values.push_back(7);
    EXPECT_EQ(values[0], 7);
    double_autovector_t doubles(3);
    EXPECT_EQ(doubles.size(), 3u);
    // Elements made by the sizing constructor start at zero.
    EXPECT_DOUBLE_EQ(doubles[2], 0.0);
}

TEST(EnumerationTexts, RoundTrip) {
    EXPECT_STREQ(EAccessModeClass::ToString(RW).c_str(), "RW");
    EXPECT_STREQ(EVisibilityClass::ToString(Guru).c_str(), "Guru");
    // The texts differ from the enumerator names: the underscore of _None and the fn of fnFixed do
    // not appear.
    EXPECT_STREQ(EStandardNameSpaceClass::ToString(_None).c_str(), "None");
    EXPECT_STREQ(EDisplayNotationClass::ToString(fnFixed).c_str(), "Fixed");
    EAccessMode mode = NI;
    EXPECT_TRUE(EAccessModeClass::FromString("WO", &mode));
    EXPECT_EQ(mode, WO);
    EXPECT_FALSE(EAccessModeClass::FromString("XX", &mode));
    // A text that is not recognised leaves the output as it was, so WO from the successful call is
    // still there.
    EXPECT_EQ(mode, WO);
    GenICam::gcstring text;
    ECachingMode caching = WriteAround;
    ECachingModeClass::ToString(text, &caching);
    EXPECT_STREQ(text.c_str(), "WriteAround");
}

TEST(GenICamUtilities, StringsAndEnvironment) {
    using namespace Corvane::GenICam;
    gcstring_vector tokens;
    // Each character of the last argument separates, and the empty piece between the two spaces is
    // dropped, which gives three tokens and not four.
    EXPECT_EQ(Tokenize("a  b,c", tokens, " ,"), 3u);
    EXPECT_STREQ(tokens[2].c_str(), "c");
    EXPECT_STREQ(UrlEncode("a b/c").c_str(), "a%20b%2Fc");
    EXPECT_STREQ(UrlDecode("a%20b%2Fc").c_str(), "a b/c");
    // The space in the value makes the encoding visible: with true, ReplaceEnvironmentVariables
    // inserts x%20y, while the slash already in the buffer stays as it is.
    setenv("TERVOLO_GENAPI_TEST", "x y", 1);
    EXPECT_TRUE(DoesEnvironmentVariableExist("TERVOLO_GENAPI_TEST"));
    EXPECT_STREQ(GetValueOfEnvironmentVariable("TERVOLO_GENAPI_TEST").c_str(), "x y");
    gcstring buffer("$(TERVOLO_GENAPI_TEST)/z");
    ReplaceEnvironmentVariables(buffer, true);
    EXPECT_STREQ(buffer.c_str(), "x%20y/z");
    // The checks that follow need the variable to be absent. The form with an output argument then
    // returns false and keeps the old content, the form without one throws.
    unsetenv("TERVOLO_GENAPI_TEST");
    gcstring content("kept");
    EXPECT_FALSE(GetValueOfEnvironmentVariable("TERVOLO_GENAPI_TEST", content));
    EXPECT_STREQ(content.c_str(), "kept");
    EXPECT_EQ(Catch([] { GetValueOfEnvironmentVariable("TERVOLO_GENAPI_TEST"); }).GetError(), GENICAM_ERR_INVALID_ARGUMENT);
    SetGenICamCacheFolder("/tmp/genicam");
    EXPECT_STREQ(GetGenICamCacheFolder().c_str(), "/tmp/genicam");
    gcstring_vector files;
    GetFiles((std::string(TERVOLO_TEST_DATA_DIR) + "/genapi/*.xml").c_str(), files);
    // Names come back without their directory. The pattern must match exactly one file, so another
    // XML file placed in that folder makes this fail.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_STREQ(files[0].c_str(), "aravis-genicam-test.xml");
    // Without an address: the module holding the SDK's code, here this test program, which links
    // it statically (the shared library's name is checked through the binding).
    EXPECT_EQ(std::filesystem::canonical(GetModulePathFromFunction(nullptr).c_str()),
              std::filesystem::canonical("/proc/self/exe"));
    EXPECT_EQ(Catch([] { ThrowBadAlloc(); }).GetError(), GENICAM_ERR_BAD_ALLOCATION);
}

}  // namespace
