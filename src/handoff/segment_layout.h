#pragma once

// The layout of the hand-off segment: the 64 KiB data segment image through
// which the external output program reads the ranking. Both the program that
// builds the image and the readers of it decode through this one header.
//
//   offset 0      two zero bytes, so that an offset of 0 means "no object"
//   offset 2      the entries array: one 16-bit offset per entry, table order
//   then          one 40-byte record per entry, table order
//   then          the names: owner, knight, pilot of each record in turn,
//                 each ended by a zero byte
//
// Every number is little-endian; every offset counts from the segment start.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace piyomaru {

inline constexpr std::size_t kSegmentSize = 65536;
/// Where the entries array starts, and so the table location passed to the program.
inline constexpr std::size_t kEntriesOffset = 2;
inline constexpr std::size_t kEntrySlotSize = 2;
inline constexpr std::size_t kSegmentRecordSize = 40;

/// The fixed marker the external program is given as its last argument and checks.
inline constexpr char kHandOffMarker[] = "1995";

// Field offsets within one record.
inline constexpr std::size_t kRecordOwner = 0;
inline constexpr std::size_t kRecordKnight = 2;
inline constexpr std::size_t kRecordPilot = 4;
inline constexpr std::size_t kRecordWinRate = 6;
inline constexpr std::size_t kRecordFuguchiri = 14;
inline constexpr std::size_t kRecordCredits = 22;
inline constexpr std::size_t kRecordBouts = 26;
inline constexpr std::size_t kRecordWins = 28;
inline constexpr std::size_t kRecordGrade = 30;
inline constexpr std::size_t kRecordScore = 32;
inline constexpr std::size_t kRecordExtra = 34;
inline constexpr std::size_t kRecordBaseScore = 36;
inline constexpr std::size_t kRecordRank = 38;

/// One record as it lies in the segment: the names are offsets of their texts.
struct SegmentRecord {
  uint16_t owner = 0;
  uint16_t knight = 0;
  uint16_t pilot = 0;
  double winRate = 0.0;
  double fuguchiri = 0.0;
  int32_t credits = 0;
  int16_t bouts = 0;
  int16_t wins = 0;
  int16_t grade = 0;
  int16_t score = 0;
  int16_t recordExtra = -1;
  int16_t baseScore = 0;
  int16_t rank = -1;  ///< -1 when the table was not sorted
};

/// Copies the figures (every field but the names) between an entry and a
/// segment record, either way: the two name them alike.
template <typename From, typename To>
void copyFigures(const From& from, To& to) {
  to.winRate = from.winRate;
  to.fuguchiri = from.fuguchiri;
  to.credits = from.credits;
  to.bouts = from.bouts;
  to.wins = from.wins;
  to.grade = from.grade;
  to.score = from.score;
  to.recordExtra = from.recordExtra;
  to.baseScore = from.baseScore;
  to.rank = from.rank;
}

// Little-endian stores and loads, independent of the host's byte order.

inline void putU16(unsigned char* at, uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

inline uint16_t getU16(const unsigned char* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

inline void putU32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint32_t getU32(const unsigned char* at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

inline void putF64(unsigned char* at, double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

inline double getF64(const unsigned char* at) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(at[i]) << (8 * i);
  return std::bit_cast<double>(bits);
}

inline void putI16(unsigned char* at, int16_t value) { putU16(at, static_cast<uint16_t>(value)); }
inline int16_t getI16(const unsigned char* at) { return static_cast<int16_t>(getU16(at)); }

/// Writes `record` into the 40 bytes at `at`.
inline void encodeSegmentRecord(const SegmentRecord& record, unsigned char* at) {
  putU16(at + kRecordOwner, record.owner);
  putU16(at + kRecordKnight, record.knight);
  putU16(at + kRecordPilot, record.pilot);
  putF64(at + kRecordWinRate, record.winRate);
  putF64(at + kRecordFuguchiri, record.fuguchiri);
  putU32(at + kRecordCredits, static_cast<uint32_t>(record.credits));
  putI16(at + kRecordBouts, record.bouts);
  putI16(at + kRecordWins, record.wins);
  putI16(at + kRecordGrade, record.grade);
  putI16(at + kRecordScore, record.score);
  putI16(at + kRecordExtra, record.recordExtra);
  putI16(at + kRecordBaseScore, record.baseScore);
  putI16(at + kRecordRank, record.rank);
}

/// Reads the 40 bytes at `at` as one record.
inline SegmentRecord decodeSegmentRecord(const unsigned char* at) {
  SegmentRecord record;
  record.owner = getU16(at + kRecordOwner);
  record.knight = getU16(at + kRecordKnight);
  record.pilot = getU16(at + kRecordPilot);
  record.winRate = getF64(at + kRecordWinRate);
  record.fuguchiri = getF64(at + kRecordFuguchiri);
  record.credits = static_cast<int32_t>(getU32(at + kRecordCredits));
  record.bouts = getI16(at + kRecordBouts);
  record.wins = getI16(at + kRecordWins);
  record.grade = getI16(at + kRecordGrade);
  record.score = getI16(at + kRecordScore);
  record.recordExtra = getI16(at + kRecordExtra);
  record.baseScore = getI16(at + kRecordBaseScore);
  record.rank = getI16(at + kRecordRank);
  return record;
}

/// The bytes an image of `entryCount` entries needs, given the summed length
/// of all their names: header, slots, records, names and their zero bytes.
inline constexpr std::size_t segmentBytesNeeded(std::size_t entryCount, std::size_t nameBytes) {
  return kEntriesOffset + (kEntrySlotSize + kSegmentRecordSize) * entryCount + nameBytes + 3 * entryCount;
}

}  // namespace piyomaru
