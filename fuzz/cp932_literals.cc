// Build tool of the fuzz build: copies one C++ source file, writing every
// non-ASCII character of its ordinary string and character literals as the
// octal escapes of its code page 932 bytes.
//
// The program's sources are UTF-8 and rely on -fexec-charset=CP932 to turn
// their literals into Shift-JIS. clang accepts only UTF-8 as execution
// character set, so the fuzz build compiles these copies instead: every
// literal holds the very bytes that g++ gives it, and comments, u8/u/U/L and
// raw literals are left as they are. Octal escapes are used because they end
// after three digits, so a digit that follows one is never taken into it.
// A "#line" directive keeps diagnostics and stack traces on the original file.
//
// Usage: cp932_literals SOURCE OUTPUT

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool isIdentifierByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// UTF-8 text in code page 932, by glibc's table (the one g++'s
// -fexec-charset=CP932 uses); false when some character has no CP932 form.
bool toCp932(const std::string& utf8, std::string* out) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = utf8;
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  std::string buffer(in.size() * 2 + 8, '\0');
  char* outPtr = buffer.data();
  std::size_t outLeft = buffer.size();
  const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  out->assign(buffer.data(), buffer.size() - outLeft);
  return true;
}

std::string octalEscapes(const std::string& bytes) {
  std::string out = {};
  char escape[8];
  for (unsigned char c : bytes) {
    std::snprintf(escape, sizeof escape, "\\%03o", c);
    out += escape;
  }
  return out;
}

struct Converter {
  const std::string& text;
  const std::string& name;
  std::string out = {};
  std::size_t pos = 0;
  int line = 1;
  bool ok = true;

  void fail(const std::string& why) {
    if (ok) std::cerr << name << ":" << line << ": " << why << "\n";
    ok = false;
  }

  void copy(std::size_t n) {
    for (std::size_t i = 0; i < n && pos < text.size(); ++i, ++pos) {
      if (text[pos] == '\n') ++line;
      out += text[pos];
    }
  }

  // The identifier or number right before `pos`, which may be a literal's
  // encoding prefix (or show that a quote is a digit separator).
  std::string tokenBefore() const {
    std::size_t start = pos;
    while (start > 0 && isIdentifierByte(text[start - 1])) --start;
    return text.substr(start, pos - start);
  }

  // A literal from its opening quote to its closing one, copied unchanged
  // (u8, u, U and L literals) or with its non-ASCII runs escaped.
  void literal(bool convert) {
    const char quote = text[pos];
    copy(1);
    std::string run;  // non-ASCII bytes not yet written
    auto flush = [&] {
      if (run.empty()) return;
      std::string cp932;
      if (!toCp932(run, &cp932)) fail("a literal character without a code page 932 form");
      out += octalEscapes(cp932);
      run.clear();
    };
    while (pos < text.size()) {
      const char c = text[pos];
      if (convert && (static_cast<unsigned char>(c) & 0x80)) {
        run += c;
        ++pos;
        continue;
      }
      flush();
      if (c == '\\') {
        copy(2);
      } else if (c == quote) {
        copy(1);
        return;
      } else if (c == '\n') {
        fail("a literal runs past its line");
        return;
      } else {
        copy(1);
      }
    }
    flush();
    fail("a literal without its closing quote");
  }

  // R"delim( ... )delim", copied unchanged; one with non-ASCII bytes cannot be
  // escaped and is refused.
  void rawLiteral() {
    const std::size_t open = text.find('(', pos);
    if (open == std::string::npos) return fail("a raw literal without its opening parenthesis");
    const std::string close = ")" + text.substr(pos + 1, open - pos - 1) + "\"";
    const std::size_t end = text.find(close, open);
    if (end == std::string::npos) return fail("a raw literal without its end");
    for (std::size_t i = pos; i < end; ++i)
      if (static_cast<unsigned char>(text[i]) & 0x80) fail("a raw literal holds non-ASCII bytes");
    copy(end + close.size() - pos);
  }

  void run() {
    out = "#line 1 \"" + name + "\"\n";
    while (pos < text.size()) {
      const char c = text[pos];
      if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '/') {
        const std::size_t end = text.find('\n', pos);
        copy((end == std::string::npos ? text.size() : end) - pos);
      } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
        const std::size_t end = text.find("*/", pos + 2);
        if (end == std::string::npos) return fail("a comment without its end");
        copy(end + 2 - pos);
      } else if (c == '"' || c == '\'') {
        const std::string prefix = tokenBefore();
        if (c == '\'' && !prefix.empty() && prefix[0] >= '0' && prefix[0] <= '9') {
          copy(1);  // a digit separator, as in 1'000
        } else if (c == '"' && !prefix.empty() && prefix.back() == 'R') {
          rawLiteral();
        } else {
          literal(prefix != "u8" && prefix != "u" && prefix != "U" && prefix != "L");
        }
      } else {
        copy(1);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: cp932_literals SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::ostringstream contents;
  contents << in.rdbuf();
  const std::string text = contents.str();
  const std::string name = argv[1];
  Converter converter{text, name};
  converter.run();
  if (!converter.ok) return 1;
  // Written only when it changes, so that an unchanged source rebuilds nothing.
  {
    std::ifstream old(argv[2], std::ios::binary);
    std::ostringstream oldContents;
    if (old) oldContents << old.rdbuf();
    if (old && oldContents.str() == converter.out) return 0;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << converter.out;
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
