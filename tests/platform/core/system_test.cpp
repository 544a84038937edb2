/*
 * Checks the lifetime of the system and the states of a camera. GetInstance hands out one shared
 * system until it is released, and release is refused as long as a camera list or camera pointer
 * is held. After release the old handle reports an error and a new call yields a different system.
 * The camera test walks through init, acquisition and deinit, trying the calls that are out of
 * order on the way.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Corvane/Corvane.h"

using namespace Corvane;

namespace {
// Turns the outcome of a call into a code that can be compared; an exception of another type
// passes through and fails the test.
Error ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.GetError();
    }
    return CORVANE_ERR_SUCCESS;
}
}  // namespace

TEST(System, GetInstanceSharesOneSystemAndReportsItsVersion) {
    SystemPtr a = System::GetInstance();
    SystemPtr b = System::GetInstance();
    EXPECT_TRUE(a == b);
    const LibraryVersion v = a->GetLibraryVersion();
    EXPECT_EQ(v.major, 2u);
    EXPECT_EQ(v.minor, 7u);
    EXPECT_EQ(v.type, 0u);
    EXPECT_EQ(v.build, 128u);
    a->ReleaseInstance();
}

TEST(System, ReleaseIsRefusedWhileACameraIsHeldAndAfterwardsTheHandleIsStale) {
    SystemPtr system = System::GetInstance();
    CameraList cameras = system->GetCameras();
    ASSERT_GE(cameras.GetSize(), 1u);
    CameraPtr camera = cameras.GetByIndex(0);
    EXPECT_TRUE(system->IsInUse());
    EXPECT_EQ(ErrorOf([&] { system->ReleaseInstance(); }), CORVANE_ERR_RESOURCE_IN_USE);

    cameras.Clear();
    // The list is empty now, but the camera pointer alone still keeps the system in use.
    EXPECT_EQ(ErrorOf([&] { system->ReleaseInstance(); }), CORVANE_ERR_RESOURCE_IN_USE);
    camera = nullptr;
    EXPECT_FALSE(system->IsInUse());
    system->ReleaseInstance();

    EXPECT_EQ(ErrorOf([&] { system->GetCameras(); }), CORVANE_ERR_INVALID_HANDLE);
    SystemPtr fresh = System::GetInstance();
    EXPECT_FALSE(fresh == system);
    EXPECT_EQ(fresh->GetCameras().GetSize(), 2u);
    fresh->ReleaseInstance();
}

TEST(Camera, AcquisitionNeedsInitAndStateIsChecked) {
    SystemPtr system = System::GetInstance();
    {
        // The inner scope ends the list and the camera before ReleaseInstance, which would
        // otherwise throw.
        CameraList cameras = system->GetCameras();
        CameraPtr camera = cameras.GetByIndex(0);
        EXPECT_EQ(ErrorOf([&] { camera->BeginAcquisition(); }), CORVANE_ERR_NOT_INITIALIZED);
        camera->Init();
        camera->BeginAcquisition();
        EXPECT_TRUE(camera->IsStreaming());
        // DeInit is refused while streaming, so EndAcquisition has to come first.
        EXPECT_EQ(ErrorOf([&] { camera->DeInit(); }), CORVANE_ERR_BUSY);
        camera->EndAcquisition();
        EXPECT_EQ(ErrorOf([&] { camera->EndAcquisition(); }), CORVANE_ERR_NOT_AVAILABLE);
        camera->DeInit();
        EXPECT_EQ(ErrorOf([&] { cameras.GetByIndex(99); }), CORVANE_ERR_INVALID_INDEX);
        EXPECT_EQ(ErrorOf([&] { cameras.GetBySerial("nope"); }), CORVANE_ERR_INVALID_PARAMETER);
        EXPECT_TRUE(cameras.GetBySerial("21000002") == cameras.GetByIndex(1));
    }
    system->ReleaseInstance();
}
