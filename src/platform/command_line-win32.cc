#include "platform/command_line.h"

#include <windows.h>

#include <shellapi.h>

#include "core/sjis_literal.h"
#include "platform/wide_text.h"

namespace piyomaru {

std::vector<std::string> commandLineArguments(int, char**) {
  // The narrow argv holds the system code page's form of each argument, and
  // a name with a character outside it arrives as '?': the wide command line
  // holds every name as it is.
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (!wide) return args;
  try {
    for (int i = 1; i < count; ++i) args.push_back(narrow(wide[i]));
  } catch (...) {
    ::LocalFree(wide);
    throw;
  }
  ::LocalFree(wide);
  return args;
}

bool isSwitchArgument(std::string_view arg) { return !arg.empty() && (arg[0] == '-' || arg[0] == '/'); }

std::string_view commandLineHelp() {
  return sjis<"'-' か '/' で始まらない最初の引数から後は全部結果ふぁいるです (-- の後も)。\n"
              "ふぁいる名の最後の部分には * と ? が使えます (英字の大文字小文字は区別しない)。\n"
              "cmd.exe はワイルドカードを展開しないので、piyomaru *.txt はそのまま piyomaru が\n"
              "展開します (短い 8.3 形式の名前には当たりません: *.txt は a.txtx に当たらない)。\n"
              "ドライブ (A:) と \\ と / のどちらの区切りも使えます。\n">;
}

std::string_view outputEncodingHelp() {
  return sjis<"コンソールにはコードページによらず日本語がそのまま出ます。リダイレクトした出力は\n"
              "Shift-JIS で、環境変数 PIYOMARU_ENCODING=utf-8|sjis で決めることもできます\n"
              "  (--help と --version はコンソールのコードページ、コンソールがなければシステムの\n"
              "  コードページが 65001 なら UTF-8)。\n">;
}

}  // namespace piyomaru
