/*
 * Keeps a test's files in a temporary folder of its own and builds the expected texts and bytes to
 * compare with. The folder's path ends in "/", so the methods form a full path by plain appending.
 * At the end the undo record's sweeper is drained first, then permissions are restored, and then
 * the tree is removed.
 */
#include "tests/Scratch.h"

#include "text/TextCodec.h"
#include "undo/RecordSweeper.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace text;

namespace testing_support {

ScratchDir::ScratchDir() {
  char pattern[] = "/tmp/numoria-test-XXXXXX";
  // mkdtemp fills in the X's in place, so pattern has to be a writable array.
  path_ = std::string(mkdtemp(pattern)) + "/";
}

ScratchDir::~ScratchDir() {
  // An undo record in here may still have dropped runs being removed.
  undo::RecordSweeper::Instance().Drain();
  std::error_code ec;
  // Give write bits back so that removal works whatever a test left.
  // Error codes throughout: the record's sweeper may be removing entries meanwhile.
  std::error_code walk;
  // A folder gets its owner bits before increment steps into it, so even one of mode 000 can be
  // entered. Symbolic links are passed over because permissions would change their target, which
  // may lie outside the scratch folder.
  for (auto it = fs::recursive_directory_iterator(path_, walk); !walk && it != fs::recursive_directory_iterator();
       it.increment(walk))
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void ScratchDir::Write(const std::string& relative, const std::string& bytes) const {
  const fs::path p = path_ + relative;
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of the statement, so the bytes are in the file when
  // Write returns.
  std::ofstream(p, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string ScratchDir::Read(const std::string& relative) const {
  std::ifstream in(path_ + relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void ScratchDir::MakeDir(const std::string& relative) const { fs::create_directories(path_ + relative); }

std::map<std::string, std::string> ScratchDir::Files() const {
  // The map sorts by relative path, so the result does not depend on the order in which the folder
  // lists its entries. is_regular_file follows links, hence the separate test for them.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(path_))
    if (e.is_regular_file() && !e.is_symlink())
      files[fs::relative(e.path(), path_).string()] = Read(fs::relative(e.path(), path_).string());
  return files;
}

std::ostream& operator<<(std::ostream& out, const Counters& c) {
  return out << "{dirs " << c.dirs << ", files " << c.files << ", rewrites " << c.rewrites << ", replaces "
             << c.replaces << ", skips " << c.skips << "}";
}

std::string SummaryText(const Counters& c) {
  // Full-width spaces pad each label to nine characters, so that the equals signs line up.
  return "\r\n" + Ansi("検索ディレクトリ数＝ ") + std::to_string(c.dirs) + "\r\n" + Ansi("検索ファイル数　　＝ ") +
         std::to_string(c.files) + "\r\n" + Ansi("書換えファイル数　＝ ") + std::to_string(c.rewrites) + "\r\n" +
         Ansi("置換えた回数　　　＝ ") + std::to_string(c.replaces) + "\r\n" + Ansi("置換えない回数　　＝ ") +
         std::to_string(c.skips) + "\r\n";
}

std::string InEncoding(const std::string& utf8, text::FileEncoding encoding) {
  using text::CodePage;
  using text::FileEncoding;
  switch (encoding) {
    case FileEncoding::Utf8: return utf8;
    case FileEncoding::Utf8Bom: return "\xEF\xBB\xBF" + utf8;
    case FileEncoding::Utf16Le:
    // The mark goes in as UTF-8 and is converted along with the text, so it comes out in the byte
    // order of the target.
    case FileEncoding::Utf16Be: return text::Utf8ToUtf16("\xEF\xBB\xBF" + utf8, encoding);
    case FileEncoding::ShiftJis: return *text::Transcode(utf8, CodePage::Utf8, CodePage::Cp932);
    case FileEncoding::EucJp: return *text::Transcode(utf8, CodePage::Utf8, CodePage::EucJp);
  }
  return utf8;
}

}  // namespace testing_support
