// The guard every delete-key and delete-value record passes. A key goes with all its values, so
// a record may not take a key that is not the program's:
// - a key Windows and every program share (a hive's keys, Software, Microsoft, the Run keys, the
//   uninstall list, the shared-DLL counts, the classes root and its COM and file-type roots, in
//   either view);
// - a key whose values name a file or folder outside the program's own folders: another
//   program's settings, COM class, uninstall entry or Run key say where that program lives.
// A value goes when neither its name nor its text names such a file or folder, nor, in a key
// that is not shared, the texts of the key's other values.
// The program's own folders are the program folder and the folders setup created, unless one of
// them is a folder of Windows or of a user. A refusal is noted in the journal.
#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"

namespace qoz {

struct RunContext;

// The names of a key path, upper-cased and trimmed, empty ones left out: "Software\ App\"
// gives SOFTWARE and APP.
std::vector<std::u16string> KeyNames(const std::u16string& keyPath);

// Whether the key (its path below `hive`, any case, "Wow6432Node" allowed) is one that Windows
// and other programs share. Every key directly under a hive is.
bool IsSharedKey(port::RegKey hive, const std::u16string& keyPath);

// Whether the record may delete the key `keyPath` (below `hive`, in the current view); the
// journal names a refused key with `what`.
bool MayDeleteKey(RunContext& run, port::RegKey hive, const std::u16string& keyPath,
                  const std::u16string& what);

// Whether a delete-value record may delete the value: not when its name or its text (or, in a
// key that is not shared, another value of its key) names a file or folder outside the
// program's own folders: another program's Run command, a shared file's count, a value of
// another program's key.
bool MayDeleteValue(RunContext& run, port::RegKey hive, const std::u16string& keyPath,
                    const std::u16string& valueName, const std::u16string& what);

}  // namespace qoz
