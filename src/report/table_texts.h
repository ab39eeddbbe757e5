#pragma once

// The ranking table's own texts: its labels, the full-width place digits and
// the names of its figures, written in UTF-8 and turned into their code page
// 932 bytes while compiling. Each label line has the width of the rows of its layout, with its
// separators at the rows' "|" positions.

#include "core/sjis_literal.h"

namespace piyomaru {

inline constexpr const auto& kRankLabelSorted = sjis<"|順 |">;
inline constexpr const auto& kRankLabelUnsorted = sjis<"|   |">;

inline constexpr const auto& kNameLabels = sjis<"   オーナー   |   パイロット   |">;
inline constexpr const auto& kFigureLabelsDefault = sjis<" アーマーナイト |  戦  績  | Ｃr |賞金|">;
inline constexpr const auto& kFigureLabelsA = sjis<" アーマーナイト |  戦  績  | Ｃr |勝 率|">;
inline constexpr const auto& kFigureLabelsB = sjis<" アーマーナイト |  戦  績  | Ｃr | 基 |">;
inline constexpr const auto& kFigureLabelsF = sjis<" アーマーナイト |  戦  績  | Ｃr |ﾌｸﾞﾁﾘ|">;
inline constexpr const auto& kFigureLabelsN = sjis<" アーマーナイト |  戦  績  | Ｃr |    |">;
inline constexpr const auto& kFigureLabelsW = sjis<"   戦   績   | Ｃr |賞金| 勝 率 | ﾌｸﾞﾁﾘ |">;
// Layout O's labels are one piece, names and figures alike.
inline constexpr const auto& kLabelsO = sjis<"    オーナー    |    パイロット    |  アーマーナイト  | 戦 績 | Ｃr |賞金|">;

/// The places one to nine as full-width digits, two bytes each.
inline constexpr const auto& kFullWidthPlaces = sjis<"１２３４５６７８９">;

/// The figures of an entry as --check names them when a column cuts one.
inline constexpr const auto& kFigureBouts = sjis<"戦数">;
inline constexpr const auto& kFigureWins = sjis<"勝数">;
inline constexpr const auto& kFigureGrade = sjis<"グレード">;
inline constexpr const auto& kFigureRecordExtra = sjis<"記録の四つめ">;
inline constexpr const auto& kFigureCredits = sjis<"Ｃr">;
inline constexpr const auto& kFigureScore = sjis<"得点">;
inline constexpr const auto& kFigureWinRate = sjis<"勝率">;
inline constexpr const auto& kFigureFuguchiri = sjis<"ﾌｸﾞﾁﾘ">;
inline constexpr const auto& kFigureBaseScore = sjis<"基本点">;

/// The headings of the columns of the Markdown and HTML rankings that the
/// figures' names above do not give: the table's own labels.
inline constexpr const auto& kHeadingRank = sjis<"順">;
inline constexpr const auto& kHeadingOwner = sjis<"オーナー">;
inline constexpr const auto& kHeadingPilot = sjis<"パイロット">;
inline constexpr const auto& kHeadingKnight = sjis<"アーマーナイト">;
inline constexpr const auto& kHeadingScore = sjis<"賞金">;
inline constexpr const auto& kHeadingBaseScore = sjis<"基">;
/// The title of a ranking page that --title does not name.
inline constexpr const auto& kRankingTitle = sjis<"ランキング">;

}  // namespace piyomaru
