#include "images/convert/RowWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace Corvane::detail::convert {

namespace {

// Below this much work (bytes touched) a band of its own costs more than it saves.
constexpr size_t kMinimumBandCost = 256 * 1024;
// Workers beyond this are never started, whatever a caller asks for.
constexpr unsigned kMaximumWorkers = 64;

struct Job {
    RowBandFunction band = nullptr;
    const void* context = nullptr;
    size_t rows = 0, bandRows = 0, bands = 0;
    std::atomic<size_t> nextBand{0};
    std::atomic<size_t> doneBands{0};
    std::exception_ptr error;
    std::mutex errorMutex;

    // Takes bands until none is left; true when this call finished the last band.
    bool Work() {
        bool finishedLast = false;
        for (size_t b; (b = nextBand.fetch_add(1)) < bands;) {
            const size_t begin = b * bandRows, end = std::min(rows, begin + bandRows);
            try {
                band(context, begin, end);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorMutex);
                if (!error) error = std::current_exception();
            }
            if (doneBands.fetch_add(1) + 1 == bands) finishedLast = true;
        }
        return finishedLast;
    }
};

// Workers wait for a job, help with it, and go back to waiting. The pool is never destroyed:
// its threads must not be joined while the process exits.
class Pool {
public:
    static Pool& Instance() {
        static Pool* pool = new Pool;
        return *pool;
    }

    void Run(Job& job, unsigned helpers) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // One job at a time: a second converting thread waits for the pool's turn.
            m_free.wait(lock, [&] { return m_job == nullptr; });
            for (; m_started < helpers; ++m_started) std::thread([this] { Loop(); }).detach();
            m_job = &job;
            m_generation++;
            m_wanted = helpers;
        }
        m_wake.notify_all();
        job.Work();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&] { return job.doneBands.load() == job.bands && m_active == 0; });
        m_job = nullptr;
        m_free.notify_one();
    }

private:
    void Loop() {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_job != nullptr && m_generation != seen && m_wanted > 0; });
            seen = m_generation;
            m_wanted--;
            Job* job = m_job;
            m_active++;
            lock.unlock();
            job->Work();
            lock.lock();
            m_active--;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done, m_free;
    Job* m_job = nullptr;
    uint64_t m_generation = 0;
    unsigned m_wanted = 0, m_active = 0, m_started = 0;
};

}  // namespace

void ForEachRowBand(size_t rows, size_t costPerRow, unsigned threads, RowBandFunction band, const void* context) {
    if (rows == 0) return;
    const size_t total = rows * std::max<size_t>(costPerRow, 1);
    const size_t useful = std::max<size_t>(1, total / kMinimumBandCost);
    const unsigned parts =
        static_cast<unsigned>(std::min<size_t>({threads == 0 ? 1 : threads, kMaximumWorkers + 1, useful, rows}));
    if (parts <= 1) {
        band(context, 0, rows);
        return;
    }
    Job job;
    job.band = band;
    job.context = context;
    job.rows = rows;
    // A few bands a thread even out uneven progress; whole row pairs keep mosaic phases intact.
    job.bandRows = std::max<size_t>(2, (rows + parts * 4 - 1) / (parts * 4));
    job.bandRows += job.bandRows & 1;
    job.bands = (rows + job.bandRows - 1) / job.bandRows;
    Pool::Instance().Run(job, parts - 1);
    if (job.error) std::rethrow_exception(job.error);
}

}  // namespace Corvane::detail::convert
