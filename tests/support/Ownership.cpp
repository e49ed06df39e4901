/*
 * Checks an uninstall's effect on the machine against what an installation owned and what the run
 * may write. The builder calls store upper-cased paths and key/value pairs in two Scopes. Check
 * walks every difference between two snapshots and sorts it by scope, with the writable scope
 * tested first. After a completed run it also searches the later snapshot for owned items still
 * present. All broken rules are gathered into one failure message.
 */
#include "tests/support/Ownership.h"

#include "base/Text.h"

namespace qoz::testing {
namespace {

using sim::SimDifference;

// Whether `path` is `scope` or lies below it; both upper-cased.
bool AtOrBelow(const std::u16string& path, const std::u16string& scope) {
  // Scope "C:\APP" covers "C:\APP\X" but not "C:\APPS". A scope already ending in a backslash,
  // such as "C:\", covers "C:\X" directly.
  return path == scope || (path.size() > scope.size() && path.starts_with(scope) &&
                           (path[scope.size()] == u'\\' || scope.ends_with(u'\\')));
}

}  // namespace

bool Ownership::Scope::Covers(const std::u16string& path) const {
  const std::u16string upper = UpperCase(path);
  for (const auto& scope : paths)
    if (AtOrBelow(upper, scope)) return true;
  return false;
}

bool Ownership::Scope::Covers(const std::u16string& path, const std::u16string& valueName) const {
  // A value counts as covered when its key lies under a covered path, or when the exact
  // upper-cased key and name pair is listed.
  if (Covers(path)) return true;
  const std::pair<std::u16string, std::u16string> value{UpperCase(path), UpperCase(valueName)};
  for (const auto& owned : values)
    if (owned == value) return true;
  return false;
}

Ownership& Ownership::Owns(const std::u16string& path) {
  owned_.paths.push_back(UpperCase(path));
  return *this;
}

Ownership& Ownership::OwnsValue(const std::u16string& keyPath, const std::u16string& name) {
  owned_.values.emplace_back(UpperCase(keyPath), UpperCase(name));
  return *this;
}

Ownership& Ownership::MayWrite(const std::u16string& path) {
  writable_.paths.push_back(UpperCase(path));
  return *this;
}

Ownership& Ownership::MayWriteValue(const std::u16string& keyPath, const std::u16string& name) {
  writable_.values.emplace_back(UpperCase(keyPath), UpperCase(name));
  return *this;
}

// Value differences are matched by key path and value name; every other item is matched by its
// path alone.
bool Ownership::Covers(const Scope& scope, const SimDifference& difference) const {
  return difference.item == SimDifference::Item::kValue
             ? scope.Covers(difference.path, difference.valueName)
             : scope.Covers(difference.path);
}

::testing::AssertionResult Ownership::OwnedGone(const sim::SimSnapshot& before,
                                                const sim::SimSnapshot& after) const {
  return Check(before, after, true);
}

::testing::AssertionResult Ownership::NothingElseTouched(const sim::SimSnapshot& before,
                                                         const sim::SimSnapshot& after) const {
  return Check(before, after, false);
}

::testing::AssertionResult Ownership::Check(const sim::SimSnapshot& before,
                                            const sim::SimSnapshot& after, bool completed) const {
  std::string broken;
  for (const SimDifference& difference : sim::Diff(before, after)) {
    // Writable is tested before owned, so an item in both scopes may change freely.
    if (Covers(writable_, difference)) continue;
    const bool owned = Covers(owned_, difference);
    if (!owned) {
      broken += "  not owned: " + difference.Text() + '\n';
    } else if (difference.item != SimDifference::Item::kPendingRename &&
               difference.change != SimDifference::Change::kRemoved) {
      broken += "  owned, neither gone nor untouched: " + difference.Text() + '\n';
    }
  }
  // Only a completed run demands that owned items are gone; a run cut short may leave them
  // untouched.
  if (completed) {
    auto left = [&](const std::u16string& path, const std::u16string* valueName) {
      // Anything the run may write is exempt from the "still there" check, even if it is also
      // owned.
      if (valueName ? writable_.Covers(path, *valueName) : writable_.Covers(path)) return false;
      return valueName ? owned_.Covers(path, *valueName) : owned_.Covers(path);
    };
    for (const auto& [key, file] : after.files)
      if (left(file.path, nullptr))
        broken += "  owned, still there: " + std::string(file.isFolder ? "folder " : "file ") +
                  ToUtf8(file.path) + '\n';
    for (const auto& [upper, key] : after.keys) {
      if (left(key.path, nullptr)) broken += "  owned, still there: key " + ToUtf8(key.path) + '\n';
      // Values of an owned key are not listed one by one, because the key itself is already
      // reported.
      for (const auto& [name, value] : key.values)
        if (!owned_.Covers(key.path) && left(key.path, &value.name))
          broken +=
              "  owned, still there: value " + ToUtf8(key.path) + ": " + ToUtf8(value.name) + '\n';
    }
  }
  // An empty list means no rule was broken.
  if (broken.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "differences that break the ownership rules:\n" << broken;
}

}  // namespace qoz::testing
