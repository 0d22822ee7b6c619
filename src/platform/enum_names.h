// Names of an enum as level files write them. An enum the templates read declares its
// table once, beside the enum, and argument lookup finds it:
//   constexpr EnumTable EnumNames(ItemType) { return {"ItemType", kItemTypeNames}; }
// names[i] is the name of value i, so the enum's values run 0, 1, 2, … without gaps.
#pragma once

#include <span>
#include <string_view>

namespace hl {

struct EnumTable {
  std::string_view type;                    // the enum's own name, for messages
  std::span<const std::string_view> names;  // names[value]
};

}  // namespace hl
