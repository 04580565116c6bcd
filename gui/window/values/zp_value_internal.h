#pragma once

#include "core/zp_string.h"

#include <cstdint>

namespace ZpValueInternals {

enum class ZpRealRead
{
    kNumber,
    kNoNumber,
    kNonFinite, // "inf", "nan" or beyond the type's range
};

// A real of an XML attribute (single: the float range applies).
ZpRealRead ReadXmlReal(const ZpString& text, bool single, double* value);
// An integer field; false when no digit can be read (a lone "-" neither).
bool ReadIntegerField(const ZpString& field, bool hex, int64_t* value);
int64_t SaturatingAdd(int64_t a, int64_t b) noexcept;
int64_t SaturatingMultiply(int64_t a, int64_t b) noexcept;

} // namespace ZpValueInternals
