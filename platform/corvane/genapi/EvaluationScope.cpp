#include "genapi/EvaluationScope.h"

#include <atomic>

namespace Corvane::GenApi::impl {

namespace {

struct ThreadState {
    int depth = 0;
    uint64_t generation = 0;
    const char* stackBase = nullptr;
};

// Initial-exec: every node operation reads it several times, and the general model's lookup
// call cost more than the operation's own bookkeeping. It is 24 bytes, well within the space
// the loader keeps for libraries opened later.
thread_local ThreadState t_state __attribute__((tls_model("initial-exec")));
std::atomic<uint64_t> g_nextGeneration{1};

const char* StackPosition() { return static_cast<const char*>(__builtin_frame_address(0)); }

}  // namespace

EvaluationScope::EvaluationScope() {
    if (t_state.depth++ == 0) {
        t_state.generation = g_nextGeneration++;
        t_state.stackBase = StackPosition();
    }
}

EvaluationScope::~EvaluationScope() {
    if (--t_state.depth == 0) {
        t_state.generation = 0;
        t_state.stackBase = nullptr;
    }
}

EvaluationScope::Suspension::Suspension()
    : m_depth(t_state.depth), m_generation(t_state.generation), m_stackBase(t_state.stackBase) {
    t_state = ThreadState();
}

EvaluationScope::Suspension::~Suspension() {
    t_state.depth = m_depth;
    t_state.generation = m_depth > 0 ? g_nextGeneration++ : 0;
    t_state.stackBase = m_stackBase;
}

uint64_t EvaluationScope::Generation() { return t_state.generation; }

void EvaluationScope::Renew() {
    if (t_state.depth > 0) t_state.generation = g_nextGeneration++;
}

bool EvaluationScope::StackExhausted() {
    if (!t_state.stackBase) return false;
    const char* here = StackPosition();
    // The stack grows downwards on every platform this library is built for.
    return here < t_state.stackBase && static_cast<size_t>(t_state.stackBase - here) > kStackBudget;
}

}  // namespace Corvane::GenApi::impl
