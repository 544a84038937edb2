// A node map that is filled from a GenICam XML description.
#pragma once

#include "Corvane/GenApi/INodeMap.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API INodeMapDyn : virtual public INodeMap {
    // Builds the nodes of the map from an XML description file.
    // @param FileName  path of the .xml file
    // @throws GENICAM_ERR_ACCESS when a file cannot be opened or read
    // @throws GENICAM_ERR_INVALID_ARGUMENT when the description is not a valid one
    // @throws GENICAM_ERR_LOGICAL when the map already holds a description (ClearAllNodes first)
    virtual void LoadXMLFromFile(const Corvane::GenICam::gcstring& FileName) = 0;
    // Builds the nodes from an XML description file, with the nodes of a second file injected
    // into it.
    // @param TargetFileName  path of the main description
    // @param InjectFileName  path of the description whose nodes are injected
    // @throws GENICAM_ERR_ACCESS when a file cannot be opened or read
    // @throws GENICAM_ERR_INVALID_ARGUMENT when the description is not a valid one
    // @throws GENICAM_ERR_LOGICAL when the map already holds a description (ClearAllNodes first)
    virtual void LoadXMLFromFileInject(const Corvane::GenICam::gcstring& TargetFileName,
                                       const Corvane::GenICam::gcstring& InjectFileName) = 0;
    // Builds the nodes of the map from an XML description held in memory.
    // @param XMLData  the XML text
    // @throws GENICAM_ERR_INVALID_ARGUMENT when the description is not a valid one
    // @throws GENICAM_ERR_LOGICAL when the map already holds a description (ClearAllNodes first)
    virtual void LoadXMLFromString(const Corvane::GenICam::gcstring& XMLData) = 0;
    // Builds the nodes from an XML description in memory, with the nodes of a second one
    // injected into it.
    // @param TargetXMLData  the main XML text
    // @param InjectXMLData  the XML text whose nodes are injected
    // @throws GENICAM_ERR_INVALID_ARGUMENT when the description is not a valid one
    // @throws GENICAM_ERR_LOGICAL when the map already holds a description (ClearAllNodes first)
    virtual void LoadXMLFromStringInject(const Corvane::GenICam::gcstring& TargetXMLData,
                                         const Corvane::GenICam::gcstring& InjectXMLData) = 0;
    // Builds the nodes of the map from the XML description inside a ZIP archive file.
    // @param ZipFileName  path of the .zip file
    // @throws GENICAM_ERR_INVALID_ARGUMENT when the description is not a valid one
    // @throws GENICAM_ERR_LOGICAL when the map already holds a description (ClearAllNodes first)
    virtual void LoadXMLFromZIPFile(const Corvane::GenICam::gcstring& ZipFileName) = 0;
    // Builds the nodes of the map from the XML description inside a ZIP archive in memory.
    // @param zipData  the archive bytes
    // @param zipSize  size of the archive in bytes
    // @throws GENICAM_ERR_INVALID_ARGUMENT when the description is not a valid one
    // @throws GENICAM_ERR_LOGICAL when the map already holds a description (ClearAllNodes first)
    virtual void LoadXMLFromZIPData(const void* zipData, size_t zipSize) = 0;
    // Checks an XML description file by building it, then writes it to another file. The map
    // itself is left as it is.
    // @param XMLFileName  path of the description
    // @param StyleSheetFileName  must be empty: style sheets are not applied
    // @param OutputFileName  path of the file written
    // @param XMLValidation  validation flags (xv...); the description is always built in full
    // @throws GENICAM_ERR_INVALID_ARGUMENT for a style sheet, or a description that is not valid
    // @throws GENICAM_ERR_ACCESS when a file cannot be opened or read
    virtual void PreprocessXMLFromFile(const Corvane::GenICam::gcstring& XMLFileName,
                                       const Corvane::GenICam::gcstring& StyleSheetFileName,
                                       const Corvane::GenICam::gcstring& OutputFileName,
                                       const uint32_t XMLValidation = xvDefault) = 0;
    // Like PreprocessXMLFromFile, for the XML description inside a ZIP archive file.
    // @param ZipFileName  path of the .zip file
    // @param StyleSheetFileName  must be empty: style sheets are not applied
    // @param OutputFileName  path of the XML file written
    // @param XMLValidation  validation flags (xv...); the description is always built in full
    // @throws GENICAM_ERR_INVALID_ARGUMENT for a style sheet, or a description that is not valid
    virtual void PreprocessXMLFromZIPFile(const Corvane::GenICam::gcstring& ZipFileName,
                                          const Corvane::GenICam::gcstring& StyleSheetFileName,
                                          const Corvane::GenICam::gcstring& OutputFileName,
                                          const uint32_t XMLValidation = xvDefault) = 0;
    // Writes the description of one file with the nodes of another injected into it. The map
    // itself is left as it is.
    // @param TargetFileName  path of the main description
    // @param InjectedFileName  path of the description whose nodes are injected
    // @param OutputFileName  path of the merged file written
    // @throws GENICAM_ERR_ACCESS when a file cannot be read or written
    virtual void MergeXMLFiles(const Corvane::GenICam::gcstring& TargetFileName,
                               const Corvane::GenICam::gcstring& InjectedFileName,
                               const Corvane::GenICam::gcstring& OutputFileName) = 0;
    // The XML of one node and of every node it depends on, as a description of its own.
    // @param XMLData  the main XML text
    // @param InjectXMLData  XML text whose nodes are injected first; may be empty
    // @param SubTreeRootNodeName  name of the node at the root of the subtree
    // @param ExtractedSubtree  receives the XML of the subtree
    // @throws GENICAM_ERR_INVALID_ARGUMENT when the description has no node of that name
    virtual void ExtractIndependentSubtree(const Corvane::GenICam::gcstring& XMLData,
                                           const Corvane::GenICam::gcstring& InjectXMLData,
                                           const Corvane::GenICam::gcstring& SubTreeRootNodeName,
                                           Corvane::GenICam::gcstring& ExtractedSubtree) = 0;
    // The schema versions of XML descriptions that the map can load.
    // @param SchemaVersions  cleared, then filled with the versions ("1.0", "1.1")
    virtual void GetSupportedSchemaVersions(Corvane::GenICam::gcstring_vector& SchemaVersions) const = 0;
    // Removes every node (and its callbacks) from the map, so that another description can be
    // loaded. References to the old nodes stop working.
    virtual void ClearAllNodes() = 0;

protected:
    virtual ~INodeMapDyn() {}
};

}  // namespace GenApi
}  // namespace Corvane
