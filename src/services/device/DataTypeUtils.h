#pragma once
// Type tests for parameter values. The analytics forwarding uses them to pick
// the kind of each event parameter: numeric values go out as signed 64-bit
// integers, precision values as 64-bit floats, everything else as text.
#include <cstdint>
#include <typeindex>
#include <typeinfo>

namespace engine {

/// A base-10 decimal number (a scaled integer: value = units / 10^scale), exact where a float is not.
/// It exists so that a parameter of decimal kind has a type to be recognised by; analytics
/// sends it as an integer, like the other numeric types.
struct Decimal {
    std::int64_t units = 0;
    std::int32_t scale = 0;
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

}  // namespace engine

class DataTypeUtils {
public:
    DataTypeUtils() = delete;

    /// True when both denote the same type.
    static bool CmpType(std::type_index orginType, std::type_index cmpType);
    /// True for the 8-, 16-, 32- and 64-bit integers, signed and unsigned, and engine::Decimal.
    /// Plain char and bool are not numbers here.
    static bool IsNumbericType(std::type_index type);
    /// True for float and double.
    static bool IsPrecisionType(std::type_index type);

    template <class T>
    static bool IsNumbericType() { return IsNumbericType(typeid(T)); }
    template <class T>
    static bool IsPrecisionType() { return IsPrecisionType(typeid(T)); }
};
