// Every operation on a node runs inside an evaluation scope of its thread. The outermost scope
// starts a new generation: what inner evaluations memoise (access modes, values, ranges) is
// reused only within it, so a node read through many paths is evaluated once per operation.
// It also marks where the thread's stack stood, so that a description whose references or
// formulas nest too deeply is refused with an error before the stack runs out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane::GenApi::impl {

class EvaluationScope {
public:
    EvaluationScope();
    ~EvaluationScope();
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

    // The generation of the thread's outermost scope (0 outside every scope).
    static uint64_t Generation();
    // Something changed: results memoised so far in this thread's scope are stale.
    static void Renew();
    // True when the nested evaluations of this thread use more stack than they may.
    static bool StackExhausted();
    // Code outside the engine (a callback) runs as if no operation were under way: what it
    // reads is evaluated afresh, however long it runs.
    class Suspension {
    public:
        Suspension();
        ~Suspension();
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;

    private:
        int m_depth;
        uint64_t m_generation;
        const char* m_stackBase;
    };

    // The stack the nested evaluations of one thread may use.
    static constexpr size_t kStackBudget = 1024 * 1024;
};

// When a memoised result was computed: the thread's generation and the map's change epoch.
struct MemoStamp {
    uint64_t generation = 0;
    uint64_t epoch = 0;
    bool operator==(const MemoStamp&) const = default;
};

// One memoised result of a node.
template <class T>
class Memo {
public:
    // The memoised result when it was computed under the same stamp, or compute()'s. The stamp
    // is taken before computing, so a change made while computing leaves the result unused.
    template <class F>
    T Get(const MemoStamp& now, F&& compute) {
        if (now.generation != 0 && m_valid && m_stamp == now) return m_value;
        T value = compute();
        m_value = value;
        m_stamp = now;
        m_valid = true;
        return value;
    }

private:
    MemoStamp m_stamp;
    T m_value{};
    bool m_valid = false;
};

}  // namespace Corvane::GenApi::impl
