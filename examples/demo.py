"""A first look at the SDK: the library version and the cameras the system finds."""
import Tervolo


def main():
    system = Tervolo.System.GetInstance()
    version = system.GetLibraryVersion()
    print(f"Corvane SDK library version {version.major}.{version.minor}.{version.type}.{version.build}")

    cameras = system.GetCameras()
    print(f"{len(cameras)} camera(s) found")
    for index in range(len(cameras)):
        print(f"  [{index}] {cameras[index].GetUniqueID()}")

    # Cameras must be let go before the system is released.
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
