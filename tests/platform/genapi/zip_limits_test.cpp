// ZIP archives whose size claims or contents are hostile: refused without allocating or
// inflating more than the limit.
#include <cstring>
#include <string>
#include <vector>

#include "GenApiTestSupport.h"
#include "genapi/XmlDescription.h"

using namespace Corvane;
using namespace Corvane::GenApi::impl;
using GenApiTest::Catch;

namespace {

// Rewrites the member's uncompressed size in its local header and in the central directory.
void ClaimSize(std::vector<uint8_t>& zip, uint32_t size) {
    const uint8_t local[4] = {'P', 'K', 3, 4}, central[4] = {'P', 'K', 1, 2};
    for (size_t i = 0; i + 46 <= zip.size(); ++i) {
        size_t field = 0;
        if (std::memcmp(&zip[i], local, 4) == 0) field = i + 22;
        else if (std::memcmp(&zip[i], central, 4) == 0) field = i + 24;
        else continue;
        for (int b = 0; b < 4; ++b) zip[field + b] = static_cast<uint8_t>(size >> (8 * b));
    }
}

constexpr size_t kLimit = 1 << 20;

std::string Refusal(const std::vector<uint8_t>& zip) {
    const Exception e = Catch([&] { ExtractXmlFromZipData(zip.data(), zip.size(), "test.zip", kLimit); });
    EXPECT_EQ(e.GetError(), GENICAM_ERR_INVALID_ARGUMENT);
    return e.GetErrorMessage();
}

TEST(ZipLimits, AMemberClaimingMoreThanTheLimitIsRefusedBeforeInflating) {
    std::vector<uint8_t> zip = CompressToZip("<RegisterDescription/>", "d.xml");
    ClaimSize(zip, 0x7fffffff);
    EXPECT_NE(Refusal(zip).find("holds 2147483647 bytes, more than the limit of 1048576"), std::string::npos);
}

TEST(ZipLimits, AMemberInflatingBeyondTheLimitIsStoppedWhileInflating) {
    // Two megabytes of blanks shrink to a few kilobytes; the directory claims a hundred bytes.
    std::vector<uint8_t> zip = CompressToZip(std::string(2 * kLimit, ' '), "d.xml");
    ASSERT_LT(zip.size(), 20000u);
    ClaimSize(zip, 100);
    EXPECT_NE(Refusal(zip).find("inflates to more than the limit of 1048576 bytes"), std::string::npos);
}

TEST(ZipLimits, AMemberWithinTheLimitIsRead) {
    const std::string text(kLimit, 'x');
    const std::vector<uint8_t> zip = CompressToZip(text, "d.xml");
    EXPECT_EQ(ExtractXmlFromZipData(zip.data(), zip.size(), "test.zip", kLimit), text);
}

}  // namespace
