// libFuzzer target over task items: ParseTaskItem of every kind and the trigger-time
// conversion, on the simulated machine. The first byte picks the kind and the clock; the rest
// is the item text (UTF-8). Parsing must end and raise nothing; a converted time is the input
// unchanged or a moment "yyyy-mm-ddThh:nn:ss" with the input's zone suffix after it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/TaskItemRecords.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "tasks/TaskItem.h"

namespace {

struct Bed {
  qoz::sim::SimMachine machine;
  qoz::sim::SimProcess& process = machine.CreateProcess(u"C:\\Tools\\qozun.exe", u"qozun.exe");
  qoz::RunContext run{process.port()};
};

constexpr const char16_t* kKinds[] = {u"CREATE", u"RUN", u"DELETE", u"", u"UNINSTALLRUN"};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// "yyyy-mm-ddThh:nn:ss" at the start of the text.
bool StartsWithMoment(std::u16string_view text) {
  constexpr std::u16string_view kShape = u"0000-00-00T00:00:00";
  if (text.size() < kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] == u'0' ? !IsDigit(text[i]) : text[i] != kShape[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bed* bed = new Bed();
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const std::u16string text =
      qoz::FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  bed->machine.SetLocalTime(2000 + pick % 50, 1 + pick % 12, 1 + pick % 28, pick % 24, pick % 60,
                            pick % 60);
  bed->run.loggedOnUser.Impersonating = (pick & 0x80) != 0;

  qoz::TaskItemRecords records;
  (void)qoz::ParseTaskItem(bed->run, text, kKinds[pick % std::size(kKinds)], u":", records);

  const std::u16string converted = qoz::ConvertTaskTime(text, bed->machine.LocalTime());
  if (converted != text && !StartsWithMoment(converted)) std::abort();
  return 0;
}
