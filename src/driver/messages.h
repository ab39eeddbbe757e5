#pragma once

// The program's own console texts, written in UTF-8 and turned into their
// code page 932 bytes while compiling, so that every text below reaches the
// streams as Shift-JIS.

#include "core/sjis_literal.h"

namespace piyomaru {

inline constexpr const auto& kMessagePrefix = sjis<"ぴよまる  : ">;
inline constexpr const auto& kBanner = sjis<"らんきんぐ管理ぷろぐらむ \"ぴよまる\"ver.1.23 95/02/19 ぽんたろ\n">;

inline constexpr const auto& kMsgUnknownEncoding = sjis<"PIYOMARU_ENCODING がわかんない(T_T) - '%s'">;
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
inline constexpr const auto& kMsgTooManyEntries = sjis<"えんとりーが多すぎるよ(T_T) - 最大 32768 件">;
inline constexpr const auto& kMsgStdoutFailed = sjis<"標準出力に書き込めなかったよ(T_T): %s">;
inline constexpr const auto& kMsgCannotStartProgram = sjis<"外部ぷろぐらむを起動できないよ(T_T) - '%s': %s">;
inline constexpr const auto& kMsgDivisionByZero = sjis<"浮動小数点エラー: ゼロで割りました(T_T)">;
inline constexpr const auto& kMsgFormulaOverflow = sjis<"浮動小数点エラー: 値が大きすぎて変換できません(T_T)">;
inline constexpr const auto& kMsgProgramFailed = sjis<"外部ぷろぐらむが失敗したよ(T_T) - '%s': 終了ステータス %s">;
inline constexpr const auto& kMsgProgramKilled = sjis<"外部ぷろぐらむが失敗したよ(T_T) - '%s': シグナル %s">;
inline constexpr const auto& kMsgLooksUtf8 = sjis<"ふぁいるが UTF-8 みたいだよ(・_・) - \"%s\": --input-encoding=utf-8 で読めます">;
inline constexpr const auto& kMsgLooksUtf16 = sjis<"ふぁいるが UTF-16 みたいだよ(・_・) - \"%s\": UTF-8 か Shift-JIS で保存してください">;
inline constexpr const auto& kMsgTableTooLarge = sjis<"表が大きすぎて外部ぷろぐらむに渡せないよ(T_T)">;

}  // namespace piyomaru
