// Helpers shared by the GenApi engine tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Corvane/Exception.h"
#include "Corvane/GenApi/GenApi.h"

namespace GenApiTest {

inline std::string DataPath(const std::string& name) { return std::string(TERVOLO_TEST_DATA_DIR) + "/genapi/" + name; }

// Runs f and returns the Corvane::Exception it threw (fails the test when it throws none).
inline Corvane::Exception Catch(const std::function<void()>& f) {
    try {
        f();
    } catch (const Corvane::Exception& e) {
        return e;
    }
    ADD_FAILURE() << "no Corvane::Exception was thrown";
    return Corvane::Exception();
}

inline std::string Message(const std::function<void()>& f) { return Catch(f).GetErrorMessage(); }

// A description around the given nodes, with a Device port.
inline std::string Describe(const std::string& nodes, const std::string& schema = "1_1") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<RegisterDescription ModelName=\"TestModel\" VendorName=\"Tervolo\" StandardNameSpace=\"None\"\n"
           "  SchemaMajorVersion=\"1\" SchemaMinorVersion=\"" +
           schema.substr(2) +
           "\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" MinorVersion=\"2\" SubMinorVersion=\"3\"\n"
           "  ProductGuid=\"p\" VersionGuid=\"v\" xmlns=\"http://www.genicam.org/GenApi/Version_" +
           schema + "\">\n" + nodes + "\n  <Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

// Counts the calls of a node callback.
struct Counter {
    int calls = 0;
    void operator()(Corvane::GenApi::INode*) { ++calls; }
};

}  // namespace GenApiTest
