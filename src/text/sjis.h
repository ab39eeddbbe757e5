#pragma once

namespace piyomaru {

/// A Shift-JIS lead byte: it forms one double-byte character with the byte after it.
constexpr bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
constexpr bool isLeadByte(char c) { return isLeadByte(static_cast<unsigned char>(c)); }

}  // namespace piyomaru
