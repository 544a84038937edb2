/*
 * Holds one enumeration entry, read-only after construction: an integer value, a symbolic name, a
 * numeric value and a self-clearing flag.
 */
#include "genapi/ValueNodes.h"

namespace Corvane::GenApi::impl {

EnumEntryImpl::EnumEntryImpl(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {
    // The node's name is the fallback; a <Symbolic> property read below overrides both.
    m_symbolic = props.Node().symbolic.empty() ? props.Node().name : props.Node().symbolic;
    const XmlProperty* v = props.Take("Value");
    if (!v) props.Fail(0, "an enumeration entry needs a <Value>");
    m_value = props.Int(*v);
    // Default when no <NumericValue> is given: value 8 gives 8.0.
    m_numeric = static_cast<double>(m_value);
    if (auto p = props.Take("NumericValue")) m_numeric = props.Float(*p);
    if (auto p = props.Take("Symbolic")) m_symbolic = p->text;
    if (auto p = props.Take("IsSelfClearing")) m_selfClearing = props.YesNo(*p);
}

void EnumEntryImpl::FromString(const GenICam::gcstring&, bool) {
    Fail(GENICAM_ERR_ACCESS, "an enumeration entry cannot be written");
}

}  // namespace Corvane::GenApi::impl
