/*
 * ExitCodeOf folds the gathered findings into the checker's exit code, and SeverityName names a
 * severity. Findings stores each finding with the text of its line.
 */
#include "checker/Finding.h"

#include <algorithm>

namespace qoz::checker {

int ExitCodeOf(const std::vector<Finding>& findings) {
  int code = kExitClean;
  for (const Finding& finding : findings) {
    // The first error settles the code at once. [note, warning] gives 1.
    if (finding.severity == Severity::kError) return kExitErrors;
    if (finding.severity == Severity::kWarning) code = kExitWarnings;
  }
  return code;
}

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      // Breaks out to the final return, which also covers any value outside the three listed.
      break;
  }
  return "note";
}

void Findings::Add(std::size_t line, Severity severity, std::string code, std::u16string message) {
  Finding finding;
  finding.line = line;
  finding.severity = severity;
  finding.code = std::move(code);
  finding.message = std::move(message);
  if (line >= 1 && line <= lines_.size()) finding.text = lines_[line - 1];
  findings_.push_back(std::move(finding));
}

std::vector<Finding> Findings::Sorted() const {
  std::vector<Finding> sorted = findings_;
  // stable_sort keeps the order of adding within a line.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return sorted;
}

}  // namespace qoz::checker
