#include "undo/UndoLog.h"

#include "base/Checksum.h"

#include <map>

namespace run {
namespace {

constexpr std::string_view kFlatMagic = "numundo1";
constexpr std::string_view kGroupedMagic = "numundo2";

enum class RecordKind : std::uint8_t { Pending = 1, Done = 2 };

class Encoder {
 public:
  Encoder& Number(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i)));
    return *this;
  }
  Encoder& Text(const std::string& text) {
    Number(text.size());
    bytes_ += text;
    return *this;
  }
  // The record framed: length, checksum, then the payload.
  std::string Framed() const {
    Encoder frame;
    frame.Number(bytes_.size()).Number(platform::ChecksumOf(bytes_));
    return frame.bytes_ + bytes_;
  }

 private:
  std::string bytes_;
};

// Reads numbers and texts; past the end of the bytes it yields zeros and
// empty texts, and ok() turns false.
class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Number() {
    const std::string_view raw = Take(8);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) value |= std::uint64_t{static_cast<unsigned char>(raw[i])} << (8 * i);
    return value;
  }
  std::string Text() { return std::string(Take(Number())); }
  std::string_view Take(std::uint64_t size) {
    if (size > bytes_.size()) {
      ok_ = false;
      bytes_ = {};
      return {};
    }
    const std::string_view taken = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return taken;
  }
  bool ok() const { return ok_; }
  bool empty() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
  bool ok_ = true;
};

RecordedFile DecodePending(Decoder& d) {
  RecordedFile file;
  file.index = d.Number();
  FileLocation& where = file.location;
  where.root = d.Text();
  where.rootDevice = d.Number();
  where.rootInode = d.Number();
  for (std::uint64_t n = d.Number(); n > 0 && d.ok(); --n) {
    FolderStep step;
    step.name = d.Text();
    step.device = d.Number();
    step.inode = d.Number();
    where.folders.push_back(std::move(step));
  }
  where.name = d.Text();
  where.displayPath = d.Text();
  file.oldSize = static_cast<off_t>(d.Number());
  file.oldChecksum = d.Number();
  // Older versions did not write what the save was to write.
  if (d.ok() && !d.empty()) {
    file.newSize = static_cast<off_t>(d.Number());
    file.newChecksum = d.Number();
    file.newContentKnown = true;
  }
  return file;
}

// The done entries of the log's records, in the order they were begun; the
// others into pending.
std::vector<RecordedFile> DoneFiles(std::string_view records, std::vector<RecordedFile>& pending) {
  Decoder frames(records);
  std::vector<RecordedFile> begun;
  std::map<std::uint64_t, std::size_t> positions;  // index → place in begun
  std::vector<bool> done;
  while (!frames.empty()) {
    const std::uint64_t size = frames.Number();
    const std::uint64_t sum = frames.Number();
    const std::string_view payload = frames.Take(size);
    if (!frames.ok() || platform::ChecksumOf(payload) != sum) break;
    Decoder d(payload);
    const auto kind = static_cast<RecordKind>(d.Number());
    if (kind == RecordKind::Pending) {
      RecordedFile file = DecodePending(d);
      if (!d.ok() || positions.count(file.index)) break;
      positions[file.index] = begun.size();
      begun.push_back(std::move(file));
      done.push_back(false);
    } else if (kind == RecordKind::Done) {
      const auto at = positions.find(d.Number());
      const auto newSize = static_cast<off_t>(d.Number());
      const std::uint64_t newSum = d.Number();
      if (!d.ok() || at == positions.end()) break;
      begun[at->second].newSize = newSize;
      begun[at->second].newChecksum = newSum;
      begun[at->second].newContentKnown = true;
      done[at->second] = true;
    } else {
      break;
    }
  }
  std::vector<RecordedFile> files;
  for (std::size_t i = 0; i < begun.size(); ++i)
    (done[i] ? files : pending).push_back(std::move(begun[i]));
  return files;
}

}  // namespace

std::string OldGroupName(std::uint64_t index) { return std::to_string(index / kOldGroupSize); }
std::string OldEntryName(std::uint64_t index) { return std::to_string(index % kOldGroupSize); }

std::string OldContentName(OldLayout layout, std::uint64_t index) {
  if (layout == OldLayout::Flat) return "old/" + std::to_string(index);
  return "old/" + OldGroupName(index) + "/" + OldEntryName(index);
}

std::string LogHeader() { return std::string(kGroupedMagic); }

std::string PendingRecord(std::uint64_t index, const FileLocation& where, off_t oldSize, std::uint64_t oldSum,
                          off_t newSize, std::uint64_t newSum) {
  Encoder e;
  e.Number(static_cast<std::uint64_t>(RecordKind::Pending)).Number(index);
  e.Text(where.root).Number(where.rootDevice).Number(where.rootInode).Number(where.folders.size());
  for (const FolderStep& step : where.folders) e.Text(step.name).Number(step.device).Number(step.inode);
  e.Text(where.name).Text(where.displayPath).Number(oldSize).Number(oldSum).Number(newSize).Number(newSum);
  return e.Framed();
}

std::string DoneRecord(std::uint64_t index, off_t newSize, std::uint64_t newSum) {
  Encoder e;
  e.Number(static_cast<std::uint64_t>(RecordKind::Done)).Number(index).Number(newSize).Number(newSum);
  return e.Framed();
}

std::optional<LogContents> ReadLog(std::string_view log) {
  LogContents contents;
  if (log.starts_with(kGroupedMagic))
    contents.layout = OldLayout::Grouped;
  else if (log.starts_with(kFlatMagic))
    contents.layout = OldLayout::Flat;
  else
    return std::nullopt;
  static_assert(kGroupedMagic.size() == kFlatMagic.size());
  contents.done = DoneFiles(log.substr(kGroupedMagic.size()), contents.pending);
  return contents;
}

}  // namespace run
