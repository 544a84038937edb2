// A node map that is filled from a GenICam XML description.
#pragma once

#include "Corvane/GenApi/INodeMap.h"

namespace Corvane {
namespace GenApi {

struct INodeMapDyn : virtual public INodeMap {
    virtual void LoadXMLFromFile(const Corvane::GenICam::gcstring& FileName) = 0;
    virtual void LoadXMLFromFileInject(const Corvane::GenICam::gcstring& TargetFileName,
                                       const Corvane::GenICam::gcstring& InjectFileName) = 0;
    virtual void LoadXMLFromString(const Corvane::GenICam::gcstring& XMLData) = 0;
    virtual void LoadXMLFromStringInject(const Corvane::GenICam::gcstring& TargetXMLData,
                                         const Corvane::GenICam::gcstring& InjectXMLData) = 0;
    virtual void LoadXMLFromZIPFile(const Corvane::GenICam::gcstring& ZipFileName) = 0;
    virtual void LoadXMLFromZIPData(const void* zipData, size_t zipSize) = 0;
    virtual void PreprocessXMLFromFile(const Corvane::GenICam::gcstring& XMLFileName,
                                       const Corvane::GenICam::gcstring& StyleSheetFileName,
                                       const Corvane::GenICam::gcstring& OutputFileName,
                                       const uint32_t XMLValidation = xvDefault) = 0;
    virtual void PreprocessXMLFromZIPFile(const Corvane::GenICam::gcstring& ZipFileName,
                                          const Corvane::GenICam::gcstring& StyleSheetFileName,
                                          const Corvane::GenICam::gcstring& OutputFileName,
                                          const uint32_t XMLValidation = xvDefault) = 0;
    virtual void MergeXMLFiles(const Corvane::GenICam::gcstring& TargetFileName,
                               const Corvane::GenICam::gcstring& InjectedFileName,
                               const Corvane::GenICam::gcstring& OutputFileName) = 0;
    virtual void ExtractIndependentSubtree(const Corvane::GenICam::gcstring& XMLData,
                                           const Corvane::GenICam::gcstring& InjectXMLData,
                                           const Corvane::GenICam::gcstring& SubTreeRootNodeName,
                                           Corvane::GenICam::gcstring& ExtractedSubtree) = 0;
    virtual void GetSupportedSchemaVersions(Corvane::GenICam::gcstring_vector& SchemaVersions) const = 0;
    virtual void ClearAllNodes() = 0;

protected:
    virtual ~INodeMapDyn() {}
};

}  // namespace GenApi
}  // namespace Corvane
