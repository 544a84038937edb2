// Change notification: callbacks fire for the node that changed and every node that depends on
// it, on the changing thread; deregistration is safe, even from inside a callback.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "GenApiTestSupport.h"
#include "genapi/NodeMapFactory.h"

using namespace Corvane;
using namespace Corvane::GenApi;
using namespace Corvane::GenApi::impl;
using GenApiTest::Catch;
using GenApiTest::Describe;

namespace {

// Checks which callbacks a change sets off, how often, and on which thread. The description below
// links its nodes in different ways: by value, limit, formula variable, index, lock, invalidator
// and polling time. A test registers callbacks on some nodes, changes or invalidates a node, and
// then compares counters that the callbacks raised during that call. The later tests cover the
// life of a registration, including removal from inside a callback, exceptions, destruction of the
// map and use from several threads.
const char* const kNodes = R"(
  <Integer Name="Width"><pValue>WidthReg</pValue><Min>16</Min><pMax>WidthMax</pMax></Integer>
  <IntReg Name="WidthReg"><Address>0x0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <IntReg Name="SensorWidth"><Address>0x4</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort></IntReg>
  <IntSwissKnife Name="WidthMax"><pVariable Name="S">SensorWidth</pVariable><pVariable Name="X">OffsetX</pVariable>
    <Formula>S - X</Formula></IntSwissKnife>
  <Integer Name="OffsetX"><Value>0</Value></Integer>
  <IntReg Name="PayloadSize"><Address>0x8</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
    <pInvalidator>Width</pInvalidator></IntReg>
  <Converter Name="WidthScaled"><FormulaTo>FROM</FormulaTo><FormulaFrom>TO * 2</FormulaFrom><pValue>Width</pValue></Converter>
  <Enumeration Name="GainSelector">
    <EnumEntry Name="Red"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Blue"><Value>1</Value></EnumEntry>
    <Value>0</Value><pSelected>Gain</pSelected>
  </Enumeration>
  <IntReg Name="Gain"><pIndex>GainSelector</pIndex><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort></IntReg>
  <Boolean Name="Lock"><Value>0</Value></Boolean>
  <Integer Name="Locked"><Value>1</Value><pIsLocked>Lock</pIsLocked></Integer>
  <IntReg Name="Temperature"><Address>0x30</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
    <PollingTime>100</PollingTime></IntReg>
  <Integer Name="Unrelated"><Value>0</Value></Integer>
)";

// Gives each test its own map over its own registers. The space is declared before the map and so
// outlives it.
class Callbacks : public ::testing::Test {
protected:
    void SetUp() override {
        // The registers are filled before the map exists, so these writes set off no callback. The
        // sensor width of 1024 makes WidthMax 1024 while OffsetX is 0, and Width starts at 640.
        space.WriteUInt(0x4, 4, 1024);
        space.WriteUInt(0x0, 4, 640);
        map = CreateConnectedNodeMap(Describe(kNodes), space);
    }
    INode* Node(const char* name) { return map->GetNode(name); }
    // Registers a counting callback on each node; returns the counters.
    std::vector<std::shared_ptr<int>> Watch(const std::vector<const char*>& names) {
        std::vector<std::shared_ptr<int>> counters;
        for (const char* name : names) {
            // The counter is shared by the callback and the returned vector, since the callback
            // lives on in the map after this function has returned.
            auto count = std::make_shared<int>(0);
            handles.push_back(Register(Node(name), [count](INode*) { ++*count; }));
            counters.push_back(count);
        }
        return counters;
    }

    RegisterSpace space{0x100};
    std::unique_ptr<NodeMapImpl> map;
    std::vector<CallbackHandleType> handles;
};

TEST_F(Callbacks, DependentsOfAChangedNodeAreNotified) {
    auto counts = Watch({"Width", "WidthReg", "PayloadSize", "WidthScaled", "WidthMax", "Unrelated"});
    // One write counts once per node, even where a node can be reached over more than one link.
    // Expecting exactly 1 guards against duplicate calls as well as missing ones.
    GetInteger(*map, "Width").SetValue(320);
    EXPECT_EQ(*counts[0], 1);  // Width itself
    EXPECT_EQ(*counts[1], 1);  // the register it writes
    EXPECT_EQ(*counts[2], 1);  // invalidated by Width
    EXPECT_EQ(*counts[3], 1);  // converter reading Width
    EXPECT_EQ(*counts[4], 0);  // WidthMax does not depend on Width
    EXPECT_EQ(*counts[5], 0);

    // The change travels two links: OffsetX feeds the formula of WidthMax, which is the maximum of
    // Width. The new limit is 1024 - 100 = 924.
    GetInteger(*map, "OffsetX").SetValue(100);
    EXPECT_EQ(*counts[4], 1);  // the formula reads OffsetX
    EXPECT_EQ(*counts[0], 2);  // Width's maximum depends on WidthMax
    EXPECT_EQ(GetInteger(*map, "Width").GetMax(), 924);
}

TEST_F(Callbacks, SelectorsLocksAndInvalidation) {
    auto counts = Watch({"Gain", "Locked"});
    GetEnumeration(*map, "GainSelector").FromString("Blue");
    EXPECT_EQ(*counts[0], 1);
    // The index adds one register length per step: 0x20 + 1 * 4 = 0x24. Gain is notified because
    // it now stands for another register.
    EXPECT_EQ(GetRegister(*map, "Gain").GetAddress(), 0x24);
    GetBoolean(*map, "Lock").SetValue(true);
    EXPECT_EQ(*counts[1], 1);
    EXPECT_EQ(Node("Locked")->GetAccessMode(), RO);
    // Invalidating reports a possible change, so callbacks run although no value was written.
    Node("Gain")->InvalidateNode();
    EXPECT_EQ(*counts[0], 2);
    // Reaches all nodes of the map, each watched one once more, so both counters go up by one.
    map->InvalidateNodes();
    EXPECT_EQ(*counts[0], 3);
    EXPECT_EQ(*counts[1], 2);
}

TEST_F(Callbacks, PollingInvalidatesPolledNodes) {
    auto counts = Watch({"Temperature"});
    // The write goes to the space, not through a node, and still notifies the nodes on that
    // address. Without this, the read below could return a cached value.
    space.WriteUInt(0x30, 4, 40);
    EXPECT_EQ(*counts[0], 1);  // the device wrote the register
    EXPECT_EQ(GetInteger(*map, "Temperature").GetValue(), 40);
    // Elapsed time adds up over calls. After 60 the polling time of 100 has not passed; the second
    // call brings the sum to 120 and the node is invalidated.
    map->Poll(60);
    EXPECT_EQ(*counts[0], 1);
    map->Poll(60);
    EXPECT_EQ(*counts[0], 2);
}

TEST_F(Callbacks, CallbacksRunOnTheChangingThread) {
    std::thread::id seen;
    Register(Node("Unrelated"), [&](INode*) { seen = std::this_thread::get_id(); });
    std::thread worker([&] { GetInteger(*map, "Unrelated").SetValue(1); });
    // The ID has to be taken before join, after which the thread object no longer represents a
    // thread. The join also makes sure seen is written before it is read.
    const std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(seen, workerId);
}

TEST_F(Callbacks, DeregisteredCallbacksAreNeverCalled) {
    int calls = 0;
    const CallbackHandleType h = Register(Node("Unrelated"), [&](INode*) { ++calls; });
    GetInteger(*map, "Unrelated").SetValue(1);
    EXPECT_TRUE(Node("Unrelated")->DeregisterCallback(h));
    // The first removal used up the handle, so a second one reports false and does nothing else.
    EXPECT_FALSE(Node("Unrelated")->DeregisterCallback(h));
    GetInteger(*map, "Unrelated").SetValue(2);
    EXPECT_EQ(calls, 1);
    Deregister(h);  // already gone: ignored

    const CallbackHandleType other = Register(Node("Unrelated"), [&](INode*) { ++calls; });
    // A refused removal leaves the callback in place, so the handle still works in the general
    // Deregister that follows.
    EXPECT_FALSE(Node("Width")->DeregisterCallback(other));  // not that node's
    Deregister(other);
    GetInteger(*map, "Unrelated").SetValue(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(Callbacks, ACallbackMayDeregisterItselfAndOthers) {
    int first = 0, second = 0;
    // Declared ahead of the callbacks, which capture them by reference: the first one runs only
    // after both handles have been assigned.
    CallbackHandleType h1 = 0, h2 = 0;
    h1 = Register(Node("Unrelated"), [&](INode*) {
        ++first;
        // After removing itself the callback still uses its captures to reach h2, so the callable
        // has to stay alive until this call returns.
        Deregister(h1);
        Deregister(h2);
    });
    h2 = Register(Node("Unrelated"), [&](INode*) { ++second; });
    GetInteger(*map, "Unrelated").SetValue(1);
    GetInteger(*map, "Unrelated").SetValue(2);
    EXPECT_EQ(first, 1);
    // Zero even for the first change: a callback removed by an earlier one in the same round is
    // skipped.
    EXPECT_EQ(second, 0);
}

TEST_F(Callbacks, ACallbackMayChangeOtherNodes) {
    int offsetCalls = 0;
    // A write from inside a callback starts a notification of its own, which has to finish without
    // blocking on the outer one.
    Register(Node("Unrelated"), [&](INode*) { GetInteger(*map, "OffsetX").SetValue(8); });
    Register(Node("OffsetX"), [&](INode*) { ++offsetCalls; });
    GetInteger(*map, "Unrelated").SetValue(1);
    EXPECT_EQ(offsetCalls, 1);
    EXPECT_EQ(GetInteger(*map, "OffsetX").GetValue(), 8);
}

TEST_F(Callbacks, AnExceptionFromACallbackReachesTheCaller) {
    int later = 0;
    Register(Node("Unrelated"), [](INode*) { throw std::runtime_error("from the callback"); });
    Register(Node("Unrelated"), [&](INode*) { ++later; });
    // The exception is passed on only after the remaining callbacks have run. The write itself is
    // not undone, so the node keeps the value 1.
    EXPECT_THROW(GetInteger(*map, "Unrelated").SetValue(1), std::runtime_error);
    EXPECT_EQ(later, 1);  // the other callbacks still ran
    EXPECT_EQ(GetInteger(*map, "Unrelated").GetValue(), 1);
}

TEST_F(Callbacks, DestroyingTheMapDisposesOfItsCallbacks) {
    // Reports its own destruction through a flag that lives in the test, because the object is
    // gone by the time of the check.
    struct Probe : CNodeCallback {
        Probe(INode* n, bool& destroyed) : CNodeCallback(n, cbPostInsideLock), m_destroyed(destroyed) {}
        void operator()(ECallbackType) const override {}
        void Destroy() override {
            // The flag is set first: after delete this the member reference may no longer be used.
            m_destroyed = true;
            delete this;
        }
        bool& m_destroyed;
    };
    bool destroyed = false;
    const CallbackHandleType h = Node("Unrelated")->RegisterCallback(new Probe(Node("Unrelated"), destroyed));
    map.reset();
    EXPECT_TRUE(destroyed);
    // The handle alone must be enough to find that the registration is over, since the node it
    // belonged to no longer exists.
    Deregister(h);  // the map is gone: ignored
}

TEST_F(Callbacks, TheBindingsNodeCallbackUndoesRegistrationsLastInFirstOut) {
    struct Recorder : NodeCallback {
        std::vector<std::string> seen;
        void CallbackFunction(INode* node) override { seen.push_back(node->GetName().c_str()); }
    } recorder;
    RegisterNodeCallback(Node("OffsetX"), recorder);
    RegisterNodeCallback(Node("Unrelated"), recorder);
    // Takes back one registration per call, the latest first. After this the write to Unrelated
    // goes unrecorded while the one to OffsetX is still seen.
    DeregisterNodeCallback(recorder);  // removes the Unrelated registration
    GetInteger(*map, "Unrelated").SetValue(5);
    GetInteger(*map, "OffsetX").SetValue(5);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0], "OffsetX");
    DeregisterNodeCallback(recorder);
    // Both registrations are used up, so one more call is an error, unlike the plain Deregister,
    // which ignores a spent handle.
    const Exception e = Catch([&] { DeregisterNodeCallback(recorder); });
    EXPECT_EQ(e.GetError(), CORVANE_ERR_NOT_INITIALIZED);
    EXPECT_STREQ(e.GetErrorMessage(), "Callback function already deregistered.");
}

TEST_F(Callbacks, ConcurrentWritersReadersAndRegistrations) {
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Width stays between 16 and 16 + 16 * 19 = 320. OffsetX is at most 7, which keeps
                // the maximum at 1017 or more, so no interleaving makes a write fail its range
                // check.
                GetInteger(*map, "Width").SetValue(16 + 16 * ((i + t) % 20));
                GetInteger(*map, "OffsetX").SetValue(i % 8);
                (void)GetInteger(*map, "PayloadSize").GetValue();
            }
        });
    threads.emplace_back([&] {
        while (!stop) {
            // Adds and removes callbacks on a register the writers keep changing, so registration
            // overlaps with running notifications.
            const CallbackHandleType h = Register(Node("WidthReg"), [&](INode*) { ++calls; });
            std::this_thread::yield();
            Deregister(h);
        }
    });
    threads.emplace_back([&] {
        while (!stop) (void)GetFloat(*map, "WidthScaled").GetValue();
    });
    threads[0].join();
    threads[1].join();
    // The other two threads loop until they see this flag, so it must be set before they are
    // joined, and only after the writers are done.
    stop = true;
    threads[2].join();
    threads[3].join();
    const int64_t width = GetInteger(*map, "Width").GetValue();
    // The writers end on 320 and 16, and either may come last. The test therefore compares node,
    // register and converter with each other instead of with a fixed number.
    EXPECT_EQ(static_cast<int64_t>(space.ReadUInt(0, 4)), width);
    EXPECT_DOUBLE_EQ(GetFloat(*map, "WidthScaled").GetValue(), 2.0 * width);
}

}  // namespace
