/*
 * Implements a float node by delegation: value, access mode and cache state come from m_source,
 * while limits and increment come from m_bounds, which is handed m_source with each question. Both
 * are read in the constructor and then linked in Link.
 */
#include "genapi/ValueNodes.h"

namespace Corvane::GenApi::impl {

FloatImpl::FloatImpl(NodeMapImpl& map, PropertyReader& props) : FloatFacade<NodeImpl>(map, props) {
    m_source.Read(props, true);
    m_bounds.Read(props);
}

void FloatImpl::Link() {
    FloatFacade<NodeImpl>::Link();
    m_source.Link(*this);
    m_bounds.Link(*this);
}

EAccessMode FloatImpl::NaturalAccessMode() const { return m_source.AccessMode(); }

double FloatImpl::DoGetFloat(bool, bool ignoreCache) { return m_source.Get(ignoreCache); }

void FloatImpl::DoSetFloat(double value, bool verify) { m_source.Set(*this, value, verify); }

double FloatImpl::DoMin() { return m_bounds.Min(m_source); }

double FloatImpl::DoMax() { return m_bounds.Max(m_source); }

// A float has an increment only when it is given one or points at a float that has one.
bool FloatImpl::DoHasInc() {
    if (m_bounds.inc.ref || m_bounds.inc.has) return true;
    // Without an increment of its own, the node has one only if its target is a float that reports
    // one.
    const ValueRef* target = m_source.Target();
    return target && target->IsFloat() && target->FloatHasInc();
}

double FloatImpl::DoInc() { return m_bounds.Inc(m_source); }

bool FloatImpl::DoIsCacheValid() const { return m_source.IsCacheValid(); }

}  // namespace Corvane::GenApi::impl
