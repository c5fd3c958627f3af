// The Execute command: guard, counters, the walk, and the summary.

#include "files/Folder.h"
#include "run/Replacement.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "text/CodePage.h"
#include "text/TextBuffer.h"

#include <climits>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace run {

namespace {

// Ends what lives as long as the walk (the undo record, giving up its
// lock; the read-ahead, stopping its thread) however the walk ends.
template <typename T>
class WalkEnd {
 public:
  explicit WalkEnd(std::optional<T>& part) : part_(part) {}
  ~WalkEnd() { part_.reset(); }
  WalkEnd(const WalkEnd&) = delete;
  WalkEnd& operator=(const WalkEnd&) = delete;

 private:
  std::optional<T>& part_;
};

// A relative directory text against the current folder, so that the
// undo record finds the folder again after a restart.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char here[PATH_MAX];
  if (!::getcwd(here, sizeof here)) return path;
  return std::string(here) + "/" + path;
}

}  // namespace

void Replacement::Execute() {
  if (Busy) return;
  const RunEnd end(host_);
  Walk(Mode::Replace);
  host_.SetTarget("置換えが終了しました。");
  WriteSummary();
  host_.ShowWorkingBuffer();
}

void Replacement::List() {
  if (Busy) return;
  const RunEnd end(host_);
  Walk(Mode::List);
  host_.SetTarget("置換え箇所の一覧が終了しました。");
  platform::TextBuffer& memo = host_.WorkingBuffer();
  memo.Clear();
  listing_.AppendTo(memo);
  AppendSummary();
  host_.ShowWorkingBuffer();
}

void Replacement::Walk(Mode mode) {
  mode_ = mode;
  counters_ = {};
  listing_.Clear();
  host_.Flag(ConfirmButton::Stop) = 0;
  filesSeen_.Clear();
  folders_.clear();
  const std::string wildcard = host_.WildcardText();
  directory_ = host_.DirectoryText();
  // The one path text resolved as such: the folder the directory text's
  // folder part names. Everything below is reached from its handle.
  rootText_ = AbsolutePath(platform::ExtractFilePath(directory_));
  const std::optional<platform::Folder> root = platform::Folder::Open(rootText_);
  rootDevice_ = root ? root->Device() : 0;
  rootInode_ = root ? root->Inode() : 0;
  const WalkEnd<UndoRecord> recordEnd(record_);
  // A run that replaces has the files it is about to load read ahead, where
  // a thread can be had: without one it loads them all itself.
  if (mode == Mode::Replace) {
    try {
      readAhead_.emplace();
    } catch (const std::system_error&) {
    }
  }
  const WalkEnd<platform::ReadAhead> readAheadEnd(readAhead_);
  ReplaceDir(directory_, wildcard, root ? &*root : nullptr);
}

void Replacement::WriteSummary() {
  host_.WorkingBuffer().Clear();
  AppendSummary();
}

void Replacement::AppendSummary() {
  platform::TextBuffer& memo = host_.WorkingBuffer();
  memo.AppendLine("");
  const std::pair<const char*, std::int64_t> lines[] = {
      {"検索ディレクトリ数＝ ", counters_.DirCount},   {"検索ファイル数　　＝ ", counters_.FileCount},
      {"書換えファイル数　＝ ", counters_.RewriteCount}, {"置換えた回数　　　＝ ", counters_.ReplaceCount},
      {"置換えない回数　　＝ ", counters_.SkipCount},
  };
  for (const auto& [label, count] : lines) memo.AppendLine(platform::Ansi(label) + std::to_string(count));
}

}  // namespace run
