#pragma once
// The undo record's log: one append-only file per run, a header naming its
// layout, then framed records. An entry is pending when the file is about
// to be saved and done once the save has succeeded; the run's end adds a
// closing record with the number of entries it began.
//
// Format (base/LittleEndian: numbers are 8 bytes, little-endian; a text is
// its length, then its bytes):
//   header   "numundo3" (older runs: "numundo2", "numundo1" without the
//            marker and the closing record)
//   record   marker "\xA7NuR", payload length, ChecksumOf(payload), payload
//   payload  kind, then: 1 pending: index, location, old size, old checksum
//                        2 done:    index, new size, new checksum
//                        3 end:     number of entries begun
// Entries are numbered from 0 in the order they are begun, and a run saves
// one file at a time, so an entry's records lie together: its pending
// record, then its done record if any.
//
// Damage against a crash. A kill leaves at most one record torn, the last
// one, and nothing after it: the run wrote nothing more. So bytes at the
// end that do not make a record are a crash's torn tail, unless the run is
// known to have gone on past them: a closing record, the run's size file
// (written after the closing record), or an old content kept for an entry
// past the last one read. Anywhere else, bytes that do not make a record
// are damage: the reader finds the next marker that starts a whole record
// and goes on from there. An entry is damaged when
//   - its number is missing: below the closing record's count, below a
//     number read later, or held by an old content in the run's folder;
//   - its pending record is whole but damage lies between it and the next
//     record read, or the log was cut right after it: its done record may
//     be what was lost.
// A damaged entry is never given back; the undo names it and keeps the
// record.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace undo {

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

// The run's end: appended once it has begun its last entry.
std::string EndRecord(std::uint64_t entries);

// An entry that the log cannot vouch for. `begun` holds its pending
// record when that survived (where the file is and what it held).
struct DamagedEntry {
  std::uint64_t index = 0;
  std::optional<RecordedFile> begun;
};

struct LogContents {
  OldLayout layout = OldLayout::Grouped;
  std::vector<RecordedFile> done;      // done entries, in the order they were begun
  std::vector<RecordedFile> pending;   // begun and never done: a save that failed or was cut off
  std::vector<DamagedEntry> damaged;   // in the order of their numbers
  bool ended = false;                  // the closing record was read
};

// What the run's folder says beside its log.
struct RunTraces {
  std::vector<std::uint64_t> oldContents;  // entries that have an old content kept
  bool sizeWritten = false;                // the run's end wrote its size
};

// Whether the bytes can begin a log: nothing yet, or part of a header, as a
// crash at the run's start leaves it.
bool IsUnbegunLog(std::string_view log);
// nullopt when the bytes are not a log (the header is not one we know).
std::optional<LogContents> ReadLog(std::string_view log, const RunTraces& traces = {});

}  // namespace undo
