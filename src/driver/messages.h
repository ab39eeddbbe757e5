#pragma once

// The program's own console texts. This file is compiled to code page 932,
// so every text below reaches the streams as Shift-JIS bytes.

namespace piyomaru {

inline constexpr char kMessagePrefix[] = "ぴよまる  : ";
inline constexpr char kBanner[] = "らんきんぐ管理ぷろぐらむ \"ぴよまる\"ver.1.23 95/02/19 ぽんたろ\n";

inline constexpr char kMsgUnknownEncoding[] = "PIYOMARU_ENCODING がわかんない(T_T) - '%s'";
inline constexpr char kMsgUnknownSwitch[] = "スイッチがわかんない(T_T) - '%s'";
inline constexpr char kMsgReadingEnvironment[] = "読み込み中 -> 環境ふぁいる\"%s\"";
inline constexpr char kMsgReadingResults[] = "読み込み中 -> \"%s\"";
inline constexpr char kMsgReadingQz713[] = "読み込み中 -> QZ713設定ファイル\"%s\"";
inline constexpr char kMsgReadingQz714[] = "読み込み中 -> QZ714設定ファイル\"%s\"";
inline constexpr char kMsgNoEnvironment[] = "環境ふぁいるがないよん";
inline constexpr char kMsgNoEntry[] = "だれもいないよぉ(T^T)";
inline constexpr char kMsgSorting[] = "並べかえちゅう";
inline constexpr char kMsgFinished[] = "おしまい";
inline constexpr char kMsgOutOfMemory[] = "メモリが足りません！";
inline constexpr char kMsgCannotOpen[] = "ふぁいるが開けないよ(T_T) - \"%s\": %s";
inline constexpr char kMsgTooManyEntries[] = "えんとりーが多すぎるよ(T_T) - 最大 32768 件";
inline constexpr char kMsgStdoutFailed[] = "標準出力に書き込めなかったよ(T_T): %s";
inline constexpr char kMsgCannotStartProgram[] = "外部ぷろぐらむを起動できないよ(T_T) - '%s': %s";
inline constexpr char kMsgDivisionByZero[] = "浮動小数点エラー: ゼロで割りました(T_T)";
inline constexpr char kMsgFormulaOverflow[] = "浮動小数点エラー: 値が大きすぎて変換できません(T_T)";
inline constexpr char kMsgProgramFailed[] = "外部ぷろぐらむが失敗したよ(T_T) - '%s': 終了ステータス %s";
inline constexpr char kMsgProgramKilled[] = "外部ぷろぐらむが失敗したよ(T_T) - '%s': シグナル %s";
inline constexpr char kMsgLooksUtf8[] = "ふぁいるが UTF-8 みたいだよ(・_・) - \"%s\": --input-encoding=utf-8 で読めます";
inline constexpr char kMsgLooksUtf16[] = "ふぁいるが UTF-16 みたいだよ(・_・) - \"%s\": UTF-8 か Shift-JIS で保存してください";
inline constexpr char kMsgTableTooLarge[] = "表が大きすぎて外部ぷろぐらむに渡せないよ(T_T)";

}  // namespace piyomaru
