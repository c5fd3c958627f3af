// The file step: load one file, select, decide and replace each
// occurrence in turn, and write the file back when its text changed.

#include "run/ReplaceStep.h"

#include "base/Failure.h"
#include "files/BufferFile.h"
#include "files/FileStream.h"
#include "files/Folder.h"
#include "files/ReadAhead.h"
#include "files/SaveBackup.h"
#include "run/FileText.h"
#include "run/Matcher.h"
#include "run/OccurrenceLoop.h"
#include "run/RunHost.h"
#include "run/TreeWalk.h"
#include "text/RawNeedles.h"
#include "text/TextBuffer.h"
#include "undo/UndoWitness.h"

#include <algorithm>
#include <cerrno>

using namespace base;
using namespace text;
using namespace files;
using namespace undo;

namespace run {

bool ReplaceStep::Stopped() const { return stopped_ || host_.StopRequested(); }

void ReplaceStep::Visit(const WalkedFile& file, TreeWalk& walk) {
  if (Stopped()) return;
  host_.SetTarget(file.path);
  ++counters_.FileCount;
  replaceRestOfFile_ = false;
  try {
    ReplaceInFile(file, walk);
  } catch (const Failure& failure) {
    // What the buffer and the engine refuse names no file: the file in hand.
    if (failure.Kind() == FailureKind::MatchLimit)
      throw Failure(FailureKind::MatchLimit, MatchLimitMessage(file.path), Cause{failure.what(), 0});
    if (failure.Kind() == FailureKind::OverCapacity && (!failure.cause() || failure.cause()->file.empty()))
      throw Failure(FailureKind::OverCapacity, failure.what(), Cause{"the text would grow past it", 0, file.path});
    throw;
  }
}

void ReplaceStep::ReplaceInFile(const WalkedFile& file, TreeWalk& walk) {
  const std::optional<FileAsLoaded> held = Load(file, walk);
  // A file whose bytes hold no occurrence is only counted. A file with a
  // NUL byte is only partly in the buffer: never search or write it, so
  // nothing behind the NUL is lost.
  if (!held || held->heldNul) return;
  const FileAsLoaded& loaded = *held;
  ReplaceOccurrences(walk);
  if (Stopped()) return;
  NoteUnheldReplacement(file, walk, loaded);
  TextBuffer& buffer = host_.WorkingBuffer();
  if (buffer.Modified()) {
    SaveReplaced(file, walk, loaded);
    buffer.SetModified(false);
    ++counters_.RewriteCount;
  }
}

std::shared_ptr<const RawNeedles> ReplaceStep::Needles() {
  return prefilter_ == PrefilterUse::Prefilter ? matcher_.Needles() : nullptr;
}

bool ReplaceStep::SurelyFits(std::size_t size) {
  // Made ready, a text grows at most twice as large (LF to CR LF).
  return size <= std::min(kWorkingBufferCapacity, host_.WorkingBuffer().Capacity()) / 2;
}

std::optional<FileAsLoaded> ReplaceStep::Load(const WalkedFile& file, TreeWalk& walk) {
  TextBuffer& buffer = host_.WorkingBuffer();
  buffer.Clear();
  // The directory text names no folder that the run listed: what the path
  // names is not the entry listed, and nothing is opened.
  if (!file.folder) throw Failure(FailureKind::CannotOpen, CannotOpenMessage(file.path), Cause{"openat", ENOENT});
  const FileIdentity listed = file.entry.Identity();
  std::optional<EarlyRead> early = walk.Ahead() ? walk.Ahead()->Collect(*file.folder, file.name) : std::nullopt;
  const std::shared_ptr<const RawNeedles> needles = Needles();
  if (early && early->passedOver) {
    // Passed over by the read-ahead for the search text as it is now, with
    // nothing of a dead save beside it: done, once it proves to be the
    // file still as read.
    if (!early->saveLeftBeside && early->passedOver == needles && SurelyFits(static_cast<std::size_t>(early->opened.size))) {
      if (const auto now = StillAsReadAhead(*file.folder, file.name, file.path, kWorkingBufferCapacity, listed, *early)) {
        walk.Seen().Add(*now);
        return std::nullopt;
      }
    }
    early.reset();
  }
  // An old file that a dead save left beside it belongs in the record. The
  // read-ahead has looked beside the files it read; one that a save dying
  // since then leaves is taken up by the next run.
  if (!early || early->saveLeftBeside)
    RecoverLeftovers(*file.folder, file.name, file.path,
                     [this](int folderFd, const std::string& leftover, int fd, const std::string& name) {
                       return Record().TakeLeftOldFile(folderFd, leftover, fd, name);
                     });
  std::optional<FileAsLoaded> held;
  if (early) {
    held = LoadIntoBuffer(buffer, *file.folder, file.name, file.path, listed, std::move(early), walk.Reading());
  } else {
    FileBytes bytes = ReadWholeFile(*file.folder, file.name, file.path, kWorkingBufferCapacity, &listed);
    if (needles && SurelyFits(bytes.bytes.size()) && !needles->MayHold(bytes.bytes)) {
      walk.Seen().Add(bytes.identity);
      return std::nullopt;
    }
    held = LoadIntoBuffer(buffer, std::move(bytes), walk.Reading(), file.path);
  }
  FileAsLoaded& loaded = *held;
  walk.Seen().Add(loaded.identity);
  const CodePage system = walk.Reading().system;
  if (!ShownEncodingName(loaded.encoding, system).empty())
    host_.SetTarget(TargetCaption(file.path, loaded.encoding, system));
  buffer.SetCaret(0);
  host_.ShowWorkingBuffer();
  return held;
}

// Selects, decides and replaces each match in turn, each input read anew
// at its use.
void ReplaceStep::ReplaceOccurrences(TreeWalk& walk) {
  WorkThroughMatches(
      matcher_, host_.WorkingBuffer(),
      [&] {
        const bool replace = DecideOccurrence(walk);
        if (Stopped()) return Verdict::Stop;
        return replace ? Verdict::Replace : Verdict::Skip;
      },
      [&](const Worked& worked) {
        if (worked.replaced) {
          ++counters_.ReplaceCount;
        } else {
          ++counters_.SkipCount;
        }
        host_.ProcessMessages();
      });
}

// Occurrences left where they are because the file's encoding cannot
// hold the replacement are work not done: named after the summary.
void ReplaceStep::NoteUnheldReplacement(const WalkedFile& file, TreeWalk& walk, const FileAsLoaded& loaded) {
  TextBuffer& buffer = host_.WorkingBuffer();
  std::string character = matcher_.UnheldCharacter(buffer.TextCodePage());
  if (character.empty() || !matcher_.MatchesAnyway(buffer, buffer.SelStart() + buffer.SelLength())) return;
  walk.Omit(Omission{OmissionKind::NotHeld, file.path, {}, EncodingName(loaded.encoding), std::move(character)});
}

bool ReplaceStep::DecideOccurrence(TreeWalk& walk) {
  if (!host_.ConfirmChecked() || replaceRestOfFile_) return true;
  const Decision decision = host_.WaitForDecision();
  // Files may have changed during the wait without a sign in their times.
  if (ReadAhead* ahead = walk.Ahead()) ahead->ForgetWhatWasRead();
  switch (decision) {
    case Decision::Replace: return true;
    case Decision::Skip: return false;
    case Decision::ReplaceRestOfFile: replaceRestOfFile_ = true; return true;
    case Decision::Stop: stopped_ = true; return false;
  }
  return false;
}

// Writes the buffer back, recording the old file for the undo first.
void ReplaceStep::SaveReplaced(const WalkedFile& file, TreeWalk& walk, const FileAsLoaded& loaded) {
  UndoWitness witness(Record(), walk.LocationOf(file), static_cast<off_t>(loaded.size), loaded.checksum);
  const FileIdentity saved = SaveBuffer(host_.WorkingBuffer(), *file.folder, file.name, file.path, loaded, &witness, seams_);
  // A save by rename frees the old inode for some new file.
  if (!SameFile(saved, loaded.identity)) walk.Seen().Forget(loaded.identity);
  walk.Seen().Add(saved);
}

UndoRecord& ReplaceStep::Record() {
  if (!record_) record_.emplace(seams_);
  return *record_;
}

}  // namespace run
