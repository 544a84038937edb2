// Splits the rows of one conversion across worker threads. The workers are started once and
// kept for the life of the process; a conversion allocates nothing to use them.
#pragma once

#include <cstddef>

namespace Corvane::detail::convert {

// A band of rows [begin, end) to process; called from several threads at once.
using RowBandFunction = void (*)(const void* context, size_t begin, size_t end);

// Runs `band` over rows [0, rows) on up to `threads` threads (the caller included) and
// returns when every band is done. Small jobs stay on the calling thread. The first
// exception a band throws is rethrown here, after every band has finished.
void ForEachRowBand(size_t rows, size_t costPerRow, unsigned threads, RowBandFunction band, const void* context);

template <class Body>
void ForEachRowBand(size_t rows, size_t costPerRow, unsigned threads, const Body& body) {
    ForEachRowBand(
        rows, costPerRow, threads,
        [](const void* context, size_t begin, size_t end) { (*static_cast<const Body*>(context))(begin, end); },
        &body);
}

}  // namespace Corvane::detail::convert
