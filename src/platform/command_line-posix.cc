/*
 * Supplies the POSIX side of argument handling: the arguments without the program's name, the '-'
 * test for switches and two help paragraphs.
 */
#include "platform/command_line.h"

#include "core/sjis_literal.h"

namespace piyomaru {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  // argc may be 0, and a fixed argv + 1 would then lie past the end of the range. With argc 3 the
  // result is argv[1] and argv[2].
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool isSwitchArgument(std::string_view arg) { return !arg.empty() && arg[0] == '-'; }

std::string_view commandLineHelp() {
  return sjis<"'-' で始まらない最初の引数 ('/' で始まる絶対パスも) から後は全部結果ふぁいるです。\n"
              "ふぁいる名の最後の部分には * と ? が使えます (英字の大文字小文字は区別しない)。\n"
              "シェルの *.txt は piyomaru に渡る前にふぁいる名になり、-Osh という名前のふぁいるが\n"
              "あるとスイッチになって sh が起動されます。piyomaru ... -- *.txt と書くか、\n"
              "'*.txt' と引用符で囲んで piyomaru に展開させてください。\n">;
}

std::string_view outputEncodingHelp() {
  return sjis<"環境変数 PIYOMARU_ENCODING=utf-8|sjis で出力の文字コードを決めます\n"
              "  (既定: 端末で UTF-8 のロケールなら UTF-8、それ以外は Shift-JIS。--help と\n"
              "  --version はロケールが UTF-8 ならリダイレクトしても UTF-8)。\n">;
}

}  // namespace piyomaru
