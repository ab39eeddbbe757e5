#pragma once

#include <cstdint>
#include <string_view>

namespace piyomaru {

/// The standard decimal conversion of file fields and switch values: leading
/// blanks and tabs skipped, an optional sign, then digits up to the first
/// other byte, accumulated in 32-bit two's complement; 0 without digits.
int32_t parseDecimal(std::string_view text);

/// The low 16 bits of a value, read as signed.
inline int16_t low16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value))); }

}  // namespace piyomaru
