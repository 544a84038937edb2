// Nodes whose value lives in a register space reached through a port: Port, Register, IntReg,
// MaskedIntReg (and the StructEntry nodes of a StructReg), FloatReg and StringReg.
//
// A register's address is the sum of its <Address> values, the values of its <pAddress> nodes
// (and inline <IntSwissKnife> addresses) and, for each <pIndex>, the index times its Offset
// (or pOffset, or the register length). Registers are read and written whole, with their
// declared length and endianness, and cached according to <Cachable>.
#pragma once

#include <algorithm>

#include <vector>

#include "genapi/ValueFacades.h"

namespace Corvane::GenApi::impl {

class RegisterBase;

class PortImpl : public NodeImpl, public virtual IPort {
public:
    PortImpl(NodeMapImpl& map, PropertyReader& props);
    EAccessMode NaturalAccessMode() const override;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIPort; }
    void Read(void* pBuffer, int64_t Address, int64_t Length) override;
    void Write(const void* pBuffer, int64_t Address, int64_t Length) override;

    void ConnectTo(IPort* port) { m_external = port; }
    IPort* External() const { return m_external; }
    const std::string& ChunkId() const { return m_chunkId; }
    // Port access on behalf of a register node of this map.
    void ReadFor(void* buffer, int64_t address, int64_t length);
    void WriteFor(const void* buffer, int64_t address, int64_t length, NodeImpl* writer);

    std::vector<RegisterBase*> registers;

    // Calls f(register) for every register of this port whose range overlaps
    // [address, address + length). Registers at a fixed address and length are found through
    // an index sorted by address (built on first use, after linking), so a write costs a
    // binary search instead of a pass over every register; the others are checked one by one.
    template <class F>
    void ForEachOverlapping(int64_t address, int64_t length, F&& f);

private:
    void BuildOverlapIndex();

    IPort* m_external = nullptr;
    std::string m_chunkId;
    struct Fixed {
        int64_t address, end;
        RegisterBase* node;
    };
    std::vector<Fixed> m_fixed;  // sorted by address
    std::vector<RegisterBase*> m_moving;
    int64_t m_longestFixed = 0;
    size_t m_indexedCount = SIZE_MAX;  // `registers` size the index was built for
};

class RegisterBase : public NodeImpl, public virtual IRegister {
public:
    RegisterBase(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override;
    bool IsTerminal() const override { return true; }
    void InvalidateCache() override { m_cacheValid = false; }
    ECachingMode OwnCachingMode() const override { return m_caching; }

    // IRegister
    void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) override;
    void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) override;
    int64_t GetLength() override;
    int64_t GetAddress() override;

    int64_t Address();
    int64_t Length();
    // The whole register, from the cache when it is valid.
    const std::vector<uint8_t>& ReadRegister(bool ignoreCache);
    // Writes the whole register.
    void WriteRegister(const std::vector<uint8_t>& bytes);
    // True when the register's last known range overlaps [address, address + length).
    bool Overlaps(int64_t address, int64_t length) {
        if (m_lastAddress < 0 && !LearnRange()) return false;
        return m_lastAddress < address + length && address < m_lastAddress + m_lastLength;
    }
    // True when address and length are constants of the description.
    bool HasFixedRange() const { return m_addressRefs.empty() && m_indexes.empty() && !m_lengthRef && m_length > 0; }
    bool CacheValid() const { return m_cacheValid; }

protected:
    struct Index {
        RefName name;
        ValueRef ref;
        int64_t offset = 0;
        bool hasOffset = false;
        RefName offsetName;
        ValueRef offsetRef;
    };

    std::vector<int64_t> m_addresses;
    std::vector<RefName> m_addressNames;
    std::vector<ValueRef> m_addressRefs;
    std::vector<Index> m_indexes;
    int64_t m_length = -1;
    RefName m_lengthName;
    ValueRef m_lengthRef;
    EAccessMode m_accessMode = RO;
    RefName m_portName;
    PortImpl* m_port = nullptr;
    ECachingMode m_caching = WriteThrough;

    std::vector<uint8_t> m_cache;
    bool m_cacheValid = false;
    int64_t m_cacheAddress = -1;
    int64_t m_lastAddress = -1, m_lastLength = 0;
    bool LearnRange();  // computes the range once; false when it cannot be computed
};

class RegisterImpl : public RegisterBase {
public:
    RegisterImpl(NodeMapImpl& map, PropertyReader& props) : RegisterBase(map, props) {}
    INode* GetNode() override { return this; }
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override;
    bool IsValueCacheValid() const override { return m_cacheValid; }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIRegister; }
};

class IntRegImpl : public IntegerFacade<RegisterBase> {
public:
    IntRegImpl(NodeMapImpl& map, PropertyReader& props);

protected:
    int64_t DoGetInt(bool verify, bool ignoreCache) override;
    void DoSetInt(int64_t value, bool verify) override;
    int64_t DoMin() override;
    int64_t DoMax() override;
    bool DoIsCacheValid() const override { return m_cacheValid; }

    // The register's bytes as one unsigned number.
    uint64_t Decode(const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> Encode(uint64_t value, size_t length) const;
    int64_t Bits();

    ESign m_sign = Unsigned;
    EEndianess m_endian = LittleEndian;
};

class MaskedIntRegImpl : public IntRegImpl {
public:
    MaskedIntRegImpl(NodeMapImpl& map, PropertyReader& props);

protected:
    int64_t DoGetInt(bool verify, bool ignoreCache) override;
    void DoSetInt(int64_t value, bool verify) override;
    int64_t DoMin() override;
    int64_t DoMax() override;

private:
    // The field's lowest and highest bit, counted from the register value's least significant bit.
    void Field(int& low, int& high);
    int64_t m_lsb = 0, m_msb = 0;
};

class FloatRegImpl : public FloatFacade<RegisterBase> {
public:
    FloatRegImpl(NodeMapImpl& map, PropertyReader& props);

protected:
    double DoGetFloat(bool verify, bool ignoreCache) override;
    void DoSetFloat(double value, bool verify) override;
    double DoMin() override;
    double DoMax() override;
    bool DoIsCacheValid() const override { return m_cacheValid; }

private:
    EEndianess m_endian = LittleEndian;
};

class StringRegImpl : public StringFacade<RegisterBase> {
public:
    StringRegImpl(NodeMapImpl& map, PropertyReader& props) : StringFacade<RegisterBase>(map, props) {}

protected:
    std::string DoGetString(bool verify, bool ignoreCache) override;
    void DoSetString(const std::string& value, bool verify) override;
    int64_t DoMaxLength() override { return Length(); }
    bool DoIsCacheValid() const override { return m_cacheValid; }
};

template <class F>
void PortImpl::ForEachOverlapping(int64_t address, int64_t length, F&& f) {
    if (m_indexedCount != registers.size()) BuildOverlapIndex();
    const int64_t end = address + length;
    // Candidates start before `end` and no earlier than `address - longest`.
    auto it = std::lower_bound(m_fixed.begin(), m_fixed.end(), address - m_longestFixed,
                               [](const Fixed& r, int64_t a) { return r.address < a; });
    for (; it != m_fixed.end() && it->address < end; ++it)
        if (address < it->end) f(it->node);
    for (RegisterBase* r : m_moving)
        if (r->Overlaps(address, length)) f(r);
}

}  // namespace Corvane::GenApi::impl
