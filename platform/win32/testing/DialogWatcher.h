// For the Windows test programs that show qozun's dialogs to a script: a watcher thread that
// waits for the dialog with a given caption and writes "notice-geometry.txt" (UTF-8) with
// the positions a person would aim at: the process id, the window rectangle, the close box
// and the centre of each visible button with its caption.
#pragma once

#include <string>
#include <thread>

namespace qoz::win32::testing {

// Starts watching for the visible dialog of that caption; join the thread after the dialog.
std::thread WatchDialog(std::wstring caption);

}  // namespace qoz::win32::testing
