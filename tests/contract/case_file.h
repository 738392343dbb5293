// The contract's cases as the rig reads them from cases.txt: each case a list
// of steps, each step its words ("see text 44 1 \"98\"" gives see, text, 44,
// 1, 98).
#pragma once

#include <string>
#include <vector>

namespace contract {

using Step = std::vector<std::string>;

struct Case {
  std::string name;
  std::vector<Step> steps;
};

// The case called `name` in the file at `path`; its steps empty when there is
// none (a case always has steps). A "take" comes back as the four steps it
// stands for: the gate held, a look, the gate released, a look.
Case read_case(const std::string& path, const std::string& name);

}  // namespace contract
