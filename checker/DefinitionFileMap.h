// Where each part of a definition comes from in its file. The file is read through the file
// layer and its lines sorted exactly as the reader sorts them (definition lines, file entries,
// "KEEP:" entries), with the file's line number of each, so that what the reader made of a line
// can be told at that line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "definition/DefinitionSections.h"
#include "definition/UninstallDefinition.h"

namespace qoz {
struct RunContext;
}

namespace qoz::checker {

struct DefinitionFileMap {
  bool readable = false;              // the file could be opened and read to its end or limit
  std::vector<std::u16string> lines;  // the file's lines as read; line n is lines[n - 1]

  DefinitionReading reading;    // the definition lines, as the reader keeps them
  UninstallDefinition entries;  // FileEntries and KeepEntries, as the reader keeps them
  std::vector<std::size_t> definitionLineAt;  // file line of definition line n, at [n - 1]
  std::vector<std::size_t> fileEntryAt;       // file line of FileEntries[i]
  std::vector<std::size_t> keepEntryAt;       // file line of KeepEntries[i]

  // The first line the reader could not keep (more than 2500 definition lines or 61500 file
  // entries), 0 when every line fits; `overflowIsEntry` tells which limit it reached.
  std::size_t overflowLine = 0;
  bool overflowIsEntry = false;

  // The line of the "<UNINSTALLFILES>" marker whose files section is still open at the end of
  // the file, else 0.
  std::size_t unclosedFilesSectionAt = 0;

  // The file line of definition line n.
  std::size_t FileLineOf(std::size_t definitionLine) const {
    return definitionLineAt[definitionLine - 1];
  }
};

// Reads the definition file named by run.question.UninstallSettingsFile.
DefinitionFileMap MapDefinitionFile(RunContext& run);

}  // namespace qoz::checker
