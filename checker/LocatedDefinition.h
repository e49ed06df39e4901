// The definition as the reader parses it, made line by line so that every record knows the
// line of the file it came from, and the first line at which the reader refuses the file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "definition/UninstallDefinition.h"

namespace qoz::checker {

// Why the reader refuses an incomplete definition, and where.
struct IncompleteCause {
  std::size_t line = 0;  // 0: the file as a whole (no file entries)
  std::string code;      // empty: the definition is complete
  std::u16string message;
};

struct LocatedDefinition {
  UninstallDefinition definition;  // what the reader makes of the lines, up to a refusal
  // The file line of each record, at the record's index in its list.
  std::vector<std::size_t> deleteKeyAt;
  std::vector<std::size_t> createKeyAt;
  std::vector<std::size_t> deleteValueAt;
  std::vector<std::size_t> setValueAt;
  std::vector<std::size_t> programFolderAt;
  std::size_t addedAutorunAt = 0;  // the "ADDEDAUTORUNUNINSTALLTO:" line that counts; 0: none
  IncompleteCause incomplete;      // the first cause, in the reader's order
};

}  // namespace qoz::checker
