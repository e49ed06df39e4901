/*
 * Gives out preview handles four apart from kFirst and keeps each live.
 */
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

Handle FakeHandles::Allocate() {
  const Handle handle = next_;
  next_ += 4;
  live_.insert(handle);
  return handle;
}

}  // namespace qoz::journal
