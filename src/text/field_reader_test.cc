#include "text/field_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/sjis_literal.h"
#include "platform/memory_byte_source.h"

namespace piyomaru {
namespace {

using Fields = std::vector<std::string>;
using Text = std::optional<std::string>;

// A text-mode stream over bytes handed over `chunkSize` at a time.
struct StreamFixture {
  explicit StreamFixture(std::string bytes, std::size_t chunkSize = 1 << 20) : source(std::move(bytes), chunkSize), stream(source) {}
  MemoryByteSource source;
  TextStream stream;
};

TEST(ReadFieldTest, FieldSyntax) {
  struct Case {
    std::string name;
    std::string bytes;
    Fields expected;  // read one after the other; after them the file is over
  };
  const Case cases[] = {
      {"quoted comma", "\"a,b\",c\n", {"\"a,b\"", "c"}},
      {"quoted line end", "\"x\ny\",z\n", {"\"x\ny\"", "z"}},
      {"two commas", "a,,b\n", {"a", "", "b"}},
      {"empty line", "\nx\n", {"", "x"}},
      {"end of file completes", "ab,cd", {"ab", "cd"}},
      {"lead byte before comma", "\x83,a,b\n", {"\x83,a", "b"}},
      {"lead byte before line end", "\xE0\nx,y\n", {"\xE0\nx", "y"}},
      {"lead byte before a CR LF", "\xE0\r\nx,y\r\n", {"\xE0\nx", "y"}},
      {"lead byte before quote", "\x9F\"a,b\n", {"\x9F\"a", "b"}},
      {"lead byte at end of file", "a,\xFC", {"a", "\xFC"}},
      {"no lead bytes", "\x80,\xA0,\xB1,\xDF,\xFD\n", {"\x80", "\xA0", "\xB1", "\xDF", "\xFD"}},
      {"full-width text", sjis<"\"ガ,ソ\",1\n">, {"\"\x83\x4B,\x83\x5C\"", "1"}},
      {"unclosed quote", "\"abc,def\r\nghi,jkl\r\n", {"\"abc,def\nghi,jkl\n"}},
      {"crlf inside fields", "a\r\nb,\"c\r\nd\"\r\n", {"a", "b", "\"c\nd\""}},
      {"nul cuts the text", std::string("ab\0cd,e\n", 8), {"ab", "e"}},
      {"nul inside quotes", std::string("\"a\0,b\",c\n", 9), {"\"a", "c"}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunkSize : {std::size_t{1}, std::size_t{1} << 20}) {
      StreamFixture f(c.bytes, chunkSize);
      Fields got;
      for (std::size_t i = 0; i < c.expected.size(); ++i) got.push_back(readField(f.stream));
      EXPECT_EQ(got, c.expected) << c.name << ", chunks of " << chunkSize;
      EXPECT_EQ(f.stream.getByte(), -1) << c.name << ": the fields did not use up the file";
    }
  }
}

TEST(ReadFieldsTest, TextLetter) {
  struct Case {
    std::string field;
    Text expected;
  };
  const Case cases[] = {
      {"\"abc\"", "abc"},
      {"\"a b\"   ", "a b"},          // blanks after the closing quote go
      {sjis<"\"ガ\"">, "\x83\x4B"},
      {"abc", std::nullopt},           // no double quote
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\"\"", ""},
      {"\"", ""},                      // the lone quote is the byte removed
      {"\"  ", ""},
      {"x\"abc\" y", "abc\" "},        // the last byte goes, whatever it is
      {"\"ab\"\t", "ab\""},            // a tab is no blank
      {"\"a,b\nc\"", "a,b\nc"},
  };
  for (const Case& c : cases) {
    // The field ends the file: a lone quote would take a line end after it in.
    StreamFixture f(c.field);
    Text text = "old";
    EXPECT_EQ(readFields(f.stream, "s", {&text}), 0);
    EXPECT_EQ(text, c.expected) << testing::PrintToString(c.field);
  }
}

TEST(ReadFieldsTest, NumberLetters) {
  struct Case {
    std::string field;
    int16_t d;
    int32_t l;
  };
  const Case cases[] = {
      {"12", 12, 12},   {" \t-5", -5, -5},   {"+7x", 7, 7},
      {"\"12\"", 0, 0},  // a quoted figure is no figure
      {"", 0, 0},       {"70000", 4464, 70000}, {"-32769", 32767, -32769},
  };
  for (const Case& c : cases) {
    StreamFixture f(c.field + "," + c.field + "\n");
    int16_t d = 99;
    int32_t l = 99;
    EXPECT_EQ(readFields(f.stream, "dl", {&d, &l}), 0);
    EXPECT_EQ(d, c.d) << testing::PrintToString(c.field);
    EXPECT_EQ(l, c.l) << testing::PrintToString(c.field);
  }
}

TEST(ReadFieldsTest, QuotedEntryRecord) {
  // Fields of other letters are passed over; destinations follow s, d, l in order.
  StreamFixture f(sjis<"3,\"ナイト\",\"x,y\",\"p\",1,2,10,5,-3,7\r\n\"rest\"\r\n">);
  Text knight;
  int16_t a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(readFields(f.stream, "*s****dddd", {&knight, &a, &b, &c, &d}), 0);
  EXPECT_EQ(knight, "\x83\x69\x83\x43\x83\x67");
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{10, 5, -3, 7}));
  EXPECT_EQ(readField(f.stream), "\"rest\"");
}

TEST(ReadFieldsTest, AfterTheEndFieldsAreEmpty) {
  StreamFixture f("\"a\"");
  Text first, second = "old";
  int16_t d = 5;
  int32_t l = 6;
  EXPECT_EQ(readFields(f.stream, "s", {&first}), 0);
  EXPECT_EQ(first, "a");
  EXPECT_EQ(readFields(f.stream, "s*dl", {&second, &d, &l}), 0);
  EXPECT_EQ(second, std::nullopt);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(l, 0);
}

TEST(ReadFieldsTest, MismatchedDestinationsAreRejectedBeforeReading) {
  StreamFixture f("\"a\",1\n");
  Text text;
  int16_t d = 0;
  int32_t l = 0;
  EXPECT_THROW(readFields(f.stream, "sd", {&d, &text}), std::logic_error);
  EXPECT_THROW(readFields(f.stream, "sl", {&text, &d}), std::logic_error);
  EXPECT_THROW(readFields(f.stream, "s", {}), std::logic_error);
  EXPECT_THROW(readFields(f.stream, "*d", {&d, &l}), std::logic_error);
  EXPECT_EQ(readField(f.stream), "\"a\"");
}

TEST(SkipFieldsTest, CountsDelimitedFields) {
  struct Case {
    std::string name;
    std::string bytes;
    int count;
    int left;
    std::string next;  // the field read after the skip
  };
  const Case cases[] = {
      {"within a line", "a,b,c\n", 2, 0, "c"},
      {"across lines", "a,b\r\nc\r\nd\r\n", 3, 0, "d"},
      {"quoted delimiters", "\"a,b\n\",c\nd\n", 2, 0, "d"},
      {"lead bytes", "\x83,x,y\n", 1, 0, "y"},
      {"past the end", "a,b\n", 5, 3, ""},
      {"last field without line end", "a,b", 2, 1, ""},  // only a delimiter completes it
      {"zero", "a,b\n", 0, 0, "a"},
      {"negative", "a,b\n", -2, -2, "a"},
  };
  for (const Case& c : cases) {
    StreamFixture f(c.bytes, 1);
    EXPECT_EQ(skipFields(c.count, f.stream), c.left) << c.name;
    EXPECT_EQ(readField(f.stream), c.next) << c.name;
  }
}

// Skipping passes over long runs of plain fields many bytes at a time; it
// must stop exactly where reading the fields one by one does, at every
// count and at every split of the file into chunks.
TEST(SkipFieldsTest, StopsWhereReadingFieldByFieldStops) {
  const std::string bytes =
      sjis<"147,158,169,180,191,202,213,224,235,246\r\n"
      "12345678,,9,\"a,b\",\"二行の\r\nメモ\",\x83,x,1234567890123,\r\n"
      "\"quoted, then plain\"12345678901234567890,7\n"
      ",,,,,,,,,,,,,,,,,\n"
      "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n"
      "\xE0\",\"12345678,12345678\",last">;
  // The fields one by one, as readField gives them, to the end of the file.
  Fields fields;
  StreamFixture all(bytes);
  while (!all.stream.buffered().empty()) fields.push_back(readField(all.stream));
  ASSERT_EQ(fields.size(), 57u);
  for (std::size_t chunkSize : {std::size_t{1}, std::size_t{5}, std::size_t{13}, std::size_t{1} << 20}) {
    for (std::size_t count = 0; count < fields.size(); ++count) {
      StreamFixture f(bytes, chunkSize);
      ASSERT_EQ(skipFields(static_cast<int>(count), f.stream), 0) << count;
      EXPECT_EQ(readField(f.stream), fields[count]) << "after " << count << " fields, chunks of " << chunkSize;
    }
  }
}

TEST(SkipFieldsTest, PastTheEndThenTextIsAbsent) {
  StreamFixture f("\"a\",\"b\"\n");
  EXPECT_EQ(skipFields(4, f.stream), 2);
  Text text = "old";
  EXPECT_EQ(readFields(f.stream, "s", {&text}), 0);
  EXPECT_EQ(text, std::nullopt);
}

TEST(FieldsAndLinesTest, ShareOnePosition) {
  for (std::size_t chunkSize : {std::size_t{1}, std::size_t{1} << 20}) {
    StreamFixture f("\"name\",1,2\r\nnext line\r\n\"x\",9\r\n", chunkSize);
    Text name;
    EXPECT_EQ(readFields(f.stream, "s", {&name}), 0);
    EXPECT_EQ(name, "name");
    std::string_view line;
    ASSERT_TRUE(f.stream.readLine(&line));
    EXPECT_EQ(line, "1,2\n");  // the rest of the line
    ASSERT_TRUE(f.stream.readLine(&line));
    EXPECT_EQ(line, "next line\n");
    EXPECT_EQ(skipFields(1, f.stream), 0);
    ASSERT_TRUE(f.stream.readLine(&line));
    EXPECT_EQ(line, "9\n");
    EXPECT_FALSE(f.stream.readLine(&line));
  }
}

}  // namespace
}  // namespace piyomaru
