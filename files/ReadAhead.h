#pragma once
// Reads the files of the folder that the run is listing ahead of it, on a
// thread of its own, so that the run's load finds their bytes read and
// their line breaks made. Nothing it does is seen: it only reads, a file it
// cannot read is simply left to the load, and the load checks what it is
// given as it checks any file (EarlyRead). It reads at most a few small
// files ahead and then waits, so a long confirmation wait costs nothing.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "files/EarlyRead.h"
#include "files/WildcardList.h"

namespace files {

class Folder;

class ReadAhead {
 public:
  // The most it holds read and not yet taken, and the largest file it reads.
  static constexpr std::size_t kMaxFiles = 32;
  static constexpr std::size_t kMaxBytes = std::size_t{8} << 20;
  static constexpr std::size_t kMaxFileSize = std::size_t{1} << 20;

  // Whether files in folder are read ahead: on local file systems that
  // stamp every change with this machine's clock, where a load can tell
  // that a file is unchanged since it was read (StillAsRead).
  static bool Covers(const Folder& folder);

  ReadAhead();
  // Stops the thread; what was read and not taken is dropped.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The run lists the entries of folder that match wildcard and loads the
  // regular files among them in the order listed: read those ahead. With
  // needles, a file whose bytes hold none of them is only read, not made
  // ready (EarlyRead::passedOver). Ends the folder begun before.
  void BeginFolder(const Folder& folder, const std::string& wildcard, text::TextReading reading,
                   std::shared_ptr<const text::RawNeedles> needles = nullptr);
  // The same with the entries that a list of wildcards selects.
  void BeginFolder(const Folder& folder, const WildcardList& wildcards, text::TextReading reading,
                   std::shared_ptr<const text::RawNeedles> needles = nullptr);
  // The run is done with the folder's files.
  void EndFolder();
  // What was read of `name` in the folder begun last, if it is ready. The
  // run has passed every file listed before it: those are dropped. While
  // the thread is reading that very file, reads the next files for it
  // meanwhile, or waits (at most one file of kMaxFileSize): each file is
  // read once, by one thread or the other.
  std::optional<EarlyRead> Collect(const Folder& folder, const std::string& name);

  // Drops every byte read so far, and what reads under way will bring: the
  // run has waited for the user, and a change made meanwhile need not show
  // in a file's times (a write through a shared mapping does not). Files
  // listed after this are read ahead as before.
  void ForgetWhatWasRead();

  // Waits until the thread has read all it may for now.
  void WaitUntilIdle();

  // What the thread and the run share.
  struct Shared;

 private:
  void Work();

  std::unique_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace files
