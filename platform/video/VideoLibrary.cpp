// libCorvVideo: the video writer of the SDK. It links against libCorvane for images and errors.
namespace Corvane::Video {}
