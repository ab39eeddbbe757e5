#include "text/field_reader.h"

#include <stdexcept>

#include "text/decimal.h"
#include "text/sjis.h"

namespace piyomaru {
namespace {

// Reads one field into `text` (cleared first). Shared by readField and
// readFields, so that a run of fields reuses one buffer.
void readFieldInto(TextStream& stream, std::string& text) {
  text.clear();
  bool inQuotes = false;
  bool afterLead = false;
  bool cut = false;  // a NUL was met: the text ends there, the field goes on
  for (int c; (c = stream.getByte()) >= 0;) {
    char byte = static_cast<char>(c);
    if (afterLead) {
      // The second byte of a double-byte character is never a delimiter.
      afterLead = false;
    } else {
      afterLead = isLeadByte(byte);
      if (byte == '"') inQuotes = !inQuotes;
      if ((byte == ',' || byte == '\n') && !inQuotes) return;
    }
    if (byte == '\0') cut = true;
    if (!cut) text.push_back(byte);
  }
}

// Passes over one field without keeping it; false when the file ended first.
bool skipOneField(TextStream& stream) {
  bool inQuotes = false;
  bool afterLead = false;
  for (int c; (c = stream.getByte()) >= 0;) {
    if (afterLead) {
      afterLead = false;
      continue;
    }
    char byte = static_cast<char>(c);
    afterLead = isLeadByte(byte);
    if (byte == '"') {
      inQuotes = !inQuotes;
    } else if ((byte == ',' || byte == '\n') && !inQuotes) {
      return true;
    }
  }
  return false;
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
      skipOneField(stream);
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
  // A last field that the file ends without a comma or line end is passed
  // over but not counted: only a delimiter completes a skipped field.
  while (count > 0 && skipOneField(stream)) --count;
  return count;
}

}  // namespace piyomaru
