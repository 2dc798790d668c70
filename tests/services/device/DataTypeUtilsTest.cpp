/*
 * Checks how DataTypeUtils sorts C++ types into whole-number kinds and precision kinds, and how it
 * tells two types apart. A table drives the runtime checks, and two template calls cover the
 * compile-time form.
 */
#include "services/device/DataTypeUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>

namespace {
// One table row: a type and the two answers expected for it. std::type_index is used because
// std::type_info cannot be copied into a row.
struct Kind {
    std::type_index type;
    const char* name;
    bool numeric;
    bool precision;
};
}  // namespace

TEST(DataTypeUtils, ClassifiesParameterTypes) {
    // char is a type of its own, distinct from int8_t and uint8_t, so it can be non-numeric while
    // they count. No row is true in both columns, and long double, bool and the text types are
    // false in both.
    const Kind kinds[] = {
        {typeid(std::int64_t), "int64", true, false},     {typeid(std::uint64_t), "uint64", true, false},
        {typeid(long long), "long long", true, false},    {typeid(unsigned long long), "ulong long", true, false},
        {typeid(std::int32_t), "int32", true, false},     {typeid(std::uint32_t), "uint32", true, false},
        {typeid(std::int16_t), "int16", true, false},     {typeid(std::uint16_t), "uint16", true, false},
        {typeid(std::int8_t), "int8", true, false},       {typeid(std::uint8_t), "uint8", true, false},
        {typeid(engine::Decimal), "decimal", true, false}, {typeid(double), "double", false, true},
        {typeid(float), "float", false, true},            {typeid(long double), "long double", false, false},
        {typeid(bool), "bool", false, false},             {typeid(char), "char", false, false},
        {typeid(std::string), "string", false, false},    {typeid(const char*), "const char*", false, false},
    };
    for (const Kind& k : kinds) {
        EXPECT_EQ(DataTypeUtils::IsNumbericType(k.type), k.numeric) << k.name;
        EXPECT_EQ(DataTypeUtils::IsPrecisionType(k.type), k.precision) << k.name;
    }
    EXPECT_TRUE(DataTypeUtils::IsNumbericType<int>());
    EXPECT_TRUE(DataTypeUtils::IsPrecisionType<float>());
}

TEST(DataTypeUtils, CmpTypeComparesIdentity) {
    EXPECT_TRUE(DataTypeUtils::CmpType(typeid(int), typeid(std::int32_t)));
    // Same size is not enough: int and unsigned differ only in sign and still compare unequal.
    EXPECT_FALSE(DataTypeUtils::CmpType(typeid(int), typeid(unsigned)));
    EXPECT_FALSE(DataTypeUtils::CmpType(typeid(float), typeid(double)));
    EXPECT_TRUE(DataTypeUtils::CmpType(typeid(std::string), typeid(std::string)));
}
