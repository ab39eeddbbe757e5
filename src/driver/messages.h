/*
 * Holds the wording of the console output as compile-time byte arrays, with %s marking where a
 * caller's text goes. Numbers are %s too, so they must be turned into text first. Placeholders
 * carry no index: their order in a text is the order in which values are supplied, and rewording a
 * sentence must keep it. The longer --check notices are assembled in two steps, since some of
 * their placeholders take other texts from the same list.
 */
#pragma once

// The program's own console texts, written in UTF-8 and turned into their
// code page 932 bytes while compiling, so that every text below reaches the
// streams as Shift-JIS.

#include "core/sjis_literal.h"

namespace piyomaru {

// Kept apart from the messages, which do not contain it and have no line end of their own.
inline constexpr const auto& kMessagePrefix = sjis<"ぴよまる  : ">;
// Unlike the messages after it, the banner carries its own newline.
inline constexpr const auto& kBanner = sjis<"らんきんぐ管理ぷろぐらむ \"ぴよまる\"ver.1.23 95/02/19 ぽんたろ\n">;

inline constexpr const auto& kMsgUnknownEncoding = sjis<"PIYOMARU_ENCODING がわかんない(T_T) - '%s'">;
inline constexpr const auto& kMsgUnknownInputEncoding = sjis<"PIYOMARU_INPUT_ENCODING がわかんない(T_T) - '%s'">;
// The file name comes first, then the number of characters that were replaced by "?".
inline constexpr const auto& kMsgReplacedCharacters =
    sjis<"ふぁいるに Shift-JIS にない文字があったよ(・_・) - \"%s\": %s 文字を ? にしました">;
inline constexpr const auto& kMsgUnknownSwitch = sjis<"スイッチがわかんない(T_T) - '%s'">;
inline constexpr const auto& kMsgReadingEnvironment = sjis<"読み込み中 -> 環境ふぁいる\"%s\"">;
inline constexpr const auto& kMsgReadingResults = sjis<"読み込み中 -> \"%s\"">;
inline constexpr const auto& kMsgReadingQz713 = sjis<"読み込み中 -> QZ713設定ファイル\"%s\"">;
inline constexpr const auto& kMsgReadingQz714 = sjis<"読み込み中 -> QZ714設定ファイル\"%s\"">;
inline constexpr const auto& kMsgNoEnvironment = sjis<"環境ふぁいるがないよん">;
inline constexpr const auto& kMsgNoEntry = sjis<"だれもいないよぉ(T^T)">;
inline constexpr const auto& kMsgSorting = sjis<"並べかえちゅう">;
inline constexpr const auto& kMsgFinished = sjis<"おしまい">;
inline constexpr const auto& kMsgOutOfMemory = sjis<"メモリが足りません！">;
inline constexpr const auto& kMsgCannotOpen = sjis<"ふぁいるが開けないよ(T_T) - \"%s\": %s">;
// The limit is written into the text, so it has to be changed by hand together with the limit it
// reports.
inline constexpr const auto& kMsgTooManyEntries = sjis<"えんとりーが多すぎるよ(T_T) - 最大 32768 件">;
inline constexpr const auto& kMsgStdoutFailed = sjis<"標準出力に書き込めなかったよ(T_T): %s">;
inline constexpr const auto& kMsgCannotStartProgram = sjis<"外部ぷろぐらむを起動できないよ(T_T) - '%s': %s">;
inline constexpr const auto& kMsgDivisionByZero = sjis<"浮動小数点エラー: ゼロで割りました(T_T)">;
inline constexpr const auto& kMsgFormulaOverflow = sjis<"浮動小数点エラー: 値が大きすぎて変換できません(T_T)">;
// For a program that ended by itself with a failing status; the next text is for one ended by a
// signal. Both take the program first and the number second.
inline constexpr const auto& kMsgProgramFailed = sjis<"外部ぷろぐらむが失敗したよ(T_T) - '%s': 終了ステータス %s">;
inline constexpr const auto& kMsgProgramKilled = sjis<"外部ぷろぐらむが失敗したよ(T_T) - '%s': シグナル %s">;
inline constexpr const auto& kMsgLooksUtf8 = sjis<"ふぁいるが UTF-8 みたいだよ(・_・) - \"%s\": --input-encoding=utf-8 で読めます">;
// Names no switch, unlike the UTF-8 notice, and asks for the file to be saved again as UTF-8 or
// Shift-JIS.
inline constexpr const auto& kMsgLooksUtf16 = sjis<"ふぁいるが UTF-16 みたいだよ(・_・) - \"%s\": UTF-8 か Shift-JIS で保存してください">;
inline constexpr const auto& kMsgTableTooLarge = sjis<"表が大きすぎて外部ぷろぐらむに渡せないよ(T_T)">;

// The notices of --check, with (・_・) for "you may want to look at this",
// and the pieces they are made of (the figures' names are the table's own,
// report/table_texts.h).
inline constexpr const auto& kNoticePlace = sjis<"\"%s\" %s 行目">;  // a file and a line
// Takes the figure's name, the place, the source of the formula, the formula's value and the value
// it becomes. The source is one of the kNoticeFormulaOf texts or the built-in one.
inline constexpr const auto& kNoticeSaturated = sjis<"%sが振り切れたよ(・_・) - %s: %s の式の値 %s は %s になります">;
// The last value is the remainder after division by 65536: 70000, for example, is reported as
// becoming 4464.
inline constexpr const auto& kNoticeSwitchValue =
    sjis<"スイッチの値が範囲の外だよ(・_・) - '%s': %s は 65536 で割った余りの %s になります">;
inline constexpr const auto& kNoticeIdleSortKey = sjis<"並べかえのキーにならないよ(・_・) - '-S%s' の %s 文字目 %s では並びません">;
inline constexpr const auto& kNoticeFormulaOfSwitch = sjis<"-C の式">;
inline constexpr const auto& kNoticeFormulaOfEnvironment = sjis<"環境ふぁいる\"%s\"の式">;
inline constexpr const auto& kNoticeFormulaOfHost = sjis<"設定ファイル\"%s\"の式">;
inline constexpr const auto& kNoticeFormulaBuiltIn = sjis<"既定の式">;
inline constexpr const auto& kNoticeFormulaByte = sjis<"式の文字を読み飛ばすよ(・_・) - %s %s 文字目: %s">;
inline constexpr const auto& kNoticeNoMatch = sjis<"どのふぁいるにも当たらないよ(・_・) - \"%s\"">;
inline constexpr const auto& kNoticeNoDirectory = sjis<"ディレクトリがないよ(・_・) - \"%s\": %s">;
inline constexpr const auto& kNoticeNul = sjis<"NUL で行が切れたよ(・_・) - %s: %s バイト目から後は読まれません">;
// Takes the place, the kind of line that came nearest, the column, what was expected there and
// what was found. The kind is one of the three line names that follow, and the expectation is one
// of the texts from kNoticeDigit to kNoticeLineEnd.
inline constexpr const auto& kNoticeNotATableLine = sjis<"表の行になれなかったよ(・_・) - %s: %sにいちばん近いけど %s 桁目は%sのはずが %s">;
inline constexpr const auto& kNoticeWideLine = sjis<"広い表の行">;
inline constexpr const auto& kNoticeStandardLine = sjis<"標準の行">;
inline constexpr const auto& kNoticeUnrankedLine = sjis<"順位なしの行">;
inline constexpr const auto& kNoticeDigit = sjis<"数字">;
inline constexpr const auto& kNoticeDigitOrSpace = sjis<"数字か空白">;
inline constexpr const auto& kNoticeDigitSpaceOrHyphen = sjis<"数字か空白か'-'">;
inline constexpr const auto& kNoticeDigitOrHyphen = sjis<"数字か'-'">;
inline constexpr const auto& kNoticeLineEnd = sjis<"行の終わり">;
// The last placeholder is the reason, filled from one of the next three texts.
inline constexpr const auto& kNoticeDropped = sjis<"えんとりーを外したよ(・_・) - %s: %s %s">;
// The entry's bouts come first, then the limit: 5 bouts under -L10 read as 5 being fewer than
// -L10.
inline constexpr const auto& kNoticeTooFewBouts = sjis<"戦数 %s は -L%s より少ない">;
inline constexpr const auto& kNoticeTooManyBouts = sjis<"戦数 %s は -G%s より多い">;
inline constexpr const auto& kNoticeNoPilot = sjis<"パイロットがいない (-K)">;
inline constexpr const auto& kNoticeEarlierGone = sjis<"前のえんとりーも消えたよ(・_・) - %s: %s は %s で外れました">;
inline constexpr const auto& kNoticeCtrlZ = sjis<"Ctrl-Z でふぁいるが終わったよ(・_・) - %s: 後の %s バイトは読まれません">;
inline constexpr const auto& kNoticeUnusedCorrection = sjis<"補正がどの広い行にも当たらなかったよ(・_・) - \"%s\" %s 行目: %s / %s">;
inline constexpr const auto& kNoticeCutFigure = sjis<"表の欄に入りきらないよ(・_・) - %s の%s %s は表では %s と出ます">;
// The two names differ only in trailing blanks, so they look alike on the console; the text
// therefore says so and names the switch that merges them.
inline constexpr const auto& kNoticeSameName =
    sjis<"同じ名前が二人いるよ(・_・) - %s: %s と %s (後ろの空白だけがちがう。--trim-names でまとまります)">;

}  // namespace piyomaru
