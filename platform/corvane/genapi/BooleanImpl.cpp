/*
 * Implements a boolean node over either a locally stored bool or a referenced node holding an
 * integer. The constructor reads the on and off numbers and the source, Link() resolves the
 * reference, and reads and writes then translate between bool and number. An unset m_ref means
 * that m_value is the value.
 */
#include "genapi/ValueNodes.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/Text.h"

namespace Corvane::GenApi::impl {

BooleanImpl::BooleanImpl(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {
    if (auto p = props.Take("OnValue")) m_on = props.Int(*p);
    if (auto p = props.Take("OffValue")) m_off = props.Int(*p);
    if (m_on == m_off) props.Fail(0, "<OnValue> and <OffValue> are equal");
    const XmlProperty* v = props.Take("Value");
    const XmlProperty* pv = props.Take("pValue");
    if (v && pv) props.Fail(pv->line, "<Value> and <pValue> are exclusive");
    if (!v && !pv) props.Fail(0, "needs a <Value> or <pValue>");
    if (v) {
        if (v->text == "true" || v->text == "True") {
            m_value = true;
        } else if (v->text == "false" || v->text == "False") {
            m_value = false;
        } else {
            const int64_t raw = props.Int(*v);
            // Numbers other than on and off count as true unless zero: with on 5 and off 3, 7
            // gives true and 0 gives false. With on 0, 0 gives true because the on value is tested
            // first.
            m_value = raw == m_on || (raw != m_off && raw != 0);
        }
    }
    if (pv) m_name = props.Ref(*pv);
}

void BooleanImpl::Link() {
    NodeImpl::Link();
    if (m_name.Empty()) return;
    m_ref = ResolveValue(m_name);
    DependOn(m_ref.Node());
    Writes(m_ref.Node());
}

EAccessMode BooleanImpl::NaturalAccessMode() const { return m_ref ? m_ref.AccessMode() : RW; }

void BooleanImpl::SetValue(bool Value, bool Verify) {
    Mutate([&] {
        CheckWritable();
        if (m_ref) {
            m_ref.SetInt(Value ? m_on : m_off, Verify);
        } else {
            m_value = Value;
            // Only the local branch reports the change itself; the other one leaves it to the
            // write through m_ref.
            Changed();
        }
    });
}

IBoolean& BooleanImpl::operator=(bool Value) {
    SetValue(Value);
    return *this;
}

bool BooleanImpl::GetValue(bool Verify, bool IgnoreCache) const {
    auto lock = Lock();
    CheckReadable();
    if (!m_ref) return m_value;
    // Stricter than the constructor: with on 5 and off 3, reading 7 fails instead of counting as
    // true.
    const int64_t raw = m_ref.GetInt(false, IgnoreCache);
    if (raw == m_on) return true;
    if (raw == m_off) return false;
    Fail(GENICAM_ERR_OUT_OF_RANGE, "the value " + std::to_string(raw) + " is neither the on value " +
                                       std::to_string(m_on) + " nor the off value " + std::to_string(m_off));
}

GenICam::gcstring BooleanImpl::ToString(bool Verify, bool IgnoreCache) {
    return GetValue(Verify, IgnoreCache) ? "1" : "0";
}

void BooleanImpl::FromString(const GenICam::gcstring& ValueStr, bool Verify) {
    std::string text = Corvane::detail::Trimmed(ValueStr.c_str(), " \t");
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    // The texts are fixed and independent of the on and off numbers, so "1" means true even when
    // on is 5, matching ToString().
    if (text == "1" || text == "true" || text == "yes" || text == "on") return SetValue(true, Verify);
    if (text == "0" || text == "false" || text == "no" || text == "off") return SetValue(false, Verify);
    Fail(GENICAM_ERR_INVALID_ARGUMENT, "'" + std::string(ValueStr.c_str()) + "' is not a boolean (1, 0, true or false)");
}

}  // namespace Corvane::GenApi::impl
