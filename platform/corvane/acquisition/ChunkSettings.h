// Which chunks the camera appends to each frame (ChunkModeActive, ChunkSelector/ChunkEnable)
// and whether it runs its on-camera detector.
#pragma once

#include <array>

#include "images/chunks/ChunkLayout.h"

namespace Corvane::detail {

struct ChunkSettings {
    bool active = false;                         // ChunkModeActive
    std::array<bool, kChunkKinds> enabled{};     // by chunk kind; the image chunk is always sent
    bool detector = false;                       // inference chunks follow ChunkModeActive

    bool operator==(const ChunkSettings&) const = default;
};

}  // namespace Corvane::detail
