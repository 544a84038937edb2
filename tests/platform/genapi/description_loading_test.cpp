// Loading descriptions: malformed and inconsistent input fails with the source, line and reason
// and leaves the map as it was; files, strings, ZIP archives and injected descriptions load.
#include <cstdio>
#include <fstream>
#include <memory>

#include "GenApiTestSupport.h"
#include "genapi/NodeMapFactory.h"
#include "genapi/XmlDescription.h"

using namespace Corvane;
using namespace Corvane::GenApi;
using namespace Corvane::GenApi::impl;
using GenApiTest::Catch;
using GenApiTest::Describe;
using GenApiTest::Message;

namespace {

// Loads descriptions from strings, files and ZIP archives and checks both the resulting nodes and
// the error texts. Rejected strings go through one helper, which loads them into an empty map and
// returns the message; the tests then look for the line number and reason as parts of that text.
// Tests of successful loads count nodes, where a description built by Describe adds one for its
// Device port. The file tests write their input to the temporary directory, load it from there and
// remove it.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Besides returning the message, it checks what all these failures share: the error code and a map
// that still has no nodes. The checks are nonfatal because gtest's fatal assertions cannot be used
// in a function that returns a value.
std::string LoadError(const std::string& xml) {
    NodeMap map;
    const Exception e = Catch([&] { map.LoadXMLFromString(xml.c_str()); });
    EXPECT_EQ(e.GetError(), GENICAM_ERR_INVALID_ARGUMENT) << e.GetErrorMessage();
    EXPECT_EQ(map.GetNumNodes(), 0u);
    return e.GetErrorMessage();
}

TEST(DescriptionLoading, MalformedXmlNamesTheLine) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<RegisterDescription xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"
        "  <Integer Name=\"A\">\n"
        "    <Value>1</Value>\n"
        "  </Integr>\n"
        "</RegisterDescription>\n";
    const std::string message = LoadError(xml);
    EXPECT_TRUE(Contains(message, "XML string, line 5")) << message;
    EXPECT_TRUE(Contains(message, "malformed XML")) << message;
    EXPECT_TRUE(Contains(LoadError("not xml at all"), "line 1"));
    EXPECT_TRUE(Contains(LoadError(""), "malformed XML"));
}

TEST(DescriptionLoading, InconsistentDescriptionsNameTheLineAndReason) {
    std::string m = LoadError(Describe("  <Foo Name=\"X\"/>"));
    EXPECT_TRUE(Contains(m, "line 5")) << m;
    EXPECT_TRUE(Contains(m, "unknown node type <Foo>")) << m;

    m = LoadError(Describe("  <Integer Name=\"A\">\n    <pValue>Nope</pValue>\n  </Integer>"));
    EXPECT_TRUE(Contains(m, "line 6")) << m;
    EXPECT_TRUE(Contains(m, "'Nope', which does not exist")) << m;

    m = LoadError(Describe("  <Integer Name=\"A\"><Value>1</Value></Integer>\n  <Integer Name=\"A\"><Value>2</Value></Integer>"));
    EXPECT_TRUE(Contains(m, "line 6")) << m;
    EXPECT_TRUE(Contains(m, "defined twice")) << m;

    m = LoadError(Describe("  <Integer Name=\"A\">\n    <Value>x1</Value>\n  </Integer>"));
    EXPECT_TRUE(Contains(m, "line 6")) << m;
    EXPECT_TRUE(Contains(m, "not an integer")) << m;

    m = LoadError(Describe("  <Integer Name=\"A\">\n    <Value>1</Value>\n    <Colour>red</Colour>\n  </Integer>"));
    EXPECT_TRUE(Contains(m, "line 7")) << m;
    EXPECT_TRUE(Contains(m, "<Colour> is not a property")) << m;

    m = LoadError(Describe("  <IntSwissKnife Name=\"S\">\n    <Formula>1 + Missing</Formula>\n  </IntSwissKnife>"));
    EXPECT_TRUE(Contains(m, "line 6")) << m;
    EXPECT_TRUE(Contains(m, "unknown name 'Missing'")) << m;

    m = LoadError(Describe("  <Integer Name=\"A\"><Min>1</Min></Integer>"));
    EXPECT_TRUE(Contains(m, "needs a <Value>")) << m;

    // The port reference points forward to a node defined on the next line. It can be judged only
    // once all nodes are known, and then fails for the node's type, not for a missing name.
    m = LoadError(Describe("  <IntReg Name=\"R\"><Address>0</Address><Length>4</Length><pPort>A</pPort></IntReg>\n"
                           "  <Integer Name=\"A\"><Value>1</Value></Integer>"));
    EXPECT_TRUE(Contains(m, "'A' is not a Port")) << m;

    // A known node type without support gets a message of its own, different from the one for an
    // unknown type such as Foo.
    m = LoadError(Describe("  <ConfRom Name=\"C\"/>"));
    EXPECT_TRUE(Contains(m, "not supported")) << m;

    m = LoadError(Describe("  <Integer Name=\"A\"><Value>1</Value><Visibility>Everyone</Visibility></Integer>"));
    EXPECT_TRUE(Contains(m, "invalid visibility 'Everyone'")) << m;
}

TEST(DescriptionLoading, ReferenceCyclesAreDetected) {
    std::string m = LoadError(Describe("  <Integer Name=\"A\"><pValue>B</pValue></Integer>\n"
                                       "  <Integer Name=\"B\"><pValue>C</pValue></Integer>\n"
                                       "  <Integer Name=\"C\"><pValue>A</pValue></Integer>"));
    // The whole path is printed, starting and ending with the same node, and the line is that of
    // the first node in it.
    EXPECT_TRUE(Contains(m, "reference cycle: A -> B -> C -> A")) << m;
    EXPECT_TRUE(Contains(m, "line 5")) << m;

    // The loop runs through pIsAvailable and a formula variable, so cycles are searched over these
    // links too, not over pValue alone.
    m = LoadError(Describe("  <Integer Name=\"A\"><Value>1</Value><pIsAvailable>S</pIsAvailable></Integer>\n"
                           "  <IntSwissKnife Name=\"S\"><pVariable Name=\"X\">A</pVariable><Formula>X</Formula></IntSwissKnife>"));
    EXPECT_TRUE(Contains(m, "reference cycle")) << m;

    m = LoadError(Describe("  <Integer Name=\"A\"><pValue>A</pValue></Integer>"));
    EXPECT_TRUE(Contains(m, "reference cycle: A -> A")) << m;

    // Invalidators and selectors may point back: they are no reading dependency.
    NodeMap map;
    map.LoadXMLFromString(Describe("  <Integer Name=\"A\"><Value>1</Value><pInvalidator>B</pInvalidator></Integer>\n"
                                   "  <Integer Name=\"B\"><pValue>A</pValue><pSelected>A</pSelected></Integer>")
                              .c_str());
    // The two nodes and the Device port.
    EXPECT_EQ(map.GetNumNodes(), 3u);
}

TEST(DescriptionLoading, UnsupportedSchemasAndRoots) {
    std::string m = LoadError(
        "<RegisterDescription xmlns=\"http://www.genicam.org/GenApi/Version_2_0\"><Port Name=\"Device\"/>"
        "</RegisterDescription>");
    EXPECT_TRUE(Contains(m, "unsupported name space")) << m;
    // The name space is a supported one here, so the version attributes are checked separately
    // from it.
    m = LoadError(
        "<RegisterDescription SchemaMajorVersion=\"1\" SchemaMinorVersion=\"3\" "
        "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\"></RegisterDescription>");
    EXPECT_TRUE(Contains(m, "unsupported GenApi schema version 1.3")) << m;
    m = LoadError("<Description/>");
    EXPECT_TRUE(Contains(m, "not <RegisterDescription>")) << m;
}

TEST(DescriptionLoading, BothSchemaVersionsLoad) {
    for (const char* schema : {"1_0", "1_1"}) {
        NodeMap map;
        map.LoadXMLFromString(Describe("  <Integer Name=\"A\"><Value>1</Value></Integer>", schema).c_str());
        GenICam::Version_t version;
        map.GetSchemaVersion(version);
        // The third character of the schema string is its minor version: for 1_1 this is '1' - '0'
        // = 1.
        EXPECT_EQ(version.Minor, schema[2] - '0');
        EXPECT_EQ(CIntegerPtr(map.GetNode("A"))->GetValue(), 1);
    }
    // No description is loaded: the supported versions can be asked of an empty map.
    NodeMap map;
    GenICam::gcstring_vector versions;
    map.GetSupportedSchemaVersions(versions);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_STREQ(versions[1].c_str(), "1.1");
}

TEST(DescriptionLoading, AFailedLoadLeavesTheMapUsable) {
    NodeMap map("Cam");
    EXPECT_STREQ(map.GetDeviceName().c_str(), "Cam");
    // The reference to B leads nowhere. Node A was well formed, yet it must not remain in the map
    // either: loading takes in everything or nothing.
    EXPECT_THROW(map.LoadXMLFromString(Describe("  <Integer Name=\"A\"><pValue>B</pValue></Integer>").c_str()), Exception);
    EXPECT_EQ(map.GetNumNodes(), 0u);
    EXPECT_EQ(map.GetNode("A"), nullptr);
    map.LoadXMLFromString(Describe("  <Integer Name=\"A\"><Value>5</Value></Integer>").c_str());
    EXPECT_EQ(map.GetNumNodes(), 2u);
    // A map holding a description refuses a second one, with a logical error instead of the code
    // for bad input. Only Destroy makes it ready to load again.
    EXPECT_EQ(Catch([&] { map.LoadXMLFromString(Describe("").c_str()); }).GetError(), GENICAM_ERR_LOGICAL);
    map.Destroy();
    EXPECT_EQ(map.GetNumNodes(), 0u);
    map.LoadXMLFromString(Describe("").c_str());
    EXPECT_EQ(map.GetNumNodes(), 1u);
}

TEST(DescriptionLoading, FilesAndMissingFiles) {
    NodeMap map;
    const Exception e = Catch([&] { map.LoadXMLFromFile("/nonexistent/camera.xml"); });
    // A file that cannot be opened has an error code of its own, so it can be told from a file
    // with bad content.
    EXPECT_EQ(e.GetError(), GENICAM_ERR_ACCESS);
    EXPECT_TRUE(Contains(e.GetErrorMessage(), "/nonexistent/camera.xml"));
    const std::string path = testing::TempDir() + "genapi_bad.xml";
    {
        // The inner block closes the stream, so the whole text is on disk before the file is
        // loaded.
        std::ofstream out(path);
        out << "<RegisterDescription>\n<Integer Name=\"A\">\n</RegisterDescription>\n";
    }
    const std::string m = Message([&] { map.LoadXMLFromFile(path.c_str()); });
    EXPECT_TRUE(Contains(m, path + ", line 3")) << m;
    std::remove(path.c_str());
}

TEST(DescriptionLoading, ZipArchivesBuiltInMemory) {
    const std::string xml = Describe("  <Integer Name=\"Width\"><Value>640</Value></Integer>");
    const std::vector<uint8_t> zip = CompressToZip(xml, "Camera.xml");
    // Fatal on failure, because the bytes are indexed right after it.
    ASSERT_GT(zip.size(), 22u);
    EXPECT_EQ(zip[0], 'P');
    EXPECT_EQ(zip[1], 'K');
    NodeMap map;
    map.LoadXMLFromZIPData(zip.data(), zip.size());
    EXPECT_EQ(CIntegerPtr(map.GetNode("Width"))->GetValue(), 640);

    const std::string path = testing::TempDir() + "genapi_test.zip";
    {
        // Binary mode keeps the archive bytes from being changed by newline translation on
        // platforms that do it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    }
    NodeMap fromFile;
    fromFile.LoadXMLFromZIPFile(path.c_str());
    EXPECT_EQ(fromFile.GetNumNodes(), 2u);
    std::remove(path.c_str());

    auto factory = CreateNodeMapFromZip(zip.data(), zip.size(), "Zipped");
    EXPECT_STREQ(factory->GetDeviceName().c_str(), "Zipped");

    // One map serves for all the bad inputs. That works because a failed load leaves it empty, so
    // each message is about its own input and not about a map already in use.
    NodeMap bad;
    // Starts like a ZIP entry but breaks off after seven bytes, so checking the first letters
    // alone would not reject it.
    const uint8_t junk[] = {'P', 'K', 3, 4, 0, 0, 0};
    EXPECT_TRUE(Contains(Message([&] { bad.LoadXMLFromZIPData(junk, sizeof junk); }), "not a valid ZIP archive"));
    EXPECT_TRUE(Contains(Message([&] { bad.LoadXMLFromZIPData(nullptr, 0); }), "no ZIP data"));
    // The archive itself is valid here, and the failure is about its content: first no file ending
    // in .xml, then an .xml file that does not parse.
    const std::vector<uint8_t> noXml = CompressToZip("hello", "readme.txt");
    EXPECT_TRUE(Contains(Message([&] { bad.LoadXMLFromZIPData(noXml.data(), noXml.size()); }), "holds no .xml file"));
    const std::vector<uint8_t> badXml = CompressToZip("<RegisterDescription>", "a.xml");
    EXPECT_TRUE(Contains(Message([&] { bad.LoadXMLFromZIPData(badXml.data(), badXml.size()); }), "malformed XML"));
}

TEST(DescriptionLoading, InjectedDescriptionsMerge) {
    const std::string target = Describe(
        "  <Category Name=\"Root\"><pFeature>A</pFeature></Category>\n"
        "  <Integer Name=\"A\"><Value>1</Value><Max>10</Max></Integer>");
    const std::string inject = Describe(
        "  <Category Name=\"Root\"><pFeature>B</pFeature></Category>\n"
        "  <Integer Name=\"A\"><Value>2</Value></Integer>\n"
        "  <Integer Name=\"B\"><Value>3</Value></Integer>");
    NodeMap map;
    // Nodes of the same name are merged property by property: A takes the injected value 2 and
    // keeps its maximum of 10, and the feature lists of Root are joined. The duplicate-name error
    // of an ordinary load does not apply between the two descriptions.
    map.LoadXMLFromStringInject(target.c_str(), inject.c_str());
    EXPECT_EQ(CIntegerPtr(map.GetNode("A"))->GetValue(), 2);
    EXPECT_EQ(CIntegerPtr(map.GetNode("A"))->GetMax(), 10);
    EXPECT_EQ(CIntegerPtr(map.GetNode("B"))->GetValue(), 3);
    FeatureList_t features;
    CCategoryPtr(map.GetNode("Root"))->GetFeatures(features);
    EXPECT_EQ(features.size(), 2u);

    const std::string dir = testing::TempDir();
    {
        // Each temporary stream is closed at the end of its statement, so both files are complete
        // before they are read.
        std::ofstream(dir + "target.xml") << target;
        std::ofstream(dir + "inject.xml") << inject;
    }
    NodeMap fromFiles;
    fromFiles.LoadXMLFromFileInject((dir + "target.xml").c_str(), (dir + "inject.xml").c_str());
    // Root, A, B and one Device, although both descriptions define that port.
    EXPECT_EQ(fromFiles.GetNumNodes(), 4u);
    CNodeMapDynPtr dyn(fromFiles._Ptr);
    ASSERT_TRUE(dyn.IsValid());
    // Merges from file to file and leaves the nodes of the map alone, so the result is loaded into
    // a new map to check it.
    dyn->MergeXMLFiles((dir + "target.xml").c_str(), (dir + "inject.xml").c_str(), (dir + "merged.xml").c_str());
    NodeMap merged;
    merged.LoadXMLFromFile((dir + "merged.xml").c_str());
    EXPECT_EQ(CIntegerPtr(merged.GetNode("B"))->GetValue(), 3);

    GenICam::gcstring subtree;
    dyn->ExtractIndependentSubtree(target.c_str(), "", "Root", subtree);
    NodeMap extracted;
    extracted.LoadXMLFromString(subtree);
    // Root and the feature A it lists. The Device port is left out, as nothing in this subtree
    // refers to it.
    EXPECT_EQ(extracted.GetNumNodes(), 2u);

    dyn->PreprocessXMLFromFile((dir + "target.xml").c_str(), "", (dir + "checked.xml").c_str());
    // Naming a style sheet is refused with an error rather than being silently ignored.
    EXPECT_EQ(Catch([&] { dyn->PreprocessXMLFromFile((dir + "target.xml").c_str(), "style.xsl", (dir + "x.xml").c_str()); })
                  .GetError(),
              GENICAM_ERR_INVALID_ARGUMENT);
    for (const char* f : {"target.xml", "inject.xml", "merged.xml", "checked.xml"}) std::remove((dir + f).c_str());
}

}  // namespace
