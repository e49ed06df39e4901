// The largest definition file the reader accepts, for the benchmarks and the fuzzer's seeds:
// 2,500 definition lines holding 4 x 600 registry instructions, 100 programs to run, 50
// program folders, 50 rights changes, 80 ACL lines and 30 task blocks, then 61,500 file
// entries and 5,000 "KEEP:" lines.
#pragma once

#include <string>
#include <vector>

namespace qoz::bench {

std::vector<std::u16string> MaximalDefinitionLines();

}  // namespace qoz::bench
