// A failure part way through a run in the window: the box shows the text it
// always has shown, and standard error says the file and the cause.

#include "tests/FormFixture.h"
#include "tests/RunObstacles.h"
#include "text/TextBuffer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::FormTest;
using testing_support::ScratchDir;

// What the process writes to standard error while this lives.
class StandardErrorCapture {
 public:
  // Members are set up in declaration order, so saved_ already duplicates the real standard error
  // when the body redirects descriptor 2. The flush in between sends text buffered earlier to the
  // old target and keeps it out of the capture.
  StandardErrorCapture() : file_(std::tmpfile()), saved_(::dup(STDERR_FILENO)) {
    std::fflush(stderr);
    ::dup2(::fileno(file_), STDERR_FILENO);
  }
  ~StandardErrorCapture() {
    // Harmless after Text(), which has already restored: saved_ is then -1 and the call returns at
    // once.
    Restore();
    std::fclose(file_);
  }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // Ends the capture: what was written.
  std::string Text() {
    // Restoring first pushes text still buffered in stderr into the file before it is read. The
    // writes left the shared file offset at the end, hence the seek back to the start.
    Restore();
    std::string text;
    ::lseek(::fileno(file_), 0, SEEK_SET);
    char chunk[4096];
    for (ssize_t n; (n = ::read(::fileno(file_), chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  FILE* file_;
  int saved_;
};

std::string StateHome() { return std::getenv("XDG_STATE_HOME"); }

class WindowFailures : public FormTest {};

TEST_F(WindowFailures, TheBoxKeepsItsTextAndStandardErrorNamesTheFileAndTheCause) {
  using Arranged = std::shared_ptr<void>;  // keeps what stops the run in place; null when it cannot be had
  struct Case {
    const char* name;
    std::function<Arranged(const ScratchDir&)> arrange;
    std::string box;
    std::function<std::string(const ScratchDir&)> line;
  } cases[] = {
      {"the disk fills up",
       [](const ScratchDir& tree) -> Arranged {
         auto disk = std::make_shared<testing_support::SmallDisk>(tree.Path(), 64);
         std::string z;
         // 2048 lines of 4 bytes are 8192 bytes, two pages of 4096. With foofoo a line has 7
         // bytes, together 14336, which needs a fourth page, while LeaveFree is asked to leave 2.
         for (int i = 0; i < 2048; ++i) z += "foo\n";  // 2 pages, 4 once replaced
         tree.Write("z.txt", z);
         return disk->LeaveFree("filler.bin", 2) ? disk : nullptr;
       },
       "ｽﾄﾘｰﾑへの書き込みｴﾗｰ.",
       [](const ScratchDir& tree) {
         return "numoria: ｽﾄﾘｰﾑへの書き込みｴﾗｰ: ﾌｧｲﾙ " + (tree / "z.txt") + ": write: No space left on device\n";
       }},
      {"another run holds the undo record",
       [](const ScratchDir& tree) -> Arranged {
         tree.Write("z.txt", "foo\n");
         auto held = std::make_shared<testing_support::RecordHeldElsewhere>(StateHome());
         return held->Held() ? held : nullptr;
       },
       "別の置き換えか元に戻す操作が実行中です.",
       [](const ScratchDir&) {
         return "numoria: 別の置き換えか元に戻す操作が実行中です: ﾌｧｲﾙ " + StateHome() +
                "/numoria/lock: flock: Resource temporarily unavailable\n";
       }},
      {"a file larger than the working buffer",
       [](const ScratchDir& tree) -> Arranged {
         tree.Write("z.txt", "foo\n");
         // Grows the four-byte file to one byte over the capacity without writing that much data.
         const bool sized = ::truncate((tree / "z.txt").c_str(), text::kWorkingBufferCapacity + 1) == 0;
         // Nothing has to be held here, so a dummy object merely makes the pointer non-null.
         return sized ? std::make_shared<int>(0) : nullptr;
       },
       "文字列の大きさが ﾒﾓ の制限を越えました.",
       [](const ScratchDir& tree) {
         return "numoria: 文字列の大きさが ﾒﾓ の制限を越えました: ﾌｧｲﾙ " + (tree / "z.txt") + ": statx: File too large\n";
       }},
  };
  std::string notArranged;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before arranged and so destroyed after it: the disk or the lock goes first, then
    // the directory beneath it.
    ScratchDir tree;
    const Arranged arranged = c.arrange(tree);
    if (!arranged) {
      notArranged += std::string(" [") + c.name + "]";
      continue;
    }
    SetRun(tree.Path(), "*.txt", "foo", "foofoo");
    // The list of texts may already hold boxes of earlier cases, so only those added from this
    // index on are compared.
    const std::size_t boxesBefore = boxes->Texts().size();
    StandardErrorCapture standardError;
    Execute();
    const std::string said = standardError.Text();
    EXPECT_EQ(std::vector<std::string>(boxes->Texts().begin() + boxesBefore, boxes->Texts().end()),
              std::vector<std::string>{c.box});
    EXPECT_EQ(said, c.line(tree));
  }
  // Comes after the loop, so the cases that could be arranged have been checked before the skip is
  // reported.
  if (!notArranged.empty()) GTEST_SKIP() << "could not be arranged here (no tmpfs mount?):" << notArranged;
}

}  // namespace
