// The video writer's file naming and JPEG quality tables.
#include <gtest/gtest.h>

#include "../../../platform/video/JpegQuality.h"
#include "../../../platform/video/SplitFileNames.h"

namespace Corvane::Video::detail {
namespace {

// One row of the table: the index is put into name, and the result must equal expected exactly.
struct NameCase {
    const char* name;
    unsigned index;
    const char* expected;
};

class NumberedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(NumberedNames, NumberGoesBeforeTheExtension) {
    EXPECT_EQ(NumberedName(GetParam().name, GetParam().index), GetParam().expected);
}

// Only a dot inside the last path component, and not at its start, begins an extension: the dot in
// folder.d/file belongs to the folder, and .hidden is all name. With several dots the last one
// counts. Four digits is a minimum width, so 12 becomes 0012 while 12345 is kept whole.
INSTANTIATE_TEST_SUITE_P(Table, NumberedNames,
                         ::testing::Values(NameCase{"run.avi", 0, "run-0000.avi"},
                                           NameCase{"/data/run.mp4", 12, "/data/run-0012.mp4"},
                                           NameCase{"archive.tar.avi", 1, "archive.tar-0001.avi"},
                                           NameCase{"noextension", 3, "noextension-0003"},
                                           NameCase{"folder.d/file", 2, "folder.d/file-0002"},
                                           NameCase{".hidden", 0, ".hidden-0000"},
                                           NameCase{"d/.hidden", 0, "d/.hidden-0000"},
                                           NameCase{"run.avi", 12345, "run-12345.avi"}));

// The flag decides only whether index 0 gets a number; index 1 is numbered even when it is false.
TEST(SplitFileNames, FirstFileKeepsItsNameUnlessNumberedFromTheStart) {
    EXPECT_EQ(SplitFileName("run.avi", 0, false), "run.avi");
    EXPECT_EQ(SplitFileName("run.avi", 1, false), "run-0001.avi");
    EXPECT_EQ(SplitFileName("run.avi", 0, true), "run-0000.avi");
}

// Annex K's first rows, which quality 50 leaves as they are.
TEST(JpegQuality, FiftyIsTheStandardsTables) {
    // Quality 50 gives scale 200 - 2 * 50 = 100, so an entry of 16 becomes (16 * 100 + 50) / 100 =
    // 16.
    const JpegQuantTables tables = QuantTablesForQuality(50);
    EXPECT_EQ(tables.luma[0], 16);
    EXPECT_EQ(tables.luma[1], 11);
    EXPECT_EQ(tables.luma[63], 99);
    EXPECT_EQ(tables.chroma[0], 17);
    EXPECT_EQ(tables.chroma[63], 99);
}

TEST(JpegQuality, ScalesAndClampsLikeStillImageEncoders) {
    // scale = 200 - 2q for q >= 50, 5000 / q below; entries rounded and kept within 1..255.
    EXPECT_EQ(QuantTablesForQuality(75).luma[0], 8);    // (16 * 50 + 50) / 100
    EXPECT_EQ(QuantTablesForQuality(25).luma[0], 32);   // (16 * 200 + 50) / 100
    // (99 * 0 + 50) / 100 is 0, and the floor of 1 matters because a decoder multiplies by these
    // entries, so 0 would wipe out the coefficient.
    EXPECT_EQ(QuantTablesForQuality(100).luma[63], 1);  // scale 0, at least 1
    // (99 * 5000 + 50) / 100 is 4950, far beyond what an 8-bit table entry can hold.
    EXPECT_EQ(QuantTablesForQuality(1).luma[63], 255);  // scale 5000, at most 255
    // Quality 0 counts as 1, which also keeps 5000 / q from dividing by zero.
    EXPECT_EQ(QuantTablesForQuality(0).luma, QuantTablesForQuality(1).luma);
    EXPECT_EQ(QuantTablesForQuality(500).luma, QuantTablesForQuality(100).luma);
}

}  // namespace
}  // namespace Corvane::Video::detail
