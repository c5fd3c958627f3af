#include "undo/UndoLog.h"

#include "base/Checksum.h"
#include "base/LittleEndian.h"

#include <algorithm>
#include <map>
#include <set>

using namespace base;

namespace undo {
namespace {

using base::LittleEndianReader;
using base::LittleEndianWriter;

constexpr std::string_view kFlatMagic = "numundo1";
constexpr std::string_view kGroupedMagic = "numundo2";
constexpr std::string_view kMarkedMagic = "numundo3";
static_assert(kGroupedMagic.size() == kFlatMagic.size() && kMarkedMagic.size() == kFlatMagic.size());

// Begins every record of a marked log, so that the reader finds the next
// record after damage.
constexpr std::string_view kMarker = "\xA7NuR";

enum class RecordKind : std::uint8_t { Pending = 1, Done = 2, End = 3 };

// How the log's records are wrapped.
enum class Framing { Plain, Marked };

// The record framed: marker, length, checksum, then the payload.
std::string Framed(const LittleEndianWriter& payload) {
  const std::string& bytes = payload.Written();
  return LittleEndianWriter().Raw(kMarker).U64(bytes.size()).U64(base::ChecksumOf(bytes)).Raw(bytes).Release();
}

RecordedFile DecodePending(LittleEndianReader& d) {
  RecordedFile file;
  file.index = d.U64();
  FileLocation& where = file.location;
  where.root = d.Bytes();
  where.rootDevice = d.U64();
  where.rootInode = d.U64();
  for (std::uint64_t n = d.U64(); n > 0 && d.ok(); --n) {
    FolderStep step;
    step.name = d.Bytes();
    step.device = d.U64();
    step.inode = d.U64();
    where.folders.push_back(std::move(step));
  }
  where.name = d.Bytes();
  where.displayPath = d.Bytes();
  file.oldSize = static_cast<off_t>(d.U64());
  file.oldChecksum = d.U64();
  // Older versions did not write what the save was to write.
  if (d.ok() && !d.empty()) {
    file.newSize = static_cast<off_t>(d.U64());
    file.newChecksum = d.U64();
    file.newContentKnown = true;
  }
  return file;
}

// One record read from the log.
struct Record {
  RecordKind kind = RecordKind::Pending;
  std::uint64_t number = 0;  // the entry's index; the entry count of an end
  RecordedFile file;         // pending: the entry; done: its new size and checksum
};

std::optional<Record> DecodeRecord(std::string_view payload) {
  LittleEndianReader d(payload);
  Record record;
  record.kind = static_cast<RecordKind>(d.U64());
  switch (record.kind) {
    case RecordKind::Pending:
      record.file = DecodePending(d);
      record.number = record.file.index;
      break;
    case RecordKind::Done:
      record.number = d.U64();
      record.file.newSize = static_cast<off_t>(d.U64());
      record.file.newChecksum = d.U64();
      break;
    case RecordKind::End: record.number = d.U64(); break;
    default: return std::nullopt;
  }
  if (!d.ok()) return std::nullopt;
  return record;
}

// The whole record at the start of `bytes`, and its length in the log;
// nullopt when they do not begin with one.
std::optional<std::pair<Record, std::size_t>> RecordAt(std::string_view bytes, Framing framing) {
  const std::size_t markerSize = framing == Framing::Marked ? kMarker.size() : 0;
  if (framing == Framing::Marked && !bytes.starts_with(kMarker)) return std::nullopt;
  LittleEndianReader frame(bytes.substr(markerSize));
  const std::uint64_t size = frame.U64();
  const std::uint64_t sum = frame.U64();
  const std::string_view payload = frame.Raw(size);
  if (!frame.ok() || base::ChecksumOf(payload) != sum) return std::nullopt;
  auto record = DecodeRecord(payload);
  if (!record) return std::nullopt;
  return std::pair{std::move(*record), markerSize + 16 + payload.size()};
}

// Where the next whole record after damage at `from` begins; npos when none
// does. Plain records carry no marker to look for.
std::size_t NextRecord(std::string_view log, std::size_t from, Framing framing) {
  if (framing == Framing::Plain) return std::string_view::npos;
  for (std::size_t at = log.find(kMarker, from + 1); at != std::string_view::npos; at = log.find(kMarker, at + 1))
    if (RecordAt(log.substr(at), framing)) return at;
  return std::string_view::npos;
}

// The records in the order the run wrote them, with what lay between them.
class LogReading {
 public:
  LogReading(const RunTraces& traces, Framing framing)
      : kept_(traces.oldContents.begin(), traces.oldContents.end()),
        sizeWritten_(framing == Framing::Marked && traces.sizeWritten) {}

  void Read(std::string_view records, Framing framing) {
    std::size_t at = 0;
    while (at < records.size()) {
      if (auto record = RecordAt(records.substr(at), framing)) {
        Apply(std::move(record->first));
        at += record->second;
        continue;
      }
      at = NextRecord(records, at, framing);
      if (at == std::string_view::npos) break;  // the tail: see below
      Damage();
    }
    // A log that stops before the run did lost its end, whatever the
    // bytes there; otherwise they are what a crash tore.
    if (CutShort()) Damage();
  }

  LogContents Contents(OldLayout layout) && {
    LogContents contents;
    contents.layout = layout;
    contents.ended = endCount_.has_value();
    for (auto& [index, file] : begun_) {
      if (done_.count(index))
        contents.done.push_back(std::move(file));
      else if (suspects_.count(index))
        contents.damaged.push_back({index, std::move(file)});
      else
        contents.pending.push_back(std::move(file));
    }
    // Entries whose pending record is lost. Only one with a done record or
    // an old content kept can have had its file saved.
    std::set<std::uint64_t> lost = doneWithoutPending_;
    for (const std::uint64_t index : kept_)
      if (!begun_.count(index)) lost.insert(index);
    for (const std::uint64_t index : lost) contents.damaged.push_back({index, std::nullopt});
    std::sort(contents.damaged.begin(), contents.damaged.end(),
              [](const DamagedEntry& a, const DamagedEntry& b) { return a.index < b.index; });
    return contents;
  }

 private:
  void Apply(Record record) {
    switch (record.kind) {
      case RecordKind::Pending:
        if (begun_.count(record.number)) break;
        numbersSeen_ = std::max(numbersSeen_, record.number + 1);
        lastBegun_ = record.number;
        begun_.emplace(record.number, std::move(record.file));
        break;
      case RecordKind::Done:
        numbersSeen_ = std::max(numbersSeen_, record.number + 1);
        if (const auto at = begun_.find(record.number); at != begun_.end()) {
          at->second.newSize = record.file.newSize;
          at->second.newChecksum = record.file.newChecksum;
          at->second.newContentKnown = true;
          done_.insert(record.number);
        } else {
          doneWithoutPending_.insert(record.number);
        }
        break;
      case RecordKind::End: endCount_ = record.number; break;
    }
  }

  // Damage after the last pending record read: its done record may be what
  // was lost, if its file could have been saved (its old content is kept).
  void Damage() {
    if (lastBegun_ && kept_.count(*lastBegun_)) suspects_.insert(*lastBegun_);
  }

  bool CutShort() const {
    if (endCount_) return false;
    return sizeWritten_ || (!kept_.empty() && *kept_.rbegin() >= numbersSeen_);
  }

  std::set<std::uint64_t> kept_;
  bool sizeWritten_;
  std::map<std::uint64_t, RecordedFile> begun_;
  std::set<std::uint64_t> done_;
  std::set<std::uint64_t> doneWithoutPending_;
  std::set<std::uint64_t> suspects_;
  std::uint64_t numbersSeen_ = 0;
  std::optional<std::uint64_t> lastBegun_;
  std::optional<std::uint64_t> endCount_;
};

}  // namespace

std::string OldGroupName(std::uint64_t index) { return std::to_string(index / kOldGroupSize); }
std::string OldEntryName(std::uint64_t index) { return std::to_string(index % kOldGroupSize); }

std::string OldContentName(OldLayout layout, std::uint64_t index) {
  if (layout == OldLayout::Flat) return "old/" + std::to_string(index);
  return "old/" + OldGroupName(index) + "/" + OldEntryName(index);
}

std::string LogHeader() { return std::string(kMarkedMagic); }

std::string PendingRecord(std::uint64_t index, const FileLocation& where, off_t oldSize, std::uint64_t oldSum,
                          off_t newSize, std::uint64_t newSum) {
  LittleEndianWriter e;
  e.U64(static_cast<std::uint64_t>(RecordKind::Pending)).U64(index);
  e.Bytes(where.root).U64(where.rootDevice).U64(where.rootInode).U64(where.folders.size());
  for (const FolderStep& step : where.folders) e.Bytes(step.name).U64(step.device).U64(step.inode);
  e.Bytes(where.name).Bytes(where.displayPath).U64(oldSize).U64(oldSum).U64(newSize).U64(newSum);
  return Framed(e);
}

std::string DoneRecord(std::uint64_t index, off_t newSize, std::uint64_t newSum) {
  LittleEndianWriter e;
  e.U64(static_cast<std::uint64_t>(RecordKind::Done)).U64(index).U64(newSize).U64(newSum);
  return Framed(e);
}

std::string EndRecord(std::uint64_t entries) {
  LittleEndianWriter e;
  e.U64(static_cast<std::uint64_t>(RecordKind::End)).U64(entries);
  return Framed(e);
}

bool IsUnbegunLog(std::string_view log) {
  return log.size() < kMarkedMagic.size() && kMarkedMagic.starts_with(log);
}

std::optional<LogContents> ReadLog(std::string_view log, const RunTraces& traces) {
  OldLayout layout = OldLayout::Grouped;
  Framing framing = Framing::Marked;
  if (log.starts_with(kMarkedMagic)) {
  } else if (log.starts_with(kGroupedMagic)) {
    framing = Framing::Plain;
  } else if (log.starts_with(kFlatMagic)) {
    layout = OldLayout::Flat;
    framing = Framing::Plain;
  } else {
    return std::nullopt;
  }
  LogReading reading(traces, framing);
  reading.Read(log.substr(kMarkedMagic.size()), framing);
  return std::move(reading).Contents(layout);
}

}  // namespace undo
