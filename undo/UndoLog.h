#pragma once
// The undo record's log: one append-only file per run, a header naming its
// layout, then framed records (length, checksum, payload). An entry is
// pending when the file is about to be saved and done once the save has
// succeeded.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace run {

// A file as a run reached it: the root text resolved once, then one folder
// at a time by name, each checked against the device and inode it had.
struct FolderStep {
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
};

struct FileLocation {
  std::string root;  // the run's directory text; should be absolute
  dev_t rootDevice = 0;
  ino_t rootInode = 0;
  std::vector<FolderStep> folders;  // from the root down to the file's folder
  std::string name;                 // the file's name in its folder
  std::string displayPath;          // the path as the window shows it
};

// One file as a finished save left it, read back from the log.
struct RecordedFile {
  std::uint64_t index = 0;  // the entry's number in its run
  FileLocation location;
  off_t oldSize = 0;
  std::uint64_t oldChecksum = 0;
  off_t newSize = 0;
  std::uint64_t newChecksum = 0;
  // Whether newSize and newChecksum are known: always for a done entry; for
  // one still pending, when its log says what the save was to write.
  bool newContentKnown = false;
};

// Where a run keeps its old contents. Runs recorded by earlier versions
// keep them all in one folder; a folder of many thousand entries makes
// every move into it slow, so they now go in groups.
enum class OldLayout { Flat, Grouped };

inline constexpr std::uint64_t kOldGroupSize = 128;

// The old content of entry `index`, relative to the run's folder.
std::string OldContentName(OldLayout layout, std::uint64_t index);
// The group folder of entry `index` (Grouped), relative to old/.
std::string OldGroupName(std::uint64_t index);
// The entry's name in its group folder (Grouped).
std::string OldEntryName(std::uint64_t index);

// What a log begins with.
std::string LogHeader();
// The pending entry says what the save is about to write, so that a save
// that dies before its done entry can still be taken back.
std::string PendingRecord(std::uint64_t index, const FileLocation& where, off_t oldSize, std::uint64_t oldSum,
                          off_t newSize, std::uint64_t newSum);
std::string DoneRecord(std::uint64_t index, off_t newSize, std::uint64_t newSum);

struct LogContents {
  OldLayout layout = OldLayout::Grouped;
  std::vector<RecordedFile> done;  // done entries, in the order they were begun
  std::vector<RecordedFile> pending;  // entries begun and never done, in that order
};
// nullopt when the bytes are not a log. Reading stops at the first record
// that is torn or not whole.
std::optional<LogContents> ReadLog(std::string_view log);

}  // namespace run
