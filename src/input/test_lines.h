#pragma once

// Builders of table lines for tests: each pads its fields to the columns of
// its layout, so a test names only the contents.

#include <optional>
#include <string>
#include <string_view>

#include "input/parse_result_line.h"

namespace piyomaru::test_lines {

/// What the parser builds from `line` into a fresh entry, or nothing.
inline std::optional<EntryRecord> parseFresh(std::string_view line, const ParseContext& context,
                                             EntryParserState& state, TextStream* currentStream) {
  EntryRecord entry;
  if (!parseResultLine(line, context, state, currentStream, &entry)) return std::nullopt;
  return entry;
}

/// The entry of a table line, with quoted entries switched off and
/// `corrections` applying; nothing when the line is no table line.
inline std::optional<EntryRecord> tableEntry(std::string_view line, const BonusTable& corrections = {}) {
  EntryParserState state;
  return parseFresh(line, ParseContext{ParseOptions{false, corrections}}, state, nullptr);
}

inline std::string padRight(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

/// A wide line: "|" rank(3) "|" owner(16) "|" pilot(18) "|" knight(18) "|" record(7) "|" credits(5) "|" last(4) "|".
inline std::string wideLine(std::string_view owner, std::string_view pilot, std::string_view knight,
                            std::string_view record = "25-15-C", std::string_view credits = "34500",
                            std::string_view rank = " 1 ", std::string_view last = "4250") {
  return "|" + padRight(rank, 3) + "|" + padRight(owner, 16) + "|" + padRight(pilot, 18) + "|" + padRight(knight, 18) +
         "|" + std::string(record) + "|" + std::string(credits) + "|" + std::string(last) + "|\n";
}

/// A standard line: "|" rank(3) "|" owner(14) "|" pilot(16) "|" knight(16) "|" record(10) "|" credits(5) "|" score(4) "|".
inline std::string standardLine(std::string_view owner, std::string_view pilot, std::string_view knight,
                                std::string_view record = " 25 1512--", std::string_view credits = "34500",
                                std::string_view rank = " 1 ", std::string_view score = "4250") {
  return "|" + padRight(rank, 3) + "|" + padRight(owner, 14) + "|" + padRight(pilot, 16) + "|" + padRight(knight, 16) +
         "|" + std::string(record) + "|" + std::string(credits) + "|" + std::string(score) + "|\n";
}

/// An unranked line: owner(16) "|" pilot(16) "|" knight(16) "|" record(11) "|" credits(7) "|".
inline std::string unrankedLine(std::string_view owner, std::string_view pilot, std::string_view knight,
                                std::string_view record = " 25- 15- 12", std::string_view credits = "  34500") {
  return padRight(owner, 16) + "|" + padRight(pilot, 16) + "|" + padRight(knight, 16) + "|" + std::string(record) +
         "|" + std::string(credits) + "|\n";
}

// The 357 fields after a record line, ten to a line: the pilot in field 2,
// the record figures in 7 to 10, the knight in 336, numbers elsewhere. The
// last field is followed by `after`.
inline std::string fieldsAfterRecord(std::string_view pilot, std::string_view knight, std::string_view after = "\n") {
  std::string s;
  for (int n = 1; n <= 357; ++n) {
    switch (n) {
      case 2: s += "\"" + std::string(pilot) + "\""; break;
      case 7: s += "4"; break;
      case 8: s += "15"; break;
      case 9: s += "25"; break;
      case 10: s += "12"; break;
      case 336: s += "\"" + std::string(knight) + "\""; break;
      default: s += std::to_string(n);
    }
    if (n < 357) s += n % 10 == 0 ? "\n" : ",";
  }
  return s + std::string(after);
}

/// A quoted entry: the credits line, the owner line, a record line and its fields.
inline std::string quotedEntry(std::string_view credits, std::string_view owner, std::string_view pilot,
                        std::string_view knight, std::string_view after = "\n") {
  return std::string(credits) + "\n\"" + std::string(owner) + "\"\n\"ENTRY\"\n" +
         fieldsAfterRecord(pilot, knight, after);
}

}  // namespace piyomaru::test_lines
