/*
 * Implements a string node that either holds its text itself or stands for another string node.
 * The constructor accepts exactly one of the two sources, and Link turns a name into the node
 * pointers. From then on access mode, reads, writes and maximum length are forwarded if m_ref is
 * set and served from m_value otherwise.
 */
#include "genapi/ValueNodes.h"

#include <algorithm>

namespace Corvane::GenApi::impl {

namespace {
const int64_t kLocalStringMaxLength = 4096;
}

StringImpl::StringImpl(NodeMapImpl& map, PropertyReader& props) : StringFacade<NodeImpl>(map, props) {
    const XmlProperty* v = props.Take("Value");
    const XmlProperty* pv = props.Take("pValue");
    if (v && pv) props.Fail(pv->line, "<Value> and <pValue> are exclusive");
    if (!v && !pv) props.Fail(0, "needs a <Value> or <pValue>");
    if (v) m_value = v->text;
    if (pv) m_name = props.Ref(*pv);
}

void StringImpl::Link() {
    StringFacade<NodeImpl>::Link();
    if (m_name.Empty()) return;
    m_refNode = Resolve(m_name);
    m_ref = dynamic_cast<IString*>(m_refNode);
    if (!m_ref) LinkError(m_name.line, "'" + m_name.name + "' is not a string node");
    DependOn(m_refNode);
    Writes(m_refNode);
}

EAccessMode StringImpl::NaturalAccessMode() const { return m_refNode ? m_refNode->GetAccessMode() : RW; }

std::string StringImpl::DoGetString(bool, bool ignoreCache) {
    if (m_ref) return m_ref->GetValue(false, ignoreCache).c_str();
    return m_value;
}

void StringImpl::DoSetString(const std::string& value, bool verify) {
    if (m_ref) {
        m_ref->SetValue(value.c_str(), verify);
        return;
    }
    m_value = value;
    Changed();
}

int64_t StringImpl::DoMaxLength() {
    if (m_ref) return m_ref->GetMaxLength();
    // The limit never drops below the current text, so an initial value of 5000 bytes reports 5000
    // and can be written back.
    return std::max<int64_t>(kLocalStringMaxLength, static_cast<int64_t>(m_value.size()));
}

}  // namespace Corvane::GenApi::impl
