// libCorvUpdate: the firmware updater of the SDK. It links against libCorvane for devices and errors.
namespace Corvane::Update {}
