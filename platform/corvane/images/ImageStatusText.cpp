// What each image status means, in words a user can act on.
#include "Corvane/Image.h"

namespace Corvane {

// The texts are string literals: they live as long as the program, and callers must not free them.
// The switch has no default branch, which lets compilers that check enum switches warn when a new
// status has no text.
const char* Image::GetImageStatusDescription(ImageStatus status) {
    switch (status) {
        case IMAGE_UNKNOWN_ERROR: return "Image has an unknown error.";
        case IMAGE_NO_ERROR: return "Image is returned from GetNextImage() call without any errors.";
        case IMAGE_CRC_CHECK_FAILED: return "Image failed CRC check.";
        case IMAGE_DATA_OVERFLOW: return "Received more data than the size of the image.";
        case IMAGE_MISSING_PACKETS: return "Image has missing packets.";
        case IMAGE_LEADER_BUFFER_SIZE_INCONSISTENT: return "Image leader is incomplete.";
        case IMAGE_TRAILER_BUFFER_SIZE_INCONSISTENT: return "Image trailer is incomplete.";
        case IMAGE_PACKETID_INCONSISTENT: return "Image has an inconsistent packet id.";
        case IMAGE_MISSING_LEADER: return "Image leader is missing.";
        case IMAGE_MISSING_TRAILER: return "Image trailer is missing.";
        case IMAGE_DATA_INCOMPLETE: return "Image data is incomplete.";
        case IMAGE_INFO_INCONSISTENT: return "Image info is corrupted.";
        case IMAGE_CHUNK_DATA_INVALID: return "Image chunk data is invalid.";
        case IMAGE_NO_SYSTEM_RESOURCES: return "Image cannot be processed due to lack of system resources.";
    }
    // Reached for a number that matches no listed status, such as one cast from an integer.
    // Callers have to test for null before they print the result or build a string from it.
    return nullptr;
}

}  // namespace Corvane
