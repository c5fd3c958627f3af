#pragma once
// A file read ahead of the run: its bytes are only a hint. The load that
// comes to the file checks it as always, and takes the bytes only when the
// file is provably unchanged since they were read.

#include <ctime>
#include <memory>

#include "base/FileDescriptor.h"
#include "files/FileIdentity.h"
#include "files/PreparedText.h"
#include "text/CodePage.h"
#include "text/RawNeedles.h"

namespace files {

struct EarlyRead {
  base::FileDescriptor fd;      // the file, opened as a load opens it; closed when passed over
  FileIdentity opened;    // its state, taken after readStart and before the read
  timespec readStart{};   // the coarse real-time clock before that
  text::TextReading reading;
  PreparedText text;      // the bytes read, made ready by that reading
  // Whether a save's new file or copy of the old content stood beside it
  // after the read (or could not be looked for): only then may a dead save
  // have left something that the run takes up before the load.
  bool saveLeftBeside = true;
  // Set where the bytes proved to hold none of these needles: then they
  // were not made ready, and text is empty.
  std::shared_ptr<const text::RawNeedles> passedOver;
};

// The coarse real-time clock: the one the kernel stamps changed files with.
timespec CoarseNow();

// Whether the bytes of a file that was in state `opened` after readStart are
// still its content now that it is in state `now`. Any change after
// readStart stamps the file's status-change time with readStart or later,
// so a status-change time before readStart that has not moved rules every
// change out. A file system that keeps whole seconds only (the time has no
// nanoseconds) may stamp a change up to two seconds early.
bool StillAsRead(const FileIdentity& opened, timespec readStart, const FileIdentity& now);

}  // namespace files
