// What the checker says about a definition file: findings, each tied to a line of the file
// (or to the file as a whole), and the exit code they add up to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qoz::checker {

enum class Severity {
  kNote,     // worth knowing; the uninstall does what the line says
  kWarning,  // the uninstall ignores or misreads the line, or does more than it may mean
  kError,    // the uninstall refuses the file, or the line asks for a dangerous deletion
};

struct Finding {
  std::size_t line = 0;  // line of the file, from 1; 0 for the file as a whole
  Severity severity = Severity::kWarning;
  std::string code;  // a short fixed name of the kind of finding, "pattern-outside-own-folders"
  std::u16string message;
  std::u16string text;  // the line as read, empty for the file as a whole
};

// The exit codes of the checker.
inline constexpr int kExitClean = 0;
inline constexpr int kExitWarnings = 1;
inline constexpr int kExitErrors = 2;  // also an unreadable file or bad arguments

// 2 with any error, 1 with any warning, else 0.
int ExitCodeOf(const std::vector<Finding>& findings);

// "error", "warning", "note".
std::string_view SeverityName(Severity severity);

// The findings of one file as they are gathered; each carries the text of its line.
class Findings {
 public:
  // `lines`: the file's lines (line n is lines[n - 1]); they must outlive this list.
  explicit Findings(const std::vector<std::u16string>& lines) : lines_(lines) {}

  void Add(std::size_t line, Severity severity, std::string code, std::u16string message);

  // The findings in line order (the file as a whole first), in the order of adding within a
  // line.
  std::vector<Finding> Sorted() const;

 private:
  const std::vector<std::u16string>& lines_;
  std::vector<Finding> findings_;
};

}  // namespace qoz::checker
