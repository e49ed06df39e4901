// The uninstall sequence: every step of an uninstall once, in a fixed order, each with its
// error mode. A trap step's error ends the whole sequence with the uninstall error message; a
// skip step's failed operations are passed over. The order lives in one table.
#pragma once

#include <span>

namespace qoz {

struct RunContext;

// What an error inside a step does.
enum class StepErrors {
  kTrap,  // ends the sequence: the uninstall error, exit 0 (interactive) or 2 (automatic)
  kSkip,  // the failed operation is passed over; the step and the sequence go on
};

struct SequenceStep {
  const char* name;
  StepErrors errors;
  // The step's work; null for a step that this build does not carry yet (it is skipped, and
  // the table says so instead of pretending).
  void (*run)(RunContext&);
  // The language's text that the progress label shows from this step on; 0 keeps the one
  // shown before.
  int progressText = 0;
};

// The steps in their order.
std::span<const SequenceStep> UninstallSequenceSteps();

// Runs the steps of the table in order, each moving the progress bar of an interactive run on
// by one unit and showing its progress text as it begins (ui/UninstallProgress.h); the bar has
// a unit more for every installed-file entry, which that step counts. A file error raised by a
// trap step ends the run through the uninstall error (closing files, scheduling the locked
// folders, message 17 in an interactive run) and does not return.
void RunSequenceSteps(RunContext& run, std::span<const SequenceStep> steps);

// The uninstall, as Yes starts it or the automatic run: the steps of the table in order; then
// an interactive run shows the completion dialog, whose buttons end the run, and an automatic
// run restarts Windows when "/RB1" or "/RB2" asks for it and returns.
void RunUninstall(RunContext& run);

// The uninstall error: message 17 as TheCaptionLine, the locked folders scheduled for the
// restart, the message shown in an interactive run, every file closed, exit 0 (interactive)
// or 2 (automatic).
[[noreturn]] void EndWithSequenceError(RunContext& run);

}  // namespace qoz
