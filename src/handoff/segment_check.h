#pragma once

#include <string>
#include <string_view>

#include "handoff/segment_reader.h"

namespace piyomaru {

/// Whether `segment` holds exactly the layout piyomaru writes for the table
/// that `where` describes: a segment of 64 KiB, the entries array at offset
/// 2, each slot pointing at its record in the records that follow the array
/// in table order, then the owner, knight and pilot names of each record in
/// turn, each right after the zero byte that ends the one before. Nothing is
/// shared or overlaps, and every offset lies inside the segment, so the names
/// of all records together take less than 64 KiB. False with the reason in
/// `error` for anything else. It allocates nothing but that reason.
bool checkSegmentLayout(std::string_view segment, const HandOffArguments& where, std::string* error);

}  // namespace piyomaru
