// What an installation owned, and the check that an uninstall left the machine as it should,
// stated in one line of a test:
//
//   const testing::Ownership owned = testing::Ownership()
//       .Owns(u"C:\\Program Files\\App").Owns(u"HKLM\\SOFTWARE\\Vendor\\App")
//       .MayWrite(u"C:\\Temp\\qozun.log");
//   EXPECT_TRUE(owned.OwnedGone(before, machine.Snapshot()));            // a run that completed
//   EXPECT_TRUE(owned.NothingElseTouched(before, machine.Snapshot()));   // a run cut short
//
// The rules, item by item (files, folders, registry keys and values, pending operations):
// - An item the installation owned (at or below an owned path, or an owned value) is gone
//   after a completed run. After a run cut short it is gone or exactly as it was: never
//   changed, so a file is never left half-written; nothing new appears below it.
// - An item the run may write (its log, a value the definition sets, a key it creates, and
//   everything below such a path) may be added, changed or removed.
// - Every other item is exactly as it was: still there, the same bytes, attributes and
//   version; the same value type and data; no item appears that was not there.
// - A pending operation at the next restart may be added or removed only for an owned or
//   writable source.
// Paths are the snapshot's: files by their full path, keys by their stored path ("HKLM\...",
// with Wow6432Node for the 32-bit view; "HKU\<sid>\..."). Case does not matter.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/sim/SimSnapshot.h"

namespace qoz::testing {

class Ownership {
 public:
  // The installation owned the file, folder or key and everything below it.
  Ownership& Owns(const std::u16string& path);
  // The installation owned this one value of a key.
  Ownership& OwnsValue(const std::u16string& keyPath, const std::u16string& name);
  // The run may create, change or remove the item and everything below it.
  Ownership& MayWrite(const std::u16string& path);
  Ownership& MayWriteValue(const std::u16string& keyPath, const std::u16string& name);

  // After a run that completed: what was owned is gone, all else is as the rules say. The
  // failure lists every difference that breaks a rule, with the rule.
  ::testing::AssertionResult OwnedGone(const sim::SimSnapshot& before,
                                       const sim::SimSnapshot& after) const;
  // After a run cut short: what was owned is gone or untouched, all else as the rules say.
  ::testing::AssertionResult NothingElseTouched(const sim::SimSnapshot& before,
                                                const sim::SimSnapshot& after) const;

 private:
  struct Scope {
    std::vector<std::u16string> paths;                              // upper-cased
    std::vector<std::pair<std::u16string, std::u16string>> values;  // upper-cased key, name
    bool Covers(const std::u16string& path) const;
    bool Covers(const std::u16string& path, const std::u16string& valueName) const;
  };
  bool Covers(const Scope& scope, const sim::SimDifference& difference) const;
  ::testing::AssertionResult Check(const sim::SimSnapshot& before, const sim::SimSnapshot& after,
                                   bool completed) const;

  Scope owned_;
  Scope writable_;
};

}  // namespace qoz::testing
