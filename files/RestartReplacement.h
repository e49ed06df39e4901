#pragma once
#include <string>
namespace qoz {
struct RunContext;
void ReplaceAtRestart(RunContext& run, const std::u16string& source, const std::u16string& target);
}  // namespace qoz
