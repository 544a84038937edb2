// The provider seam: the SDK's camera (system/CameraDevice) drives any provider's device in the
// same order and hands its frames out as images, and the directory takes a removed camera out
// of use before anyone hears of the removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvane/Corvane.h"
#include "ErrorCode.h"
#include "core/Throw.h"
#include "devices/DeviceRegistry.h"
#include "genapi/NodeMapFactory.h"
#include "providers/CameraEvents.h"
#include "system/CameraDevice.h"
#include "system/CameraDirectory.h"

using namespace Corvane;
using Corvane::test::CodeOf;

namespace {

// Describes a device with one feature: Width is a 4-byte little-endian register at address 0 of
// the port. NoCache makes the node read the register again each time, so a value written past the
// node map is seen.
const char* const kDescription = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Fake" VendorName="Tervolo" StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="11111111-2222-3333-4444-555555555556" xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root" NameSpace="Standard"><pFeature>Width</pFeature></Category>
  <Integer Name="Width" NameSpace="Standard"><pValue>WidthReg</pValue></Integer>
  <IntReg Name="WidthReg"><Address>0x0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>
  <Port Name="Device" NameSpace="Standard"/>
</RegisterDescription>
)";

// A provider's device that records what the SDK asks of it, with one 4 x 2 Mono8 frame.
class RecordingDevice final : public detail::ProviderDevice {
public:
    // The node map works on m_space, so m_space has to be declared before m_map: members are built
    // in declaration order and destroyed in reverse, and the map never outlives its registers.
    RecordingDevice() : m_space(64), m_map(GenApi::impl::CreateConnectedNodeMap(kDescription, m_space, "Fake")) {
        m_identity.serialNumber = "90000001";
        m_identity.deviceID = "90000001";
    }
    const detail::DeviceIdentity& Identity() const override { return m_identity; }
    // Port access and the node map share the same registers, so bytes written through WritePort
    // can be read back as the value of Width. RegisterSpace takes the buffer first and signed
    // numbers, hence the casts.
    void ReadPort(uint64_t address, void* buffer, size_t length) override {
        m_space.Read(buffer, static_cast<int64_t>(address), static_cast<int64_t>(length));
    }
    void WritePort(uint64_t address, const void* buffer, size_t length) override {
        m_space.Write(buffer, static_cast<int64_t>(address), static_cast<int64_t>(length));
    }
    // The comma operator records the call and then yields the node map as the return value.
    GenApi::INodeMap& Connect() override { return Note("Connect"), *m_map; }
    void Opened(detail::CameraNodes&) override { Note("Opened"); }
    void Disconnect() override { Note("Disconnect"); }
    // The transport layer maps reuse the device's map and are not recorded, so asking for them
    // does not disturb the expected call lists.
    GenApi::INodeMap& TLDeviceNodeMap() override { return *m_map; }
    GenApi::INodeMap& TLStreamNodeMap() override { return *m_map; }
    // The number of user buffers becomes part of the recorded text, so a start without any reads
    // StartStream(0).
    void StartStream(const std::vector<detail::UserBuffer>& buffers) override {
        Note("StartStream(" + std::to_string(buffers.size()) + ")");
    }
    void StopStream() override { Note("StopStream"); }
    void AbortStream() override { Note("AbortStream"); }
    // Hands out the same 4 x 2 frame at once and ignores the timeout. It raises m_held but records
    // nothing, so a balanced run needs one ReleaseFrame for each frame taken.
    detail::FrameHandle NextFrame(uint64_t) override {
        detail::FrameHandle frame;
        frame.buffer = 0;
        frame.data = m_pixels;
        frame.bufferSize = sizeof m_pixels;
        frame.info.frameId = 7;
        frame.info.width = 4;
        frame.info.height = 2;
        frame.info.payloadSize = sizeof m_pixels;
        ++m_held;
        return frame;
    }
    // By the time this throws, NextFrame has already counted the frame as held, so the caller has
    // to release it on the error path.
    void DescribeFrame(const detail::FrameHandle&, detail::ImageMetadata&) override {
        if (failDescribe) CORVANE_THROW(CORVANE_ERR_ERROR, "the payload makes no sense");
    }
    void ReleaseFrame(const detail::FrameHandle&) override {
        Note("ReleaseFrame");
        --m_held;
    }
    // A frame released twice would take m_held below zero, and the cast would turn that into a
    // huge count that the tests notice.
    size_t FramesInUse() const override { return static_cast<size_t>(m_held); }
    size_t PayloadSize() override { return sizeof m_pixels; }
    detail::CameraEvents& Events() override { return m_events; }
    void SetReachable(bool reachable) override { Note(reachable ? "SetReachable(1)" : "SetReachable(0)"); }

    // The recorded calls in the order they arrived; tests compare the whole list or its last
    // entry.
    std::vector<std::string> calls;
    bool failDescribe = false;
    uint8_t m_pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};

private:
    void Note(std::string call) { calls.push_back(std::move(call)); }

    detail::DeviceIdentity m_identity;
    GenApi::impl::RegisterSpace m_space;
    std::unique_ptr<GenApi::impl::NodeMapImpl> m_map;
    detail::CameraEvents m_events{"90000001"};
    // Frames handed out by NextFrame and not yet released.
    int m_held = 0;
};

// One row of the table below. The steps list must not be empty, because the test treats its last
// entry separately.
struct LifeCase {
    const char* name;
    std::vector<const char*> steps;          // SDK calls on the camera, in order
    Error lastError;                         // what the last step fails with
    std::vector<std::string> providerCalls;  // what reached the provider
};

// Maps a step's name to the camera call. FAIL returns from the function, which is why this returns
// void, and a misspelled step fails the test instead of being skipped.
void Call(detail::CameraDevice& camera, const std::string& step) {
    if (step == "Init") camera.Init();
    else if (step == "DeInit") camera.DeInit();
    else if (step == "Begin") camera.BeginAcquisition();
    else if (step == "End") camera.EndAcquisition();
    else if (step == "Invalidate") camera.Invalidate();
    else if (step == "Revalidate") camera.Revalidate();
    else if (step == "NodeMap") camera.NodeMap();
    else FAIL() << "unknown step " << step;
}

class DeviceLife : public ::testing::TestWithParam<LifeCase> {};

TEST_P(DeviceLife, ReachesTheProviderInTheSdksOrder) {
    auto device = std::make_shared<RecordingDevice>();
    auto camera = std::make_shared<detail::CameraDevice>(device);
    const LifeCase& c = GetParam();
    // The earlier steps run outside CodeOf, so an error in one of them escapes and fails the test;
    // just the last step may fail as the row says.
    for (size_t i = 0; i + 1 < c.steps.size(); ++i) Call(*camera, c.steps[i]);
    EXPECT_EQ(CodeOf([&] { Call(*camera, c.steps.back()); }), c.lastError);
    // Comparing the complete list also catches calls that should not have happened, such as a
    // second Connect or a Disconnect while streaming.
    EXPECT_EQ(device->calls, c.providerCalls);
}

// The rows fix the contract with a provider. A second Init does not reach it, a normal end stops
// the stream, and a removal aborts the stream, disconnects and then marks the device unreachable.
// A refused step leaves no trace in the list. The names at the end become test names, so they must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Seam, DeviceLife,
    ::testing::Values(
        LifeCase{"InitConnectsOnce", {"Init", "Init"}, CORVANE_ERR_SUCCESS, {"Connect", "Opened"}},
        LifeCase{"DeInitDisconnects", {"Init", "DeInit"}, CORVANE_ERR_SUCCESS, {"Connect", "Opened", "Disconnect"}},
        LifeCase{"NodeMapNeedsInit", {"NodeMap"}, CORVANE_ERR_NOT_INITIALIZED, {}},
        LifeCase{"StreamNeedsInit", {"Begin"}, CORVANE_ERR_NOT_INITIALIZED, {}},
        LifeCase{"StreamStartsAndStops",
                 {"Init", "Begin", "End"},
                 CORVANE_ERR_SUCCESS,
                 {"Connect", "Opened", "StartStream(0)", "StopStream"}},
        LifeCase{"NoDeInitWhileStreaming",
                 {"Init", "Begin", "DeInit"},
                 CORVANE_ERR_BUSY,
                 {"Connect", "Opened", "StartStream(0)"}},
        LifeCase{"RemovalAbortsAndDisconnects",
                 {"Init", "Begin", "Invalidate"},
                 CORVANE_ERR_SUCCESS,
                 {"Connect", "Opened", "StartStream(0)", "AbortStream", "Disconnect", "SetReachable(0)"}},
        LifeCase{"NothingAfterRemoval", {"Invalidate", "Init"}, CORVANE_ERR_INVALID_HANDLE, {"SetReachable(0)"}},
        LifeCase{"BackAfterArrival",
                 {"Invalidate", "Revalidate", "Init"},
                 CORVANE_ERR_SUCCESS,
                 {"SetReachable(0)", "SetReachable(1)", "Connect", "Opened"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Seam, GetNextImageHandsOutTheProvidersFrameAndGivesItBack) {
    auto device = std::make_shared<RecordingDevice>();
    auto camera = std::make_shared<detail::CameraDevice>(device);
    camera->Init();
    camera->BeginAcquisition();
    {
        const ImagePtr image = camera->GetNextImage(100, 0);
        EXPECT_EQ(image->GetWidth(), 4u);
        EXPECT_EQ(image->GetHeight(), 2u);
        EXPECT_EQ(image->GetFrameID(), 7u);
        EXPECT_EQ(std::memcmp(image->GetData(), device->m_pixels, sizeof device->m_pixels), 0);
        EXPECT_EQ(camera->NumImagesInUse(), 1u);
    }
    EXPECT_EQ(camera->NumImagesInUse(), 0u);
    EXPECT_EQ(device->calls.back(), "ReleaseFrame");
}

TEST(Seam, AFrameThatCannotBeDescribedIsGivenBack) {
    auto device = std::make_shared<RecordingDevice>();
    auto camera = std::make_shared<detail::CameraDevice>(device);
    camera->Init();
    camera->BeginAcquisition();
    // Set after the stream has started, so the failure falls inside GetNextImage, between taking
    // the frame and wrapping it in an image.
    device->failDescribe = true;
    EXPECT_EQ(CodeOf([&] { camera->GetNextImage(100, 0); }), CORVANE_ERR_ERROR);
    // The device had counted this frame as held, so 0 shows that the camera released it although
    // no image was ever returned.
    EXPECT_EQ(camera->NumImagesInUse(), 0u);
}

TEST(Seam, PortAccessGoesToTheProviderAndStopsAtRemoval) {
    auto device = std::make_shared<RecordingDevice>();
    auto camera = std::make_shared<detail::CameraDevice>(device);
    const uint32_t written = 0x12345678;
    // Port access works before Init. Address 0 is the register behind Width, so the value must
    // appear there once the node map is available.
    camera->WritePort(0, &written, sizeof written);
    camera->Init();
    EXPECT_EQ(GenApi::impl::GetInteger(camera->NodeMap(), "Width").GetValue(), 0x12345678);
    camera->Invalidate();
    uint32_t read = 0;
    // After the removal a port read is refused by the camera, although the fake device itself
    // would still answer.
    EXPECT_EQ(CodeOf([&] { camera->ReadPort(0, &read, sizeof read); }), CORVANE_ERR_INVALID_HANDLE);
}

// The virtual provider through the directory: what a listener sees when it hears of a removal
// or an arrival, and one SDK camera per device however often it is listed.
TEST(Seam, ListenersHearOfARemovalAfterTheCameraIsOutOfUse) {
    constexpr const char* kSerial = "40000002";
    auto& registry = detail::DeviceRegistry::Instance();
    // The registry is one instance for the whole process, so a repeated run finds the device
    // already there and must not add it twice.
    if (!registry.Find(kSerial)) {
        detail::CameraIdentity identity;
        identity.serialNumber = kSerial;
        identity.modelName = "Seam";
        registry.Add(identity, "USB3");
    }
    // The camera must be plugged before the directory is asked, since the loop below searches the
    // plugged cameras.
    registry.Plug(kSerial);
    auto& directory = detail::CameraDirectory::Instance();
    std::shared_ptr<Camera> camera;
    for (const auto& c : directory.PluggedCameras())
        if (c->Device().Identity().serialNumber == kSerial) camera = c;
    ASSERT_TRUE(camera);
    // A second listing has to return the same shared camera; a new object per listing would leave
    // the holder of the old one with a camera that misses the removal.
    for (const auto& c : directory.PluggedCameras()) {
        if (c->Device().Identity().serialNumber == kSerial) {
            EXPECT_EQ(c, camera);
        }
    }

    std::vector<std::pair<bool, bool>> heard;  // (plugged, camera valid) as the listener saw them
    // Ignores events of other devices. The lambda refers to local variables, so the listener must
    // be removed before the test returns.
    const int listener = directory.AddListener([&](const detail::DeviceIdentity& identity, bool plugged) {
        if (identity.serialNumber == kSerial) heard.emplace_back(plugged, camera->IsValid());
    });
    // Opening the camera first gives the removal something to tear down, which the check after
    // Unplug confirms. Nothing waits here, so the removal must be complete when Unplug returns.
    camera->Init();
    registry.Unplug(kSerial);
    EXPECT_FALSE(camera->IsInitialized());
    registry.Plug(kSerial);
    registry.Unplug(kSerial);  // the other tests count the configured cameras
    directory.RemoveListener(listener);
    // A removal is heard with the camera already invalid, and an arrival with the same camera
    // object valid again. The last pair comes from the final Unplug.
    const std::vector<std::pair<bool, bool>> expected = {{false, false}, {true, true}, {false, false}};
    EXPECT_EQ(heard, expected);
}

}  // namespace
