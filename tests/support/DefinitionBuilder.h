// Definition files for tests: a scenario states the lines it cares about, section by section,
// and the builder writes the whole file in the encoding the test asks for.
//
//   DefinitionBuilder definition;
//   definition.Info(u"NAME:Sample").Registry(u"DELETEKEY:HKEY_CURRENT_USER\\Software\\Sample")
//       .File(u"C:\\Program Files\\Sample\\sample.exe");
//   definition.WriteTo(machine, u"C:\\Program Files\\Sample\\qozun.dat", TextFileEncoding::kUtf8);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qoz::sim {
class SimMachine;
}

namespace qoz::testing {

enum class TextFileEncoding {
  kAnsi,        // code page 1252; characters outside it become "?"
  kUtf8,        // without a byte-order mark
  kUtf8Bom,     // EF BB BF
  kUtf16Le,     // without a byte-order mark
  kUtf16LeBom,  // FF FE
  kUtf16Be,     // without a byte-order mark
  kUtf16BeBom,  // FE FF
};

// The bytes of `lines` in the encoding, each line followed by CR LF.
std::vector<std::uint8_t> EncodeTextLines(const std::vector<std::u16string>& lines,
                                          TextFileEncoding encoding);

class DefinitionBuilder {
 public:
  // A line of a section. Program information and files sections are always written; the others
  // when they have a line or were asked for with Section().
  DefinitionBuilder& Info(std::u16string line);
  DefinitionBuilder& Registry(std::u16string line);
  DefinitionBuilder& Misc(std::u16string line);
  DefinitionBuilder& RunProgram(std::u16string line);
  DefinitionBuilder& ProgramFolder(std::u16string line);
  DefinitionBuilder& File(std::u16string line);
  // A line after every section.
  DefinitionBuilder& Trailer(std::u16string line);

  // The file's lines: the sections in the order program information, registry,
  // miscellaneous, program folders, programs to run, files, then the trailer lines.
  std::vector<std::u16string> Lines() const;

  std::vector<std::uint8_t> Bytes(TextFileEncoding encoding) const;

  // Puts the file on the machine's disk, creating its folders.
  void WriteTo(sim::SimMachine& machine, const std::u16string& path,
               TextFileEncoding encoding = TextFileEncoding::kAnsi) const;

 private:
  std::vector<std::u16string> info_, registry_, misc_, runPrograms_, programFolders_, files_,
      trailer_;
};

}  // namespace qoz::testing
