/*
 * Splits the work of an integer node between two members: m_source supplies access mode, value and
 * cache state, while m_bounds works out minimum, maximum and increment with m_source passed in.
 */
#include "genapi/ValueNodes.h"

namespace Corvane::GenApi::impl {

IntegerImpl::IntegerImpl(NodeMapImpl& map, PropertyReader& props) : IntegerFacade<NodeImpl>(map, props) {
    m_source.Read(props, true);
    m_bounds.Read(props);
}

void IntegerImpl::Link() {
    IntegerFacade<NodeImpl>::Link();
    m_source.Link(*this);
    m_bounds.Link(*this);
}

EAccessMode IntegerImpl::NaturalAccessMode() const { return m_source.AccessMode(); }

int64_t IntegerImpl::DoGetInt(bool, bool ignoreCache) { return m_source.Get(ignoreCache); }

// A write also hands over this node, which a read does not need.
void IntegerImpl::DoSetInt(int64_t value, bool verify) { m_source.Set(*this, value, verify); }

int64_t IntegerImpl::DoMin() { return m_bounds.Min(m_source); }

int64_t IntegerImpl::DoMax() { return m_bounds.Max(m_source); }

int64_t IntegerImpl::DoInc() { return m_bounds.Inc(m_source); }

bool IntegerImpl::DoIsCacheValid() const { return m_source.IsCacheValid(); }

}  // namespace Corvane::GenApi::impl
