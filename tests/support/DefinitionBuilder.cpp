/*
 * Turns a builder's lines into definition-file bytes. Each builder call appends a line to one
 * section's list. Lines() wraps the sections in "<NAME>" and "</NAME>" tags in a fixed order, then
 * adds the trailer lines untagged. EncodeTextLines ends every line with CR LF and encodes the
 * text, and WriteTo puts the result on the simulated disk.
 */
#include "tests/support/DefinitionBuilder.h"

#include "base/Text.h"
#include "platform/sim/SimMachine.h"

namespace qoz::testing {
namespace {

// Splits one UTF-16 unit into two bytes: 0x20AC gives 20 AC big-endian and AC 20 little-endian. A
// surrogate pair goes out as two separate units.
void AppendUnit(std::vector<std::uint8_t>& out, char16_t unit, bool bigEndian) {
  const auto low = static_cast<std::uint8_t>(unit & 0xFF);
  const auto high = static_cast<std::uint8_t>(unit >> 8);
  if (bigEndian) {
    out.push_back(high);
    out.push_back(low);
  } else {
    out.push_back(low);
    out.push_back(high);
  }
}

// Code page 1252 for the characters tests use: Latin-1 maps to itself, the rest to "?".
std::uint8_t ToAnsi(char16_t c) {
  // Units 0x80–0x9F are not kept as themselves, so apart from the euro sign they become '?', as
  // does anything above 0xFF, such as U+2013.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  if (c == 0x20AC) return 0x80;  // the euro sign
  return '?';
}

void AddSection(std::vector<std::u16string>& out, const char16_t* name,
                const std::vector<std::u16string>& lines, bool always) {
  // A section that is not marked always is left out entirely when empty; an always section that is
  // empty still yields its opening and closing tags.
  if (lines.empty() && !always) return;
  out.push_back(std::u16string(u"<") + name + u">");
  out.insert(out.end(), lines.begin(), lines.end());
  out.push_back(std::u16string(u"</") + name + u">");
}

}  // namespace

std::vector<std::uint8_t> EncodeTextLines(const std::vector<std::u16string>& lines,
                                          TextFileEncoding encoding) {
  std::u16string text;
  // The last line gets CR LF too; with no lines the text is empty, so a byte-order-mark encoding
  // yields only the mark.
  for (const auto& line : lines) text += line + u"\r\n";
  std::vector<std::uint8_t> out;
  switch (encoding) {
    case TextFileEncoding::kAnsi:
      for (const char16_t c : text) out.push_back(ToAnsi(c));
      break;
    case TextFileEncoding::kUtf8Bom:
      // Sets the mark, then falls through so the shared body appends the text after it; the cases
      // without a mark start from an empty vector.
      out = {0xEF, 0xBB, 0xBF};
      [[fallthrough]];
    case TextFileEncoding::kUtf8: {
      const std::string utf8 = ToUtf8(text);
      out.insert(out.end(), utf8.begin(), utf8.end());
      break;
    }
    case TextFileEncoding::kUtf16LeBom:
      out = {0xFF, 0xFE};
      [[fallthrough]];
    case TextFileEncoding::kUtf16Le:
      for (const char16_t c : text) AppendUnit(out, c, false);
      break;
    case TextFileEncoding::kUtf16BeBom:
      out = {0xFE, 0xFF};
      [[fallthrough]];
    case TextFileEncoding::kUtf16Be:
      for (const char16_t c : text) AppendUnit(out, c, true);
      break;
  }
  return out;
}

DefinitionBuilder& DefinitionBuilder::Info(std::u16string line) {
  info_.push_back(std::move(line));
  return *this;
}
DefinitionBuilder& DefinitionBuilder::Registry(std::u16string line) {
  registry_.push_back(std::move(line));
  return *this;
}
DefinitionBuilder& DefinitionBuilder::Misc(std::u16string line) {
  misc_.push_back(std::move(line));
  return *this;
}
DefinitionBuilder& DefinitionBuilder::RunProgram(std::u16string line) {
  runPrograms_.push_back(std::move(line));
  return *this;
}
DefinitionBuilder& DefinitionBuilder::ProgramFolder(std::u16string line) {
  programFolders_.push_back(std::move(line));
  return *this;
}
DefinitionBuilder& DefinitionBuilder::File(std::u16string line) {
  files_.push_back(std::move(line));
  return *this;
}
DefinitionBuilder& DefinitionBuilder::Trailer(std::u16string line) {
  trailer_.push_back(std::move(line));
  return *this;
}

std::vector<std::u16string> DefinitionBuilder::Lines() const {
  std::vector<std::u16string> out;
  // Program information and files are always written, so an empty builder still gives four lines:
  // the tags of those two sections.
  AddSection(out, u"PROGRAMINFO", info_, true);
  AddSection(out, u"REGISTRY", registry_, false);
  AddSection(out, u"MISCELLANEOUS", misc_, false);
  AddSection(out, u"REMOVEPROGRAMFOLDERS", programFolders_, false);
  AddSection(out, u"RUNPROGRAMS", runPrograms_, false);
  AddSection(out, u"UNINSTALLFILES", files_, true);
  out.insert(out.end(), trailer_.begin(), trailer_.end());
  return out;
}

std::vector<std::uint8_t> DefinitionBuilder::Bytes(TextFileEncoding encoding) const {
  return EncodeTextLines(Lines(), encoding);
}

void DefinitionBuilder::WriteTo(sim::SimMachine& machine, const std::u16string& path,
                                TextFileEncoding encoding) const {
  machine.Files().PutFile(path, Bytes(encoding));
}

}  // namespace qoz::testing
