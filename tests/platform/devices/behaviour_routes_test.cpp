// Each behaviour group acts on the features it registers: a table of host writes through the
// camera's node map and the register they must leave behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Corvane/Corvane.h"
#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "ErrorCode.h"
#include "devices/VirtualCamera.h"
#include "genapi/NodeMapFactory.h"
#include "system/CameraDevice.h"

using namespace Corvane;
using Corvane::test::CodeOf;
using GenApi::impl::GetCommand;
using GenApi::impl::GetValue;

namespace {

// A monochrome 1440 x 1080 camera of its own, outside the process's registry.
struct OpenCamera {
    OpenCamera() {
        detail::CameraIdentity identity;
        identity.serialNumber = "40000003";
        identity.modelName = "Routes";
        identity.deviceID = identity.serialNumber;
        device = std::make_shared<detail::VirtualCamera>(identity);
        camera = std::make_shared<detail::CameraDevice>(device);
        camera->Init();
    }
    GenApi::INodeMap& Map() { return camera->NodeMap(); }
    std::shared_ptr<detail::VirtualCamera> device;
    std::shared_ptr<detail::CameraDevice> camera;
};

struct Write {
    const char* feature;
    const char* value;  // "!" executes a command
    Error error = CORVANE_ERR_SUCCESS;
};

struct Effect {
    const char* feature;  // "TL:" reads the transport layer's device map; "?Name" a command's register
    const char* expected;
};

struct RouteCase {
    const char* name;
    std::vector<Write> writes;
    std::vector<Effect> effects;
};

Error Apply(GenApi::INodeMap& map, const Write& write) {
    return CodeOf([&] {
        if (std::string(write.value) == "!")
            GetCommand(map, write.feature).Execute();
        else
            GetValue(map, write.feature).FromString(write.value);
    });
}

std::string Read(OpenCamera& open, const std::string& feature) {
    if (feature.starts_with("?")) {
        // A command's register: a command the device finished reads back 0 on the port.
        for (const auto& slot : Virtual::kVirtualCameraRegisters)
            if (feature.substr(1) == slot.feature) {
                uint32_t value = 1;
                open.camera->ReadPort(slot.address, &value, sizeof value);
                return value == 0 ? "done" : "running";
            }
        return "no such register";
    }
    if (feature.starts_with("TL:")) return GetValue(open.camera->TLDeviceNodeMap(), feature.substr(3)).ToString().c_str();
    return GetValue(open.Map(), feature).ToString().c_str();
}

// Numbers compare as numbers (a float prints as it likes), everything else as text.
bool Same(const std::string& actual, const std::string& expected) {
    char* end = nullptr;
    const double a = std::strtod(actual.c_str(), &end);
    if (end != actual.c_str() && *end == '\0') {
        const double e = std::strtod(expected.c_str(), &end);
        if (end != expected.c_str() && *end == '\0') return a == e;
    }
    return actual == expected;
}

class BehaviourRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(BehaviourRoutes, AWriteLeavesItsEffect) {
    OpenCamera open;
    const RouteCase& c = GetParam();
    for (const Write& write : c.writes)
        ASSERT_EQ(Apply(open.Map(), write), write.error) << write.feature << " = " << write.value;
    for (const Effect& effect : c.effects) {
        const std::string actual = Read(open, effect.feature);
        EXPECT_TRUE(Same(actual, effect.expected)) << effect.feature << " is " << actual << ", not " << effect.expected;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, BehaviourRoutes,
    ::testing::Values(
        // Region and format: the payload and the largest region follow.
        RouteCase{"Region", {{"Width", "640"}, {"Height", "480"}}, {{"PayloadSize", "307200"}}},
        RouteCase{"Binning", {{"BinningHorizontal", "2"}}, {{"WidthMax", "720"}, {"HeightMax", "1080"}}},
        // Live settings: the resulting frame rate follows the exposure.
        RouteCase{"Exposure",
                  {{"AcquisitionFrameRateEnable", "0"}, {"ExposureTime", "100000"}},
                  {{"AcquisitionResultingFrameRate", "10"}}},
        // Chunks: the payload grows by the chunk blocks.
        RouteCase{"Chunks", {{"ChunkModeActive", "1"}, {"ChunkModeActive", "0"}}, {{"PayloadSize", "1555200"}}},
        // Triggers and acquisition commands finish at once.
        RouteCase{"Triggers",
                  {{"TriggerSelector", "FrameStart"}, {"TriggerMode", "On"}, {"TriggerSoftware", "!"}},
                  {{"?TriggerSoftware", "done"}, {"TriggerMode", "On"}}},
        RouteCase{"AcquisitionCommands", {{"AcquisitionStart", "!"}, {"AcquisitionStop", "!"}},
                  {{"?AcquisitionStart", "done"}, {"?AcquisitionStop", "done"}}},
        // The clock and device events.
        RouteCase{"Clock", {{"TimestampReset", "!"}, {"TimestampLatch", "!"}},
                  {{"?TimestampReset", "done"}, {"?TimestampLatch", "done"}}},
        RouteCase{"TestEvent", {{"TestEventGenerate", "!"}}, {{"?TestEventGenerate", "done"}, {"EventTest", "20479"}}},
        // User sets: what was saved comes back.
        RouteCase{"UserSets",
                  {{"ExposureTime", "1000"},
                   {"UserSetSelector", "UserSet1"},
                   {"UserSetSave", "!"},
                   {"ExposureTime", "2000"},
                   {"UserSetLoad", "!"}},
                  {{"ExposureTime", "1000"}, {"?UserSetLoad", "done"}}},
        RouteCase{"UserSetNeverSaved", {{"UserSetSelector", "UserSet0"}, {"UserSetLoad", "!", CORVANE_ERR_NOT_AVAILABLE}}, {}},
        // Device control: the user ID is the transport layer's too; register streaming checks.
        RouteCase{"DeviceUserID", {{"DeviceUserID", "Bench"}}, {{"TL:DeviceUserID", "Bench"}}},
        RouteCase{"RegisterStreaming",
                  {{"DeviceRegistersStreamingStart", "!"}, {"Width", "64"}, {"DeviceRegistersStreamingEnd", "!"}},
                  {{"DeviceRegistersValid", "1"}, {"?DeviceRegistersStreamingEnd", "done"}}},
        // Signals: user outputs through the mask, counters reset at once.
        RouteCase{"UserOutputs",
                  {{"UserOutputValueAllMask", "2"}, {"UserOutputValueAll", "3"}, {"UserOutputSelector", "UserOutput1"}},
                  {{"UserOutputValue", "1"}}},
        RouteCase{"CounterReset", {{"CounterSelector", "Counter0"}, {"CounterReset", "!"}},
                  {{"?CounterReset", "done"}, {"CounterValue", "0"}}},
        // The sequencer refuses to start with no saved set, and the write fails.
        RouteCase{"SequencerRefuses", {{"SequencerMode", "On", CORVANE_ERR_ACCESS_DENIED}}, {{"SequencerMode", "Off"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every feature a behaviour registers is a register of the camera: a misspelt name would
// otherwise never be acted on.
TEST(BehaviourRoutes, EveryRoutedFeatureIsARegisterOfTheCamera) {
    OpenCamera open;
    const auto names = open.device->Routes().Names();
    EXPECT_GT(names.size(), 60u);
    std::vector<std::string> unknown;
    for (const std::string& name : names) {
        bool found = false;
        for (const auto& slot : Virtual::kVirtualCameraRegisters) found = found || name == slot.feature;
        if (!found) unknown.push_back(name);
    }
    EXPECT_TRUE(unknown.empty()) << unknown.front();
}

TEST(FeatureRoutes, AFeatureBelongsToOneBehaviour) {
    detail::FeatureRoutes routes;
    int acted = 0;
    routes.Add({"Width", "Height"}, [&](std::string_view) { ++acted; });
    EXPECT_EQ(CodeOf([&] { routes.Add("Height", [](std::string_view) {}); }), CORVANE_ERR_ERROR);
    routes.AddMatching([](std::string_view f) { return f.starts_with("File") || f == "Width"; },
                       [&](std::string_view) { acted += 100; });
    routes.Find("Width")->handler("Width");      // the list wins over the rule
    routes.Find("FileSelector")->handler("FileSelector");
    EXPECT_EQ(acted, 101);
    EXPECT_EQ(routes.Find("Gain"), nullptr);
}

}  // namespace
