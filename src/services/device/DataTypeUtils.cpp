#include "services/device/DataTypeUtils.h"

#include <algorithm>
#include <array>

bool DataTypeUtils::CmpType(std::type_index orginType, std::type_index cmpType) { return orginType == cmpType; }

bool DataTypeUtils::IsNumbericType(std::type_index type) {
    // long and long long are both 64 bits here but distinct types; either may carry a 64-bit value.
    static const std::array<std::type_index, 11> kNumeric = {
        typeid(long),        typeid(unsigned long), typeid(long long),      typeid(unsigned long long),
        typeid(int),         typeid(unsigned int),  typeid(unsigned char),  typeid(signed char),
        typeid(short),       typeid(unsigned short), typeid(engine::Decimal)};
    return std::find(kNumeric.begin(), kNumeric.end(), type) != kNumeric.end();
}

bool DataTypeUtils::IsPrecisionType(std::type_index type) { return type == typeid(double) || type == typeid(float); }
