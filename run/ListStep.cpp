// The listing's file step: load one file as the file step would, count
// the occurrences it would replace, and note why a run would stop at it.
// Nothing is asked, replaced, restored or written.

#include "run/ListStep.h"

#include "base/Failure.h"
#include "files/FileStream.h"
#include "files/Folder.h"
#include "files/SaveNames.h"
#include "files/WriteRights.h"
#include "run/RunHost.h"
#include "run/TreeWalk.h"
#include "text/CodePage.h"
#include "text/LineBreaks.h"
#include "text/TextBuffer.h"

#include <cerrno>
#include <cstring>

using namespace platform;

namespace run {

namespace {

// Occurrences as the file step finds them with confirmation off: each
// search resumes right behind the last occurrence.
std::int64_t CountOccurrences(std::string text, const std::string& search) {
  TextBuffer scratch;
  scratch.SetText(std::move(text));
  std::int64_t count = 0;
  for (std::size_t at = scratch.Find(search, 0); at != TextBuffer::npos; at = scratch.Find(search, at + search.size()))
    ++count;
  return count;
}

// The size of the text after every occurrence has been replaced.
std::size_t SizeAfter(std::size_t size, std::int64_t count, std::size_t searchSize, std::size_t replaceSize) {
  return size - static_cast<std::size_t>(count) * searchSize + static_cast<std::size_t>(count) * replaceSize;
}

// An interrupted save's copy of the old content lies beside the file: a
// run would restore the file from it, or refuse it.
bool HasLeftoverBackup(const Folder& folder, const std::string& name) {
  return StatxAt(folder.Fd(), BackupNameFor(name)).has_value();
}

}  // namespace

bool ListStep::Stopped() const { return host_.StopRequested(); }

void ListStep::Take(const WalkedFile& file, TreeWalk& walk) {
  if (Stopped()) return;
  host_.SetTarget(file.path);
  ++counters_.FileCount;
  std::string relative = file.path.substr(directory_.size());
  try {
    ListLoaded(file, walk, relative);
  } catch (const Failure& failure) {
    const bool tooLarge = failure.Kind() == FailureKind::OverCapacity;
    listing_.AddStop(std::move(relative), tooLarge ? StopReason::OverCapacity : StopReason::CannotOpen);
  }
}

void ListStep::ListLoaded(const WalkedFile& file, TreeWalk& walk, std::string relative) {
  if (!file.folder) throw Failure(FailureKind::CannotOpen, CannotOpenMessage(file.path), Cause{"openat", ENOENT});
  if (HasLeftoverBackup(*file.folder, file.name))
    return listing_.AddStop(std::move(relative), StopReason::LeftoverBackup);
  const FileIdentity listed = file.entry.Identity();
  FileBytes loaded = ReadWholeFile(*file.folder, file.name, file.path, kWorkingBufferCapacity, &listed);
  walk.Seen().Add(loaded.identity);
  std::string text = NormaliseLineBreaks(std::move(loaded.bytes), SystemCodePage());
  if (text.size() > kWorkingBufferCapacity) throw Failure(FailureKind::OverCapacity, MemoCapacityMessage());
  if (std::memchr(text.data(), '\0', text.size())) return listing_.AddPassedOver(std::move(relative));
  const std::size_t size = text.size();
  const std::string search = host_.SearchText();
  const std::int64_t count = CountOccurrences(std::move(text), search);
  if (count == 0) return;
  if (!MayBeWritten(*file.folder, file.name))
    return listing_.AddStop(std::move(relative), StopReason::MayNotBeWritten);
  if (SizeAfter(size, count, search.size(), host_.ReplaceText().size()) > kWorkingBufferCapacity)
    return listing_.AddStop(std::move(relative), StopReason::OverCapacity);
  listing_.AddOccurrences(std::move(relative), count);
  ++counters_.RewriteCount;
  counters_.ReplaceCount += count;
}

}  // namespace run
