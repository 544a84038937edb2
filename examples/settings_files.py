"""Settings files: save a camera's settings to a text file, change them, load them back.

    python examples/settings_files.py [file]
"""
import pathlib
import sys

import Tervolo


def main(path):
    with Tervolo.System.GetInstance() as system:
        cameras = system.GetCameras()
        with cameras[0] as camera:
            camera.Width, camera.ExposureTime = 512, 7500.0
            Tervolo.save_settings(camera, path)
            print(f"saved {path} ({len(path.read_text().splitlines())} lines), for example:")
            print(*[line for line in path.read_text().splitlines() if line.startswith(("Width", "Exposure"))],
                  sep="\n")
            camera.Width, camera.ExposureTime = 256, 1000.0
            result = Tervolo.load_settings(camera, path)   # refuses another model's file
            print("loaded:", result, camera.Width, camera.ExposureTime)
            for failure in result.failures:
                print("  not set:", failure)
            del camera
        cameras.Clear()


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "camera_settings.txt"))
