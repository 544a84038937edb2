// Nodes whose value lives in a register space reached through a port: Port, Register, IntReg,
// MaskedIntReg (and the StructEntry nodes of a StructReg), FloatReg and StringReg.
//
// A register's address is the sum of its <Address> values, the values of its <pAddress> nodes
// (and inline <IntSwissKnife> addresses) and, for each <pIndex>, the index times its Offset
// (or pOffset, or the register length). Registers are read and written whole, with their
// declared length and endianness, and cached according to <Cachable>.
#pragma once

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

private:
    IPort* m_external = nullptr;
    std::string m_chunkId;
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
    bool Overlaps(int64_t address, int64_t length);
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

}  // namespace Corvane::GenApi::impl
