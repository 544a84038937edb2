// Floating-point features.
#pragma once

#include "Corvane/GenApi/IValue.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IFloat : virtual public IValue {
    // Writes the value; the device applies it at once.
    // @param Value  The new value, between GetMin() and GetMax().
    // @param Verify  True to check the access mode and the range before writing.
    // @throws GENICAM_ERR_OUT_OF_RANGE outside the range.
    // @throws GENICAM_ERR_ACCESS when the node is not writable (NI, NA or RO; for example a locked
    //     setting while streaming).
    virtual void SetValue(double Value, bool Verify = true) = 0;
    // Same as SetValue(Value).
    virtual IFloat& operator=(double Value) = 0;
    // Reads the current value.
    // @param Verify  True to check the value after reading it (range, access).
    // @param IgnoreCache  True to read from the device even when a cached value exists.
    // @throws GENICAM_ERR_ACCESS when the node is not readable (access mode NI, NA or WO; for a camera
    //     feature, also before Init() and after DeInit()).
    // @return The value, in the unit GetUnit() names.
    virtual double GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    // Same as GetValue().
    virtual double operator()() = 0;
    // Same as GetValue().
    virtual double operator*() = 0;
    // Smallest value the node accepts now (it may follow other features).
    // @throws GENICAM_ERR_ACCESS when the node is not readable (access mode NI, NA or WO; for a camera
    //     feature, also before Init() and after DeInit()).
    virtual double GetMin() = 0;
    // Largest value the node accepts now (it may follow other features).
    // @throws GENICAM_ERR_ACCESS when the node is not readable (access mode NI, NA or WO; for a camera
    //     feature, also before Init() and after DeInit()).
    virtual double GetMax() = 0;
    // Whether the node accepts only values on a fixed step.
    virtual bool HasInc() = 0;
    // How valid values are spaced: noIncrement, fixedIncrement or listIncrement.
    virtual EIncMode GetIncMode() = 0;
    // Step between valid values (with fixedIncrement).
    virtual double GetInc() = 0;
    // The valid values, with listIncrement; empty otherwise.
    // @param bounded  True to keep only the values between GetMin() and GetMax().
    virtual double_autovector_t GetListOfValidValues(bool bounded = true) = 0;
    // How the value is best shown: Linear, Logarithmic, Boolean, PureNumber, HexNumber, IPV4Address,
    // MACAddress...
    virtual ERepresentation GetRepresentation() = 0;
    // Unit of the value ("us", "dB", "px"...), or empty.
    virtual Corvane::GenICam::gcstring GetUnit() const = 0;
    // Whether the value is best shown fixed, scientific or automatic.
    virtual EDisplayNotation GetDisplayNotation() const = 0;
    // Digits the value is best shown with.
    virtual int64_t GetDisplayPrecision() const = 0;
    // Narrows the range from below for this process (never widens it).
    // @param Value  The new lower bound.
    virtual void ImposeMin(double Value) = 0;
    // Narrows the range from above for this process (never widens it).
    // @param Value  The new upper bound.
    virtual void ImposeMax(double Value) = 0;

protected:
    // Owned by the node map.
    virtual ~IFloat() {}
};

}  // namespace GenApi
}  // namespace Corvane
