// The virtual-camera configuration file: what it accepts and what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "Corvane/Exception.h"
#include "devices/DeviceRegistry.h"

using namespace Corvane;
using Corvane::detail::ParseCameraConfiguration;

namespace {

// Wraps raw JSON members in a document with a single camera, so a case spells out only the fields
// it is about. The text is inserted as it is, quotes and escapes included.
std::string OneCamera(const std::string& fields) { return "{\"cameras\": [{" + fields + "}]}"; }

TEST(CameraConfiguration, ReadsEveryField) {
    const auto cameras = ParseCameraConfiguration(
        OneCamera(R"("serial": "30000001", "model": "M", "interface": "USB3", "width": 640, "height": 480,
                     "color": true, "lineTimeNs": 100, "deviceKey": 4294967295, "groupKey": 2, "groupMask": 3)"),
        "cameras.json");
    ASSERT_EQ(cameras.size(), 1u);
    // Each parsed entry pairs the camera's identity with the name of its interface.
    const auto& [id, kind] = cameras[0];
    EXPECT_EQ(id.serialNumber, "30000001");
    EXPECT_EQ(kind, "USB3");
    EXPECT_EQ(id.sensorWidth, 640u);
    EXPECT_EQ(id.sensorHeight, 480u);
    EXPECT_TRUE(id.color);
    EXPECT_EQ(id.lineTimeNs, 100u);
    // The largest value 32 bits can hold is still accepted; HugeGroupKey below is one more and is
    // refused.
    EXPECT_EQ(id.deviceKey, 4294967295u);
    EXPECT_EQ(id.groupMask, 3u);
}

struct Refused {
    // Also becomes the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* what;
    std::string text;
    const char* expected;  // part of the error message
};

class RefusedConfigurations : public ::testing::TestWithParam<Refused> {};

// Each refusal must carry the same error code, name the file passed as the second argument, and
// contain the fragment that tells which rule was broken.
TEST_P(RefusedConfigurations, WithTheConfigurationError) {
    try {
        ParseCameraConfiguration(GetParam().text, "cameras.json");
        FAIL() << "accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetError(), CORVANE_ERR_INVALID_PARAMETER);
        const std::string message = e.GetErrorMessage();
        EXPECT_NE(message.find("cameras.json is not valid"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedConfigurations,
    ::testing::Values(
        Refused{"NulInSerial", OneCamera(R"("serial": "3000\u00001")"), "control character"},
        Refused{"TwoSerialsDifferingAfterNul",
                R"({"cameras": [{"serial": "1\u0000a"}, {"serial": "1\u0000b"}]})", "control character"},
        Refused{"EmptySerial", OneCamera(R"("serial": "")"), "must not be empty"},
        Refused{"NumericSerial", OneCamera(R"("serial": 30000001)"), "must be a string"},
        Refused{"FractionalWidth", OneCamera(R"("serial": "1", "width": 640.9)"), "width must be a whole number"},
        Refused{"NegativeDeviceKey", OneCamera(R"("serial": "1", "deviceKey": -1)"), "deviceKey must be a whole number"},
        Refused{"HugeGroupKey", OneCamera(R"("serial": "1", "groupKey": 4294967296)"), "groupKey must be a whole number"},
        Refused{"TextHeight", OneCamera(R"("serial": "1", "height": "480")"), "height must be a whole number"},
        Refused{"NegativeLineTime", OneCamera(R"("serial": "1", "lineTimeNs": -5)"), "lineTimeNs must be a whole number"},
        Refused{"CamerasNotAList", R"({"cameras": 5})", "must be an object whose"},
        Refused{"CameraNotAnObject", R"({"cameras": [5]})", "each camera must be an object"},
        Refused{"Malformed", R"({"cameras": [)", "parse error"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.what); });

}  // namespace
