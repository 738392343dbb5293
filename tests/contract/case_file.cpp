// Reads one case out of cases.txt (its grammar is in the file's header).
#include "case_file.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace contract {
namespace {

Step words_of(const std::string& line) {
  Step words;
  std::istringstream in(line);
  in >> std::ws;
  // Blanks are skipped before each peek, so trailing ones end the loop instead of adding an empty
  // word.
  while (in.peek() != EOF) {
    std::string word;
    // Quotes are dropped and the spaces between them kept; an empty pair gives an empty word.
    if (in.peek() == '"') {
      in.get();
      std::getline(in, word, '"');
    } else {
      in >> word;
    }
    words.push_back(word);
    in >> std::ws;
  }
  return words;
}

}  // namespace

Case read_case(const std::string& path, const std::string& name) {
  Case found{name, {}};
  std::ifstream file(path);
  bool inside = false;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("case ", 0) == 0) {
      // In "case keys: held" the colon is at 9, so substr(5, 4) gives "keys". Without a colon the
      // rest of the line is the name.
      inside = line.substr(5, line.find(':') - 5) == name;
      continue;
    }
    if (!inside) continue;
    Step step = words_of(line);
    // Expanded only when it is the line's sole word.
    if (step == Step{"take"}) {
      const Step parts[] = {{"hold", "Shift_R"}, {"look"}, {"release", "Shift_R"}, {"look"}};
      found.steps.insert(found.steps.end(), std::begin(parts), std::end(parts));
    } else if (!step.empty()) {
      found.steps.push_back(step);
    }
  }
  return found;
}

}  // namespace contract
