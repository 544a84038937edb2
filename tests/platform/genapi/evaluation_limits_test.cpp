// Hostile descriptions: nesting that would exhaust the stack is refused with an error naming
// the node, and evaluation stays linear in the size of the description.
#include <atomic>
#include <string>

#include "GenApiTestSupport.h"
#include "genapi/NodeMapFactory.h"

using namespace Corvane;
using namespace Corvane::GenApi;
using namespace Corvane::GenApi::impl;
using GenApiTest::Catch;
using GenApiTest::Describe;

namespace {

// "K7" and the like (built by appending: GCC 12 warns wrongly about literal + temporary).
std::string Name(const char* prefix, int i) {
    std::string name(prefix);
    name += std::to_string(i);
    return name;
}

std::string SwissKnife(const std::string& name, const std::string& formula, const std::string& variables = "") {
    return "<IntSwissKnife Name=\"" + name + "\">" + variables + "<Formula>" + formula + "</Formula></IntSwissKnife>\n";
}

std::string Repeat(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

// A chain of n IntSwissKnife nodes K0 <- K1 <- ... each adding one to the next; the last is 1.
std::string SwissKnifeChain(int n) {
    std::string nodes;
    for (int i = 0; i + 1 < n; ++i)
        nodes += SwissKnife(Name("K", i), "X + 1",
                            "<pVariable Name=\"X\">" + Name("K", i + 1) + "</pVariable>");
    nodes += SwissKnife(Name("K", n - 1), "1");
    return nodes;
}

struct Hostile {
    const char* what;
    std::string nodes;
    const char* expected;  // part of the error message
};

class HostileDescriptions : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileDescriptions, AreRefusedWithAnErrorNamingTheNode) {
    const Exception e = Catch([&] { CreateNodeMapFromXml(Describe(GetParam().nodes)); });
    EXPECT_EQ(e.GetError(), GENICAM_ERR_INVALID_ARGUMENT);
    const std::string message = e.GetErrorMessage();
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
    EXPECT_NE(message.find("'K"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, HostileDescriptions,
    ::testing::Values(
        Hostile{"parentheses", SwissKnife("K0", Repeat("(", 20000) + "1" + Repeat(")", 20000)), "nests deeper than"},
        Hostile{"unary", SwissKnife("K0", Repeat("-", 100000) + "1"), "nests deeper than"},
        Hostile{"power", SwissKnife("K0", Repeat("2**", 100000) + "1"), "nests deeper than"},
        Hostile{"conditional", SwissKnife("K0", Repeat("1?", 50000) + "1" + Repeat(":1", 50000)), "nests deeper than"},
        Hostile{"sum", SwissKnife("K0", Repeat("1+", 500000) + "1"), "levels of operations"},
        Hostile{"chain", SwissKnifeChain(20000), "chain of more than 256 references"}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.what); });

TEST(EvaluationLimits, FormulasAndChainsWithinTheLimitsWork) {
    auto map = CreateNodeMapFromXml(Describe(SwissKnifeChain(250) +
                                             SwissKnife("Deep", Repeat("(", 100) + "7" + Repeat(")", 100)) +
                                             SwissKnife("Long", Repeat("1+", 1000) + "1")));
    EXPECT_EQ(GetInteger(*map, "K0").GetValue(), 250);
    EXPECT_EQ(GetInteger(*map, "Deep").GetValue(), 7);
    EXPECT_EQ(GetInteger(*map, "Long").GetValue(), 1001);
}

TEST(EvaluationLimits, DeepFormulasAlongALongChainAreRefusedWhenEvaluated) {
    // Each level is within the limits, together they would need tens of megabytes of stack.
    std::string nodes;
    std::string sum = "X";
    sum += Repeat(" + 0", 1000);
    for (int i = 0; i + 1 < 250; ++i)
        nodes += SwissKnife(Name("K", i), sum, "<pVariable Name=\"X\">" + Name("K", i + 1) + "</pVariable>");
    nodes += SwissKnife("K249", "1");
    auto map = CreateNodeMapFromXml(Describe(nodes));
    const Exception e = Catch([&] { GetInteger(*map, "K0").GetValue(); });
    EXPECT_EQ(e.GetError(), GENICAM_ERR_RUN_TIME);
    EXPECT_NE(std::string(e.GetErrorMessage()).find("nests too deeply"), std::string::npos) << e.GetErrorMessage();
    EXPECT_EQ(GetInteger(*map, "K248").GetValue(), 1);  // the end of the chain is evaluated
}

// Counts the reads of the register at kFlagAddress.
class CountingSpace : public RegisterSpace {
public:
    static constexpr int64_t kFlagAddress = 0x10;
    CountingSpace() : RegisterSpace(0x100) { WriteUInt(kFlagAddress, 4, 1); }
    void Read(void* buffer, int64_t address, int64_t length) override {
        if (address == kFlagAddress) ++flagReads;
        RegisterSpace::Read(buffer, address, length);
    }
    std::atomic<int> flagReads{0};
};

const char* const kFlag =
    "<IntReg Name=\"Flag\"><Address>0x10</Address><Length>4</Length><AccessMode>RO</AccessMode>"
    "<pPort>Device</pPort><Cachable>NoCache</Cachable></IntReg>\n"
    "<IntReg Name=\"Store\"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>"
    "<pPort>Device</pPort><pIsAvailable>Flag</pIsAvailable></IntReg>\n";

// N0 .. N<n-1>, each linked to the next by the given property; the last links to target.
std::string Chain(int n, const std::string& property, const std::string& value, const std::string& target) {
    std::string nodes;
    for (int i = 0; i < n; ++i)
        nodes += "<Integer Name=\"" + Name("N", i) + "\">" + value + "<" + property + ">" +
                 (i + 1 < n ? Name("N", i + 1) : target) + "</" + property + "></Integer>\n";
    return nodes;
}

TEST(EvaluationCost, AChainOfExpressionsReadsItsVariableOnce) {
    // Each expression uses the previous one twice: evaluated naively, the variable is read 2^n times.
    std::string expressions = "<Expression Name=\"E0\">X</Expression>";
    for (int i = 1; i <= 20; ++i)
        expressions += "<Expression Name=\"" + Name("E", i) + "\">(" + Name("E", i - 1) + " + " + Name("E", i - 1) +
                       ") / 2</Expression>";
    CountingSpace space;
    auto map = CreateConnectedNodeMap(
        Describe(std::string(kFlag) + SwissKnife("K0", "E20", "<pVariable Name=\"X\">Flag</pVariable>" + expressions)),
        space);
    space.flagReads = 0;
    EXPECT_EQ(GetInteger(*map, "K0").GetValue(), 1);
    EXPECT_LE(space.flagReads.load(), 2);
}

TEST(EvaluationCost, AChainOfAvailabilityReadsEveryNodeOnce) {
    // Each node is available when the next one is readable and not zero: evaluated naively, the
    // flag at the end is read 2^n times.
    CountingSpace space;
    auto map = CreateConnectedNodeMap(Describe(std::string(kFlag) + Chain(24, "pIsAvailable", "<Value>1</Value>", "Store")),
                                      space);
    GetInteger(*map, "Store").SetValue(3);
    space.flagReads = 0;
    EXPECT_EQ(GetNode(*map, "N0").GetAccessMode(), RW);
    EXPECT_LE(space.flagReads.load(), 2);
    space.WriteUInt(CountingSpace::kFlagAddress, 4, 0);  // behind the map's back: seen by the next call
    EXPECT_EQ(GetNode(*map, "N0").GetAccessMode(), NA);
}

TEST(EvaluationCost, AChainOfValuesChecksAccessOncePerOperation) {
    // Each node reads and writes the next one: checking the access mode at every level anew
    // costs n^2 reads of the flag.
    CountingSpace space;
    auto map = CreateConnectedNodeMap(Describe(std::string(kFlag) + Chain(200, "pValue", "", "Store")), space);
    space.flagReads = 0;
    GetInteger(*map, "N0").SetValue(42);
    EXPECT_LE(space.flagReads.load(), 4);
    space.flagReads = 0;
    EXPECT_EQ(GetInteger(*map, "N0").GetValue(), 42);
    EXPECT_EQ(GetInteger(*map, "N199").GetValue(), 42);
    EXPECT_LE(space.flagReads.load(), 4);
    EXPECT_EQ(space.ReadUInt(0x20, 4), 42u);
}

TEST(EvaluationCost, AChangeWithinAnOperationIsSeen) {
    // Writing a selector-like node inside one operation must not leave stale memoised values.
    auto map = CreateNodeMapFromXml(Describe(
        "<Integer Name=\"A\"><Value>1</Value></Integer>"
        "<Converter Name=\"C\"><FormulaTo>FROM</FormulaTo><FormulaFrom>TO * 2</FormulaFrom><pValue>A</pValue></Converter>" +
        SwissKnife("S", "X * 10", "<pVariable Name=\"X\">A</pVariable>")));
    EXPECT_EQ(GetInteger(*map, "S").GetValue(), 10);
    GetFloat(*map, "C").SetValue(8);
    EXPECT_EQ(GetInteger(*map, "A").GetValue(), 8);
    EXPECT_EQ(GetInteger(*map, "S").GetValue(), 80);
    EXPECT_DOUBLE_EQ(GetFloat(*map, "C").GetValue(), 16);
}

}  // namespace
