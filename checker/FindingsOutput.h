// The findings as the checker prints them: compiler-style lines ("qozun.dat:12: warning:
// ... [code]") with a summary line, or one JSON object with the findings and a summary. Both
// are UTF-8.
#pragma once

#include <string>
#include <vector>

#include "checker/Finding.h"

namespace qoz::checker {

// `fileName` is the file as the user named it.
std::string FindingsAsText(const std::u16string& fileName, const std::vector<Finding>& findings);

// {"file": ..., "findings": [{"line", "severity", "code", "message", "text"}, ...],
//  "summary": {"errors", "warnings", "notes", "exitCode"}}
std::string FindingsAsJson(const std::u16string& fileName, const std::vector<Finding>& findings);

}  // namespace qoz::checker
