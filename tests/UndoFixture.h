#pragma once
// Runs recorded as the save will record them, against a scratch tree and a
// scratch state folder (XDG_STATE_HOME), and undos rendered as one text.

#include "base/Checksum.h"
#include "files/FileSave.h"
#include "base/Failure.h"
#include "files/Folder.h"
#include "tests/Scratch.h"
#include "undo/RecordSweeper.h"
#include "undo/UndoRecord.h"
#include "undo/UndoLastRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

// How the save hands the old file to the record.
enum class SaveWay {
  ByRename,  // new file beside, swapped in, the old one renamed into the slot
  InPlace,   // old content copied into the slot, then the file overwritten
};

// Whether the save got as far as telling the record it succeeded.
enum class SaveEnd { Committed, Crashed };

struct FileChange {
  std::string path;  // relative to the tree
  std::string before, after;
  SaveWay way = SaveWay::ByRename;
};

inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Bytes made readable: control bytes and bytes past ASCII as \xNN.
inline std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += (c < 0x20 || c >= 0x7F) ? std::string(hex) : std::string(1, static_cast<char>(c));
  }
  return out;
}

inline const char* ResultName(undo::UndoResult result) {
  switch (result) {
    case undo::UndoResult::Restored: return "restored";
    case undo::UndoResult::ChangedSince: return "changed since";
    case undo::UndoResult::Gone: return "gone";
    case undo::UndoResult::FolderMovedOrReplaced: return "folder moved or replaced";
    case undo::UndoResult::CannotRead: return "cannot read";
    case undo::UndoResult::RestoreFailed: return "restore failed";
    case undo::UndoResult::RecordDamaged: return "record damaged";
  }
  return "?";
}

class UndoTest : public ::testing::Test {
 public:
  // Open to the stories that disturb the tree between run and undo.
  ScratchDir tree, state;
  std::string StatePath() const { return state / "xdg/numoria"; }
  // Where each recorded save's records went in its run's log: the pending
  // record from `begin` to `done`, then the done record up to `end` (the
  // same as done when the save never committed).
  struct RecordSpan {
    off_t begin, done, end;
  };
  std::vector<RecordSpan> spans;

 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_STATE_HOME")) oldStateHome_ = old;
    ::setenv("XDG_STATE_HOME", (state / "xdg").c_str(), 1);
  }
  void TearDown() override {
    undo::RecordSweeper::Instance().Drain();
    if (oldStateHome_)
      ::setenv("XDG_STATE_HOME", oldStateHome_->c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
  }


  // The file's location as the walk reaches it: the root resolved once,
  // then each folder by name with its device and inode.
  undo::FileLocation LocationOf(const std::string& relative) const {
    undo::FileLocation where;
    where.root = tree.Path();
    where.displayPath = tree / relative;
    const auto root = files::Folder::Open(where.root);
    where.rootDevice = root->Device();
    where.rootInode = root->Inode();
    std::string walked;
    std::string rest = relative;
    for (auto slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/')) {
      walked += rest.substr(0, slash) + "/";
      struct stat st;
      ::lstat((tree / walked).c_str(), &st);
      where.folders.push_back({rest.substr(0, slash), st.st_dev, st.st_ino});
      rest.erase(0, slash + 1);
    }
    where.name = rest;
    return where;
  }

  // Saves change.after over the file as the file stream will, telling the
  // record at the moments the stream's hook does.
  void RecordSave(undo::UndoRecord& record, const FileChange& change, SaveEnd end = SaveEnd::Committed) {
    const undo::FileLocation where = LocationOf(change.path);
    const std::string old = tree.Read(change.path);
    const off_t logBefore = NewestLogSize();
    undo::UndoSlot slot = record.BeginFile(where, static_cast<off_t>(old.size()), base::ChecksumOf(old),
                                          static_cast<off_t>(change.after.size()), base::ChecksumOf(change.after));
    const off_t pendingEnd = NewestLogSize();
    const int folder = ::open((tree / change.path.substr(0, change.path.size() - where.name.size())).c_str(),
                              O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    if (change.way == SaveWay::ByRename) {
      const std::string temp = where.name + ".numoria-tmp";
      tree.Write(change.path.substr(0, change.path.size() - where.name.size()) + temp, change.after);
      ASSERT_EQ(::renameat2(folder, temp.c_str(), folder, where.name.c_str(), RENAME_EXCHANGE), 0);
      ASSERT_TRUE(slot.KeepOldFile(folder, temp));
    } else {
      const int fd = ::openat(folder, where.name.c_str(), O_RDWR);
      ASSERT_GE(fd, 0);
      slot.CopyOldContent(fd, static_cast<off_t>(old.size()));
      ASSERT_EQ(::ftruncate(fd, 0), 0);
      ASSERT_EQ(::pwrite(fd, change.after.data(), change.after.size(), 0), static_cast<ssize_t>(change.after.size()));
      ::close(fd);
    }
    ::close(folder);
    if (end == SaveEnd::Committed)
      record.Commit(slot, static_cast<off_t>(change.after.size()), base::ChecksumOf(change.after));
    spans.push_back({logBefore, pendingEnd, NewestLogSize()});
  }

  // The newest run's folder in the record.
  std::string NewestRunPath() const {
    std::uint64_t newest = 0;
    if (std::filesystem::is_directory(StatePath() + "/runs"))
      for (const auto& entry : std::filesystem::directory_iterator(StatePath() + "/runs"))
        newest = std::max<std::uint64_t>(newest, std::strtoull(entry.path().filename().c_str(), nullptr, 10));
    return StatePath() + "/runs/" + std::to_string(newest);
  }
  off_t NewestLogSize() const {
    struct stat st;
    return ::stat((NewestRunPath() + "/entries").c_str(), &st) == 0 ? st.st_size : 0;
  }


  // Writes each change's `before`, then records one run of all of them.
  void PrepareAndRecord(const std::vector<FileChange>& changes) {
    for (const FileChange& change : changes) tree.Write(change.path, change.before);
    RecordRun(changes);
  }
  // Records `count` runs; run i rewrites f<i>.txt from "old" to "new".
  void RecordRunsOfOneFileEach(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name = "f" + std::to_string(i) + ".txt";
      tree.Write(name, "old");
      RecordRun({{name, "old", "new"}});
    }
  }
  void RecordRun(const std::vector<FileChange>& changes) {
    undo::UndoRecord record;
    for (const FileChange& change : changes) RecordSave(record, change);
    record.EndRun();
  }

  // A plain write through the folder reached, refusing the names in refused.
  undo::UndoHooks Hooks() {
    undo::UndoHooks hooks;
    hooks.showPath = [this](const std::string& path) { trace += "show " + Relative(path) + "\n"; };
    hooks.pumpEvents = [this] { trace += "pump\n"; };
    hooks.restore = [this](const files::Folder& folder, const std::string& name, const std::string& displayPath,
                           const files::FileIdentity&, std::string_view content, files::SaveWitness*) {
      if (refused.count(Relative(displayPath))) throw base::Failure(base::FailureKind::CannotCreate, "refused " + Relative(displayPath));
      const int fd = ::openat(folder.Fd(), name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW);
      if (fd < 0) throw base::Failure(base::FailureKind::CannotCreate, base::CannotCreateMessage(displayPath));
      const ssize_t written = ::write(fd, content.data(), content.size());
      ::close(fd);
      if (written != static_cast<ssize_t>(content.size())) throw base::Failure(base::FailureKind::WriteError, base::StreamWriteErrorMessage());
    };
    return hooks;
  }

  // Undoes the newest run in a fresh record (as after a restart) and tells
  // what happened, one line per file.
  std::string Undo() {
    const undo::UndoOutcome outcome = undo::UndoLastRun(Hooks());
    if (!outcome.foundRun) return "nothing to undo\n";
    std::string text;
    if (!outcome.damagedLog.empty()) text += "damaged log " + Relative(outcome.damagedLog) + "\n";
    for (const undo::UndoFileOutcome& file : outcome.files) {
      text += Relative(file.displayPath) + ": " + ResultName(file.result);
      if (!file.message.empty()) text += " (" + Relative(file.message) + ")";
      text += "\n";
    }
    if (outcome.recordKept) text += "record kept\n";
    return text;
  }

  // The undo's lines, then the tree as the undo left it.
  std::string UndoThenTree() {
    std::string text = Undo();
    return text + TreeText();
  }

  // The tree's files as one text.
  std::string TreeText() const {
    std::string text;
    for (const auto& [path, content] : tree.Files()) text += path + ": " + Visible(content) + "\n";
    return text;
  }

  std::string Relative(const std::string& text) const {
    return ReplaceAll(ReplaceAll(text, StatePath(), "<state>"), tree.Path(), "");
  }

  std::set<std::string> refused;
  std::string trace;

 private:
  std::optional<std::string> oldStateHome_;
};

}  // namespace testing_support
