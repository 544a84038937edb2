/*
 * Turns the rows of an image into the pieces of one zlib stream. The rows are cut into bands, and
 * each band has its own row filter, raw deflate stream and Band record for results or an
 * exception, so the threads share just the source they read. After the workers are joined, the
 * bands go between header and trailer in row order and their checksums are combined. The source's
 * Row must therefore bear calls from several threads, each with its own scratch buffer.
 */
#include "images/codecs/PngImageData.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#include "core/Throw.h"

namespace Corvane::detail {

namespace {

constexpr size_t kWindow = 32768;       // deflate's window: the dictionary a band inherits
constexpr size_t kMinimumBandBytes = 1 << 20;  // smaller bands are not worth a thread

enum Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth };

// Picks the neighbour nearest to a + b - c, ties going to a, then b, as PNG decoders do. With a =
// 10, b = 20 and c = 12, p is 18 and the distances are 8, 2 and 6, so b wins.
uint8_t PaethPredictor(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The sum of the filtered bytes read as signed values: libpng's measure of a good filter.
uint64_t Cost(const uint8_t* bytes, size_t count) {
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return sum;
}

// Filters rows into "filter byte + row" records; reused across the rows of one band.
class RowFilter {
public:
    RowFilter(const PixelSource& source, int level)
        : m_source(source),
          m_rowBytes(source.RowBytes()),
          m_pixelBytes(source.Channels() * source.BitsPerSample() / 8),
          m_adaptive(level != 0),
          m_previous(m_rowBytes, 0),
          m_current(m_rowBytes),
          m_out(m_rowBytes + 1) {
        for (auto& candidate : m_candidates) candidate.resize(m_rowBytes);
    }

    // Row y filtered against row y - 1 (zeros above the first row); valid until the next call.
    const std::vector<uint8_t>& Filter(size_t y) {
        // The row above is zeros, loaded afresh, or the last current row swapped over. Rows asked
        // for in sequence are thus loaded once; after a jump, such as the first call for a later
        // band, row y - 1 is loaded too.
        if (y == 0)
            std::fill(m_previous.begin(), m_previous.end(), 0);
        else if (y != m_nextRow)
            Load(y - 1, m_previous);
        else
            std::swap(m_previous, m_current);
        Load(y, m_current);
        m_nextRow = y + 1;
        if (!m_adaptive) {
            m_out[0] = kNone;
            std::memcpy(m_out.data() + 1, m_current.data(), m_rowBytes);
            return m_out;
        }
        const uint8_t* row = m_current.data();
        const uint8_t* up = m_previous.data();
        const size_t bpp = m_pixelBytes;
        for (size_t i = 0; i < m_rowBytes; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0, above = up[i], corner = i >= bpp ? up[i - bpp] : 0;
            // The casts wrap modulo 256, as the decoder's additions do. Left and corner count as 0
            // for the first pixel of a row.
            m_candidates[0][i] = static_cast<uint8_t>(row[i] - left);
            m_candidates[1][i] = static_cast<uint8_t>(row[i] - above);
            m_candidates[2][i] = static_cast<uint8_t>(row[i] - ((left + above) >> 1));
            m_candidates[3][i] = static_cast<uint8_t>(row[i] - PaethPredictor(left, above, corner));
        }
        // Unfiltered is the starting choice and the comparison is strict, so a tie keeps the lower
        // filter number.
        uint8_t best = kNone;
        uint64_t bestCost = Cost(row, m_rowBytes);
        for (uint8_t f = kSub; f <= kPaeth; ++f) {
            const uint64_t cost = Cost(m_candidates[f - 1].data(), m_rowBytes);
            if (cost < bestCost) best = f, bestCost = cost;
        }
        m_out[0] = best;
        std::memcpy(m_out.data() + 1, best == kNone ? row : m_candidates[best - 1].data(), m_rowBytes);
        return m_out;
    }

private:
    // PNG samples are big-endian; ours are native (little-endian) 16-bit values.
    void Load(size_t y, std::vector<uint8_t>& target) {
        const uint8_t* row = m_source.Row(y, m_scratch);
        if (m_source.BitsPerSample() == 16) {
            for (size_t i = 0; i < m_rowBytes; i += 2) target[i] = row[i + 1], target[i + 1] = row[i];
        } else {
            std::memcpy(target.data(), row, m_rowBytes);
        }
    }

    const PixelSource& m_source;
    const size_t m_rowBytes, m_pixelBytes;
    const bool m_adaptive;
    size_t m_nextRow = SIZE_MAX;
    std::vector<uint8_t> m_previous, m_current, m_out, m_scratch;
    std::vector<uint8_t> m_candidates[4];
};

struct Band {
    size_t first = 0, end = 0;
    std::vector<uint8_t> compressed;
    uLong adler = 1;
    uLong length = 0;  // filtered bytes, for joining the checksums
    // An exception leaving a thread's function would end the program, so it is carried to the
    // calling thread here.
    std::exception_ptr error;
};

void Deflate(z_stream& stream, const uint8_t* data, size_t size, int flush, std::vector<uint8_t>& out) {
    uint8_t chunk[1 << 16];
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    do {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        // Z_BUF_ERROR is let through: it only means that no progress was possible, as when the
        // output filled the chunk exactly and the extra round finds nothing left.
        if (deflate(&stream, flush) == Z_STREAM_ERROR) CORVANE_THROW(CORVANE_ERR_IO, "zlib refused the PNG data");
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    } while (stream.avail_out == 0 || stream.avail_in != 0);
}

void CompressBand(const PixelSource& source, int level, bool last, Band& band) {
    RowFilter filter(source, level);
    z_stream stream{};
    // Negative window bits ask for raw deflate without header or checksum, since
    // CompressPngImageData writes one of each for all the bands.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Unable to start zlib");
    struct End {
        z_stream& stream;
        ~End() { deflateEnd(&stream); }
    } end{stream};
    if (band.first > 0) {
        // The tail of the band before, filtered again here exactly as its own thread does.
        const size_t recordBytes = source.RowBytes() + 1;
        // Enough rows to fill the window, rounded up: with 5761-byte records, 38528 / 5761 gives 6
        // rows or 34566 bytes, of which the last 32768 are kept.
        const size_t rows = std::min(band.first, (kWindow + recordBytes - 1) / recordBytes);
        std::vector<uint8_t> dictionary;
        for (size_t y = band.first - rows; y < band.first; ++y) {
            const auto& record = filter.Filter(y);
            dictionary.insert(dictionary.end(), record.begin(), record.end());
        }
        const size_t keep = std::min(dictionary.size(), kWindow);
        deflateSetDictionary(&stream, dictionary.data() + dictionary.size() - keep, static_cast<uInt>(keep));
    }
    band.compressed.reserve(static_cast<size_t>((band.end - band.first) * (source.RowBytes() + 1) / 2));
    for (size_t y = band.first; y < band.end; ++y) {
        const auto& record = filter.Filter(y);
        // The dictionary rows are left out of the checksum and length, as the band before counts
        // them.
        band.adler = adler32(band.adler, record.data(), static_cast<uInt>(record.size()));
        band.length += record.size();
        const bool final = y + 1 == band.end;
        // Only the last band may set deflate's final-block mark, or a decoder would stop at the
        // first join. The sync flush brings the others to a whole byte.
        Deflate(stream, record.data(), record.size(), final ? (last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH,
                band.compressed);
    }
}

}  // namespace

PngImageData CompressPngImageData(const PixelSource& source, int level) {
    const size_t height = source.Height();
    const size_t imageBytes = (source.RowBytes() + 1) * height;
    // hardware_concurrency may return 0, and the inner max keeps clamp's upper bound from falling
    // below 1. A thousand records of 3001 bytes hold two whole minimum bands, so at most 2 threads
    // run.
    const size_t threads = std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), 8), 1,
                                              std::max<size_t>(1, std::min(height, imageBytes / kMinimumBandBytes)));
    std::vector<Band> bands(threads);
    for (size_t b = 0; b < threads; ++b) {
        bands[b].first = height * b / threads;
        bands[b].end = height * (b + 1) / threads;
    }
    auto run = [&](size_t b) {
        try {
            CompressBand(source, level, b + 1 == threads, bands[b]);
        } catch (...) {
            bands[b].error = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    try {
        for (size_t b = 1; b < threads; ++b) workers.emplace_back(run, b);
    } catch (const std::system_error&) {
        // No more threads: the remaining bands run here.
    }
    run(0);
    // Worker k has band k + 1, so the first band without a thread is workers.size() + 1.
    for (size_t b = workers.size() + 1; b < threads; ++b) run(b);
    // Joined before any rethrow: the workers hold references to locals, and destroying a joinable
    // thread ends the program.
    for (auto& worker : workers) worker.join();
    for (const auto& band : bands)
        if (band.error) std::rethrow_exception(band.error);

    // zlib header (deflate, 32 KB window, the level's hint), the bands, the Adler-32 of it all.
    const int hint = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const int header = 0x7800 | hint << 6;
    PngImageData data;
    // The low five bits make the two bytes, read as one big-endian number, a multiple of 31. At
    // level 6 the hint is 2 and 0x7880 leaves 3, so 28 is added and the byte becomes 0x9C.
    data.parts.push_back({0x78, static_cast<uint8_t>((hint << 6) + (31 - header % 31) % 31)});
    uLong adler = 1;
    for (auto& band : bands) {
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
        data.parts.push_back(std::move(band.compressed));
    }
    data.parts.push_back({static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                          static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)});
    return data;
}

}  // namespace Corvane::detail
