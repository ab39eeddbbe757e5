#include "report/table_header.h"

#include <string_view>

#include "report/layout.h"
#include "report/table_texts.h"

namespace piyomaru {
namespace {

// The label and rule texts of one layout. Each line has the width of the
// rows of its layout, with its separators at the rows' "|" positions.
struct FrameTexts {
  std::string_view nameLabels;
  std::string_view figureLabels;  // empty for layout O, whose name piece ends the line
  std::string_view ruleHead;
  std::string_view ruleTail;      // empty for layout O
};

constexpr std::string_view kRuleHead = "+---+--------------+----------------+";
constexpr std::string_view kRuleTailNarrow = "----------------+----------+-----+----+";
constexpr std::string_view kRuleTailWide = "----------------+----------+-----+-----+";

constexpr FrameTexts kDefaultFrame = {kNameLabels, kFigureLabelsDefault, kRuleHead, kRuleTailNarrow};
constexpr FrameTexts kFrameA = {kNameLabels, kFigureLabelsA, kRuleHead, kRuleTailWide};
constexpr FrameTexts kFrameB = {kNameLabels, kFigureLabelsB, kRuleHead, kRuleTailNarrow};
constexpr FrameTexts kFrameF = {kNameLabels, kFigureLabelsF, kRuleHead, kRuleTailWide};
constexpr FrameTexts kFrameN = {kNameLabels, kFigureLabelsN, kRuleHead, kRuleTailNarrow};
constexpr FrameTexts kFrameO = {
    kLabelsO, "",
    "+---+----------------+------------------+------------------+-------+-----+----+", ""};
constexpr FrameTexts kFrameW = {kNameLabels, kFigureLabelsW, kRuleHead,
                                "-------------+-----+----+-------+-------+"};

// The frame of the layout the rows use.
const FrameTexts& frameOf(Layout layout) {
  switch (layout) {
    case Layout::kA: return kFrameA;
    case Layout::kB: return kFrameB;
    case Layout::kF: return kFrameF;
    case Layout::kN: return kFrameN;
    case Layout::kO: return kFrameO;
    case Layout::kW: return kFrameW;
    case Layout::kDefault: break;
  }
  return kDefaultFrame;
}

}  // namespace

void printTableHeader(OutputStream& out, Layout layout, bool hasSortKeys) {
  const FrameTexts& frame = frameOf(layout);
  out.write(hasSortKeys ? std::string_view(kRankLabelSorted) : std::string_view(kRankLabelUnsorted));
  out.write(frame.nameLabels);
  out.write(frame.figureLabels);
  out.write("\n");
}

void printTableRule(OutputStream& out, Layout layout) {
  const FrameTexts& frame = frameOf(layout);
  out.write(frame.ruleHead);
  out.write(frame.ruleTail);
  out.write("\n");
}

}  // namespace piyomaru
