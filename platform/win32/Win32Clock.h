// port::Clock over the Windows API.
#pragma once

#include "platform/Clock.h"

namespace qoz::win32 {

class Win32Clock final : public port::Clock {
 public:
  port::LocalTime GetLocalTime() override;
  std::uint64_t GetTickCount64() override;
  void Sleep(std::uint32_t milliseconds) override;
};

}  // namespace qoz::win32
