/*
 * Puts the --help text together from three fixed Japanese parts with two system-dependent
 * paragraphs between them, and holds the --version line. The fixed parts are converted while
 * compiling, so usageText only joins bytes. Defaults, limits and switch letters are written out by
 * hand in the text: a change to kDefaultFormula, kMaxJobs or the cases in readSwitches has to be
 * repeated here, as the compiler will not notice a difference.
 */
#include "driver/usage.h"

#include "core/sjis_literal.h"
#include "platform/command_line.h"

namespace piyomaru {

namespace {

// Written in UTF-8; the whole text is turned into code page 932 while compiling.
constexpr std::string_view kUsageHead =
    sjis<"使い方: piyomaru [スイッチ...] [--] 結果ふぁいる...\n"
    "        piyomaru --help | --version\n"
    "\n"
    "結果ふぁいる (Shift-JIS か UTF-8) のランキング表の行と、ゲームの \"...\" 形式の記録を読み、\n"
    "オーナーごとにまとめて (後のふぁいるが前を置きかえる) 一つのランキング表にします。\n"
    "表は標準出力に、メッセージは標準エラー出力に出ます。\n"
    "\n"
    "スイッチ ('-' の後に一文字、大文字小文字は同じ、値は文字の直後に続けて書く):\n"
    "  -A          ゲームの \"...\" 形式の記録を読まない\n"
    "  -B数        基本点 (基) を計算する Ｃr (既定 2000)\n"
    "  -C式        得点の式 (既定 G2000-@10\\F10*W10*D50*+++)\n"
    "  -D文字      表の形: なし=標準 A=勝率 B=基本点 F=ﾌｸﾞﾁﾘ N=最後の欄なし O=広い表 W=全部\n"
    "  -Eふぁいる  環境ふぁいる (既定 piyomaru.dat)\n"
    "  -G数        戦数が数以下のものだけ残す\n"
    "  -K          パイロットのいるものだけ残す (空白だけのパイロットはいない扱い)\n"
    "  -L数        戦数が数以上のものだけ残す\n"
    "  -N          オーナーとパイロットの組でまとめる\n"
    "  -Oぷろぐらむ 表を印刷せず外部ぷろぐらむに渡す (piyomaru-export など)\n"
    "  -R文字      順位の欄: H=数字 N=空白 それ以外=９位まで全角数字\n"
    "  -Sキー      並べかえのキー (一文字ずつ、後のキーは同点の順を決める、\n"
    "              キーの直後の '-' は逆順)\n"
    "  -T          罫線と見出しを出さない\n"
    "  --check     読み飛ばしたものを一つずつ知らせる (表の行になれなかった行、\n"
    "              何にも当たらないワイルドカード、-L -G -K で外れたえんとりー、\n"
    "              振り切れた得点、欄に入りきらない数字、使われない補正、式や\n"
    "              キーの読み飛ばした文字、Ctrl-Z と NUL、後ろの空白だけがちがう\n"
    "              名前); 知らせがあれば終了コード 1\n"
    "  --trim-names\n"
    "              名前を後ろの空白なしでしまう: 広い行と標準の行の同じオーナーが\n"
    "              一つにまとまる (既定では広い行の名前は欄の幅まで空白がつくので、\n"
    "              同じオーナーが二人になることがある)\n"
    "  --          スイッチの終わり: 後の引数は '-' で始まっても結果ふぁいる\n"
    "  --format=csv, --format=json, --format=markdown, --format=html\n"
    "              表の代わりに UTF-8 の CSV、JSON、Markdown の表、HTML のページを出す\n"
    "              (-O があれば -O が勝つ)\n"
    "  --title=文字  Markdown と HTML の見出し (リーグやシーズンの名前)\n"
    "  --input-encoding=sjis|utf-8|auto\n"
    "              結果ふぁいると環境ふぁいるの文字コード (既定 sjis)。utf-8 は Shift-JIS に\n"
    "              ない文字を ? にして読む。auto はふぁいるごとに判定する\n"
    "  --jobs=N    結果ふぁいるを N 本 (1 から 16) のスレッドで読む (既定は使える\n"
    "              CPU の数、16 まで。2 つまでなら 1)。出力はいつも --jobs=1 と同じ\n"
    "\n">;
// Begins with the order in which matched files are read, so it belongs straight after the
// command-line help. The sort keys and formula letters listed here have to follow any change in
// the code that reads them.
constexpr std::string_view kUsageMiddle =
    sjis<"当たったふぁいるは番号の順に読みます (week2.txt が week10.txt より先、後のふぁいるが\n"
    "前を置きかえる)。ワイルドカードのない名前のふぁいるがないと、開けないと知らせます。\n"
    "得点は -32768 から 32767 で止まります (それより大きい値が負にならない)。\n"
    "\n"
    "並べかえのキー: A=勝率 B=基本点 C=戦数 D=グレード E=記録の四つめ F=ﾌｸﾞﾁﾘ(小さい順)\n"
    "  K=得点 M=Ｃr N=オーナー名 P=パイロット名 W=勝数 (F N P 以外は大きい順)\n"
    "\n"
    "得点の式 (後置記法): 数字の並びは数、F=戦数 W=勝数 L=負数 D=グレード G=Ｃr\n"
    "  a=勝数 d=負数 (10 を超えると 10 ごとに 1) e=記録の四つめ (ないと 0)\n"
    "  + - * / \\ (\\ も実数の割り算)  @=負なら 0  ほかの文字は無視\n"
    "\n"
    "環境ふぁいる: '=' で始まる行が得点の式、|オーナー|パイロット|百戦-百勝-十万Cr| の\n"
    "  行が広い表の桁あふれの補正。ないときは同じディレクトリの kankyou.dtf か qz71.dtf\n"
    "  から式を読みます。\n"
    "\n">;
// The exit statuses are part of what calling scripts can rely on; the run tests check 0, 1 and
// 255. The entry limit of 32768 is repeated here too.
constexpr std::string_view kUsageTail =
    sjis<"結果ふぁいると環境ふぁいるは --input-encoding の文字コード (既定 Shift-JIS) で\n"
    "読みます。Shift-JIS として読んで UTF-8 か UTF-16 に見えるふぁいるは、読んだ後で\n"
    "そう知らせます。PIYOMARU_INPUT_ENCODING=sjis|utf-8|auto は --input-encoding の\n"
    "既定です。\n"
    "\n"
    "終了コード: 0 おしまい  1 失敗を報告した (読めないふぁいるやない名前、わからない\n"
    "  スイッチ、書けない標準出力、32768 件を超える表、メモリ不足、外部ぷろぐらむの\n"
    "  失敗、--check の知らせ)  131 式がゼロで割った\n"
    "  132 式の値が大きすぎる  255 だれもいない\n"
    "  (131 と 132 はこのぷろぐらむ自身の終了コードで、シグナルではありません)\n">;

}  // namespace

// The head and the middle part end in a blank line, which sets off the paragraph that follows.
// Nothing is added after the text of the two help functions, so they have to bring their own line
// ends. Their bytes are appended unconverted and must already be in code page 932.
std::string usageText() {
  std::string text(kUsageHead);
  text += commandLineHelp();
  text += kUsageMiddle;
  text += outputEncodingHelp();
  text += kUsageTail;
  return text;
}

// Neighbouring string literals are joined while compiling, so PIYOMARU_VERSION must expand to a
// quoted string; a bare number would not build.
const char* const kVersionText = "piyomaru " PIYOMARU_VERSION "\n";

}  // namespace piyomaru
