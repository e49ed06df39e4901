/*
 * Renders a list of findings in one of two forms: compiler-style text lines that end with a
 * per-severity summary line, or one JSON document built by hand. Both renderers tally severities
 * with the same counter and convert UTF-16 names and messages to UTF-8. The JSON form sends every
 * string through the local escaper and adds the exit code from ExitCodeOf to its summary.
 */
#include "checker/FindingsOutput.h"

#include <cstdio>

#include "base/Text.h"

namespace qoz::checker {
namespace {

struct Counts {
  std::size_t errors = 0;
  std::size_t warnings = 0;
  std::size_t notes = 0;
};

// Each finding is counted under at most one severity, and a severity other than these three is
// counted nowhere.
Counts CountOf(const std::vector<Finding>& findings) {
  Counts counts;
  for (const Finding& finding : findings) {
    if (finding.severity == Severity::kError) ++counts.errors;
    if (finding.severity == Severity::kWarning) ++counts.warnings;
    if (finding.severity == Severity::kNote) ++counts.notes;
  }
  return counts;
}

std::string Plural(std::size_t n, const char* word) {
  // Example: Plural(1, "error") gives "1 error" and Plural(0, "error") gives "0 errors".
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// A JSON string: quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string FindingsAsText(const std::u16string& fileName, const std::vector<Finding>& findings) {
  const std::string name = ToUtf8(fileName);
  std::string out;
  for (const Finding& finding : findings) {
    out += name;
    if (finding.line != 0) out += ":" + std::to_string(finding.line);
    out += ": ";
    out += SeverityName(finding.severity);
    out += ": " + ToUtf8(finding.message) + " [" + finding.code + "]\n";
  }
  const Counts counts = CountOf(findings);
  out += name + ": " + Plural(counts.errors, "error") + ", " + Plural(counts.warnings, "warning") +
         ", " + Plural(counts.notes, "note") + "\n";
  return out;
}

std::string FindingsAsJson(const std::u16string& fileName, const std::vector<Finding>& findings) {
  std::string out = "{\n  \"file\": " + JsonString(ToUtf8(fileName)) + ",\n  \"findings\": [";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& finding = findings[i];
    // The first element gets only a newline and each later one a comma before it, so the array
    // never has a trailing comma.
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"line\": " + std::to_string(finding.line) +
           ", \"severity\": " + JsonString(SeverityName(finding.severity)) +
           ", \"code\": " + JsonString(finding.code) +
           ", \"message\": " + JsonString(ToUtf8(finding.message)) +
           ", \"text\": " + JsonString(ToUtf8(finding.text)) + "}";
  }
  const Counts counts = CountOf(findings);
  // With no findings the array closes right after "[" and reads "[]"; otherwise the closing
  // bracket goes on its own indented line.
  out += findings.empty() ? "],\n" : "\n  ],\n";
  out += "  \"summary\": {\"errors\": " + std::to_string(counts.errors) +
         ", \"warnings\": " + std::to_string(counts.warnings) +
         ", \"notes\": " + std::to_string(counts.notes) +
         ", \"exitCode\": " + std::to_string(ExitCodeOf(findings)) + "}\n}\n";
  return out;
}

}  // namespace qoz::checker
