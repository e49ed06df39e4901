#include "platform/journal/JournalingUserInterface.h"

#include <array>

namespace qoz::journal {
namespace {

constexpr std::uint32_t kButtonsMask = 0xF;
constexpr std::uint32_t kDefaultButtonMask = 0xF00;
constexpr std::uint32_t kDefaultButtonShift = 8;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdTryAgain = 10;
constexpr int kIdContinue = 11;

}  // namespace

int DefaultMessageBoxAnswer(std::uint32_t type) {
  // The buttons of each MB_ button set, left to right; 0 where the set has fewer.
  constexpr std::array<std::array<int, 3>, 7> kButtons = {{
      {port::kIdOk, 0, 0},                           // MB_OK
      {port::kIdOk, port::kIdCancel, 0},             // MB_OKCANCEL
      {kIdAbort, kIdRetry, kIdIgnore},               // MB_ABORTRETRYIGNORE
      {port::kIdYes, port::kIdNo, port::kIdCancel},  // MB_YESNOCANCEL
      {port::kIdYes, port::kIdNo, 0},                // MB_YESNO
      {kIdRetry, port::kIdCancel, 0},                // MB_RETRYCANCEL
      {port::kIdCancel, kIdTryAgain, kIdContinue},   // MB_CANCELTRYCONTINUE
  }};
  const std::uint32_t set = type & kButtonsMask;
  if (set >= kButtons.size()) return port::kIdOk;
  const std::uint32_t chosen = (type & kDefaultButtonMask) >> kDefaultButtonShift;
  // A default button the set does not have leaves the first one the default, as Windows does.
  if (chosen < 3 && kButtons[set][chosen] != 0) return kButtons[set][chosen];
  return kButtons[set][0];
}

std::u16string OneLine(const std::u16string& text) {
  std::u16string line;
  line.reserve(text.size());
  for (const char16_t c : text) {
    if (c == u'\r') continue;
    line += c == u'\n' ? u' ' : c;
  }
  return line;
}

int JournalingUserInterface::MessageBoxW(WindowHandle owner, const std::u16string& text,
                                         const std::u16string& caption, std::uint32_t type) {
  if (!c_.journal.previewing()) return inner_.MessageBoxW(owner, text, caption, type);
  c_.journal.Record(Action::kShowDialog, OneLine(caption), OneLine(text));
  return DefaultMessageBoxAnswer(type);
}

}  // namespace qoz::journal
