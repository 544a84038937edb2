// What an image's ChunkData reads: the parsed chunks of the image's current payload, replaced
// when the image changes and refused once the image's buffer went back to its stream.
#pragma once

#include <memory>
#include <mutex>

#include "images/chunks/ChunkLayout.h"

namespace Corvane::detail {

class ChunkSource {
public:
    // The current chunks. Throws CORVANE_ERR_INVALID_BUFFER once released.
    std::shared_ptr<const ChunkTable> Table() const;
    void Set(std::shared_ptr<const ChunkTable> table);
    void Release();

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const ChunkTable> m_table = std::make_shared<ChunkTable>();
    bool m_released = false;
};

}  // namespace Corvane::detail
