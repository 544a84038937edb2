"""Software trigger: the camera exposes one frame each time the program asks for it.

    python examples/software_trigger.py
"""
import Tervolo


def main():
    with Tervolo.System.GetInstance() as system:
        cameras = system.GetCameras()
        with cameras.GetBySerial("21000001") as camera:
            camera.TriggerMode = "Off"                  # change the trigger source with the trigger off
            camera.TriggerSelector = "FrameStart"
            camera.TriggerSource = "Software"
            camera.TriggerMode = "On"
            with camera.acquisition():
                for _ in range(5):
                    camera.TriggerSoftware.Execute()    # one frame, now
                    with camera.GetNextImage(2000) as image:
                        print(f"frame {image.GetFrameID()} at {image.GetTimeStamp()} ns")
                try:
                    camera.GetNextImage(100)            # no trigger, no frame
                except Tervolo.CorvaneException as error:
                    print("without a trigger:", error)
            camera.TriggerMode = "Off"
            del camera
        cameras.Clear()


if __name__ == "__main__":
    main()
