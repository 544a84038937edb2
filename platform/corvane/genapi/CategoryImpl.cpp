/*
 * Groups other nodes into a category: the constructor keeps only names, and Link() resolves them
 * in order and records the tie on both sides, in features and in each feature's parents.
 */
#include "genapi/ValueNodes.h"

namespace Corvane::GenApi::impl {

CategoryImpl::CategoryImpl(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {
    for (auto p : props.TakeAll("pFeature")) m_featureNames.push_back(props.Ref(*p));
}

void CategoryImpl::Link() {
    NodeImpl::Link();
    for (const RefName& name : m_featureNames) {
        NodeImpl* feature = Resolve(name);
        features.push_back(feature);
        feature->parents.push_back(this);
    }
}

void CategoryImpl::GetFeatures(FeatureList_t& Features) const {
    auto lock = Lock();
    Features.clear();
    // Nodes that do not implement IValue are left out.
    for (NodeImpl* f : features)
        if (IValue* v = dynamic_cast<IValue*>(f)) Features.push_back(v);
}

void CategoryImpl::FromString(const GenICam::gcstring&, bool) {
    Fail(GENICAM_ERR_ACCESS, "a category has no value to write");
}

}  // namespace Corvane::GenApi::impl
