// Feature bags: the values of a node map's streamable features, stored as text and written back.
//
// The text is line based: lines starting with '#' are comments, every other line is
// "<feature name><TAB><value as the node's ToString gives it>". Selected features are preceded
// by the lines that set their selectors, once per selector value; values are escaped so that a
// value never contains a TAB or a line break (\t, \n, \r and \\).
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "Corvane/GenApi/INodeMap.h"
#include "Corvane/GenApi/IValue.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IPersistScript {
    // Stores a comment line with the script.
    virtual void SetInfo(Corvane::GenICam::gcstring& Info) = 0;
    // Appends the current value of one feature.
    virtual void PersistFeature(IValue& item) = 0;

protected:
    virtual ~IPersistScript() {}
};

class CORVANE_API CFeatureBag : public IPersistScript {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // An empty bag.
    CFeatureBag();
    // Frees the stored text.
    virtual ~CFeatureBag();

    // A comment line stored with the bag (for instance where it came from).
    virtual void SetInfo(Corvane::GenICam::gcstring& Info);
    // Appends the current value of one feature.
    virtual void PersistFeature(IValue& item);

    // Writes the stored values into a node map, in the stored order. With an error list the
    // failures are collected there; without one, Verify makes the first failure throw.
    // True when every value was written.
    bool LoadFromBag(INodeMap* pNodeMap, bool Verify = true, Corvane::GenICam::gcstring_vector* pErrorList = 0);
    // Replaces the bag's content with the streamable, readable and writable features of the map
    // (selected features once per selector value). Returns the number of feature lines stored;
    // MaxNumPersistSkriptEntries limits it (-1: no limit).
    int64_t StoreToBag(INodeMap* pNodeMap, const int MaxNumPersistSkriptEntries = -1);

    // An opaque handle of the bag.
    FeatureBagHandle GetFeatureBagHandle();
    // Whether both bags hold the same lines.
    bool operator==(const CFeatureBag& FeatureBag) const;

    // The bag as text and back (the stream operators use these).
    std::string ToText() const;
    // Replaces the bag's contents with those read from ToText's form.
    // @param text  the text
    // @throws GENICAM_ERR_INVALID_ARGUMENT for a line that is not "<feature><TAB><value>"
    void FromText(const std::string& text);

private:
    std::string m_info;
    std::vector<std::pair<std::string, std::string> > m_entries;
};

CORVANE_API std::ostream& operator<<(std::ostream& os, const CFeatureBag& FeatureBag);
CORVANE_API std::istream& operator>>(std::istream& is, CFeatureBag& FeatureBag);
// Skips comment lines ('#') and empty lines at the stream's position.
CORVANE_API std::istream& EatComments(std::istream& is);

}  // namespace GenApi
}  // namespace Corvane
