#include "text/field_reader.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "text/byte_scan.h"
#include "text/decimal.h"
#include "text/sjis.h"

namespace piyomaru {
namespace {

// What a byte means to the field syntax, unless it is the second byte of a
// double-byte character, which means nothing.
enum FieldByte : unsigned char { kPlain, kLead, kQuote, kDelimiter };

constexpr std::array<FieldByte, 256> buildFieldBytes() {
  std::array<FieldByte, 256> kinds{};
  for (int c = 0; c < 256; ++c) kinds[c] = isLeadByte(static_cast<unsigned char>(c)) ? kLead : kPlain;
  kinds['"'] = kQuote;
  kinds[','] = kDelimiter;
  kinds['\n'] = kDelimiter;
  return kinds;
}

constexpr std::array<FieldByte, 256> kFieldBytes = buildFieldBytes();

// Reads one field into `text` (cleared first). Shared by readField and
// readFields, so that a run of fields reuses one buffer. The field is read
// straight from the stream's buffer, its bytes appended in runs.
void readFieldInto(TextStream& stream, std::string& text) {
  text.clear();
  bool inQuotes = false;
  bool afterLead = false;
  bool cut = false;  // a NUL was met: the text ends there, the field goes on
  for (std::string_view bytes; !(bytes = stream.buffered()).empty();) {
    std::size_t from = 0;  // the bytes from here on are the text's, unless cut
    auto appendUpTo = [&](std::size_t i) {
      if (!cut) text.append(bytes.data() + from, i - from);
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char byte = bytes[i];
      // The CR of a CR LF is part of the line end, which its LF stands for.
      if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        appendUpTo(i);
        from = i + 1;
        continue;
      }
      if (afterLead) {
        // The second byte of a double-byte character is never a delimiter.
        afterLead = false;
      } else {
        const FieldByte kind = kFieldBytes[static_cast<unsigned char>(byte)];
        afterLead = kind == kLead;
        if (kind == kQuote) inQuotes = !inQuotes;
        if (kind == kDelimiter && !inQuotes) {
          appendUpTo(i);
          stream.consume(i + 1);
          return;
        }
      }
      if (byte == '\0') {
        appendUpTo(i);
        cut = true;
      }
    }
    appendUpTo(bytes.size());
    stream.consume(bytes.size());
  }
}

// The text of a quoted field: what follows the field's first double quote, up
// to its last byte that is not a blank, and without that byte (the closing
// quote). The quote is looked for in the whole field, so a field made of a
// lone quote (with or without blanks after it) gives the empty text: the
// quote is itself the byte removed, and nothing follows it. A field without
// any double quote gives nothing, an empty or all-blank field included.
std::optional<std::string> quotedText(const std::string& field) {
  std::size_t quote = field.find('"');
  if (quote == std::string::npos) return std::nullopt;
  std::size_t end = field.find_last_not_of(' ');  // not npos: the quote is no blank
  // `end` is the byte removed; the text is the bytes strictly between.
  if (end <= quote + 1) return std::string();
  return field.substr(quote + 1, end - quote - 1);
}

bool takesDestination(char letter) { return letter == 's' || letter == 'd' || letter == 'l'; }

// A destination of the wrong kind or number is a fault of the calling code,
// not of the file: it is caught before any byte is read.
void checkDestinations(std::string_view format, std::initializer_list<FieldDestination> destinations) {
  auto next = destinations.begin();
  for (char letter : format) {
    if (!takesDestination(letter)) continue;
    if (next == destinations.end()) throw std::logic_error("readFields: fewer destinations than letters s, d, l");
    std::size_t expected = letter == 's' ? 0 : letter == 'd' ? 1 : 2;
    if (next->index() != expected) throw std::logic_error("readFields: destination does not match its letter");
    ++next;
  }
  if (next != destinations.end()) throw std::logic_error("readFields: more destinations than letters s, d, l");
}

}  // namespace

std::string readField(TextStream& stream) {
  std::string text;
  readFieldInto(stream, text);
  return text;
}

int readFields(TextStream& stream, std::string_view format, std::initializer_list<FieldDestination> destinations) {
  checkDestinations(format, destinations);
  auto next = destinations.begin();
  std::string field;
  for (char letter : format) {
    if (!takesDestination(letter)) {
      skipFields(1, stream);
      continue;
    }
    readFieldInto(stream, field);
    const FieldDestination& destination = *next++;
    switch (letter) {
      case 's':
        *std::get<std::optional<std::string>*>(destination) = quotedText(field);
        break;
      case 'd':
        *std::get<int16_t*>(destination) = low16(parseDecimal(field));
        break;
      default:
        *std::get<int32_t*>(destination) = parseDecimal(field);
        break;
    }
  }
  return 0;
}

int skipFields(int count, TextStream& stream) {
  // The fields are passed over straight in the stream's buffer, a block at
  // a time where the blocks allow it (see ByteScanner::skipFieldBlocks),
  // else byte by byte. A field ends at a comma or line end outside quotes,
  // so at that point reading is outside quotes and after no lead byte
  // again, as every field starts. A last field that the file ends without a
  // comma or line end is passed over but not counted: only a delimiter
  // completes a skipped field.
  const ByteScanner& scanner = stream.scanner();
  bool inQuotes = false;
  bool afterLead = false;
  while (count > 0) {
    const std::string_view bytes = stream.buffered();
    if (bytes.empty()) break;
    std::size_t i = 0;
    std::size_t walkTo = 0;  // the blocks go on from here at the earliest
    while (i < bytes.size() && count > 0) {
      if (!afterLead && i >= walkTo && bytes.size() - i >= scanner.fieldBlock) {
        std::size_t resume;
        const std::size_t passed = scanner.skipFieldBlocks(bytes.data() + i, bytes.size() - i, &count, &inQuotes, &resume);
        walkTo = i + resume;
        i += passed;
        if (count == 0 || i == bytes.size()) break;
      }
      const unsigned char c = static_cast<unsigned char>(bytes[i++]);
      // The CR of a CR LF is part of the line end, which its LF stands for.
      if (c == '\r' && i < bytes.size() && bytes[i] == '\n') continue;
      if (afterLead) {
        afterLead = false;
        continue;
      }
      switch (kFieldBytes[c]) {
        case kLead: afterLead = true; break;
        case kQuote: inQuotes = !inQuotes; break;
        case kDelimiter: if (!inQuotes) --count; break;
        case kPlain: break;
      }
    }
    stream.consume(i);
  }
  return count;
}

}  // namespace piyomaru
