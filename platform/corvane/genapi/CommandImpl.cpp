/*
 * Implements a command node, which runs by writing a command number to a referenced node and is
 * done once that node no longer reads back the number. Execute() sets m_running and IsDone()
 * clears it. Without a reference nothing is written and the command is done at once.
 */
#include "genapi/ValueNodes.h"

#include <string>

namespace Corvane::GenApi::impl {

CommandImpl::CommandImpl(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {
    const XmlProperty* v = props.Take("Value");
    const XmlProperty* pv = props.Take("pValue");
    if (v && pv) props.Fail(pv->line, "<Value> and <pValue> are exclusive");
    if (!v && !pv) props.Fail(0, "needs a <Value> or <pValue>");
    m_local = v != nullptr;
    if (pv) m_name = props.Ref(*pv);
    const XmlProperty* c = props.Take("CommandValue");
    const XmlProperty* pc = props.Take("pCommandValue");
    if (c && pc) props.Fail(pc->line, "<CommandValue> and <pCommandValue> are exclusive");
    if (c) m_command = props.Int(*c);
    if (pc) m_commandName = props.Ref(*pc);
}

void CommandImpl::Link() {
    NodeImpl::Link();
    if (!m_name.Empty()) {
        m_ref = ResolveValue(m_name);
        DependOn(m_ref.Node());
        Writes(m_ref.Node());
    }
    if (!m_commandName.Empty()) {
        m_commandRef = ResolveValue(m_commandName);
        DependOn(m_commandRef.Node());
    }
}

EAccessMode CommandImpl::NaturalAccessMode() const {
    if (!ValueRefReadable(m_commandRef)) return NA;
    return m_ref ? m_ref.AccessMode() : RW;
}

// A referenced command number is read at each call, so IsDone() compares with its current value,
// not the one Execute() wrote.
int64_t CommandImpl::CommandValue() { return m_commandRef ? m_commandRef.GetInt() : m_command; }

void CommandImpl::Execute(bool Verify) {
    Mutate([&] {
        CheckWritable();
        if (m_ref) {
            m_ref.SetInt(CommandValue(), Verify);
            m_running = true;
        }
        Changed();
    });
}

bool CommandImpl::IsDone(bool Verify) {
    bool done = true;
    Mutate([&] {
        if (!m_ref || !m_running) return;
        // A target that cannot be read cannot be polled, so the command counts as done.
        if (!IsReadable(m_ref.AccessMode())) {
            m_running = false;
            return;
        }
        // The cache is bypassed, because a cached copy could still hold the number just written.
        // With command number 1, reading 1 means running and reading 0 means done.
        done = m_ref.GetInt(false, true) != CommandValue();
        if (done) {
            m_running = false;
            Changed();
        }
    });
    return done;
}

GenICam::gcstring CommandImpl::ToString(bool, bool) { return IsDone() ? "1" : "0"; }

void CommandImpl::FromString(const GenICam::gcstring& ValueStr, bool Verify) {
    const std::string text = ValueStr.c_str();
    // Only these exact texts do nothing; "1" executes.
    if (text == "0" || text == "false") return;
    Execute(Verify);
}

}  // namespace Corvane::GenApi::impl
