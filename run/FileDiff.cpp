#include "run/FileDiff.h"

#include "files/BufferFile.h"
#include "text/LineBreaks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

using namespace text;

namespace run {

namespace {

constexpr std::size_t kContextLines = 3;

// A stretch of the file's bytes [start, end), whole lines, and the bytes
// the run writes in its place; the bytes between two stretches stay.
struct Change {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string bytes;
};

// The bytes UTF-8 text takes in UTF-16.
std::size_t Utf16Size(std::string_view utf8) {
  std::size_t size = 0;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) size += b >= 0xF0 ? 4 : 2;
  }
  return size;
}

// Walks the file's lines beside the text they became, and gathers the
// stretches that the replacements or the save's line breaks change.
class ChangeFinder {
 public:
  explicit ChangeFinder(const FileBeforeAndAfter& file) : file_(file), mark_(ByteOrderMark(file.encoding)) {}

  std::vector<Change> Find() {
    std::string decoded;
    std::string_view lines = file_.bytes.substr(mark_.size());
    if (IsTranscoded(file_.encoding)) {
      Utf16ToUtf8(file_.bytes, file_.encoding, decoded);  // whole, as its load found it
      lines = std::string_view(decoded).substr(3);         // the mark as U+FEFF
    }
    byte_ = mark_.size();
    for (std::size_t at = 0; at < lines.size();) {
      const std::size_t lf = lines.find('\n', at);
      const std::size_t end = lf == std::string_view::npos ? lines.size() : lf + 1;
      TakeLine(lines.substr(at, end - at), at == 0);
      at = end;
    }
    if (lines.empty() && !file_.edits->empty()) {  // no line at all: all of it
      Open(true);
      while (next_ < file_.edits->size()) Consume((*file_.edits)[next_++]);
    }
    if (inRun_) Close(true);
    return std::move(changes_);
  }

 private:
  void TakeLine(std::string_view line, bool first) {
    const CodePage cp = BufferCodePage(file_.encoding);
    const std::size_t textSize = NormaliseLineBreaks(std::string(line), cp).size();
    const std::size_t textEnd = text_ + textSize;
    const bool last = textEnd == file_.textBefore.size();
    // The save writes every break of a file with a CR as CR LF.
    bool changed = pendingEnd_ > text_ || (file_.lineBreaks == LineBreakStyle::CrLf && textSize != line.size());
    const std::vector<Edit>& edits = *file_.edits;
    const bool edited = next_ < edits.size() && (edits[next_].start < textEnd || last);
    if ((changed || edited) && !inRun_) Open(first);
    while (next_ < edits.size() && (edits[next_].start < textEnd || last)) Consume(edits[next_++]);
    if (!changed && !edited && inRun_) {
      // The stretch ends where a line ends in the text as the run leaves
      // it too; else this line is part of it.
      const std::size_t after = static_cast<std::size_t>(static_cast<std::int64_t>(text_) + delta_);
      if (after == 0 || file_.textAfter[after - 1] == '\n') Close(false);
    }
    text_ = textEnd;
    byte_ += IsTranscoded(file_.encoding) ? Utf16Size(line) : line.size();
  }

  void Consume(const Edit& edit) {
    pendingEnd_ = std::max(pendingEnd_, edit.start + edit.length);
    delta_ += static_cast<std::int64_t>(edit.inserted) - static_cast<std::int64_t>(edit.length);
  }

  void Open(bool first) {
    inRun_ = true;
    runFirst_ = first;
    runText_ = text_;
    runByte_ = byte_;
    runDelta_ = delta_;
  }

  void Close(bool atEnd) {
    inRun_ = false;
    const auto from = static_cast<std::size_t>(static_cast<std::int64_t>(runText_) + runDelta_);
    const auto to = static_cast<std::size_t>(static_cast<std::int64_t>(text_) + delta_);
    Change change{runByte_, byte_, files::SavedBytesOf(file_.textAfter.substr(from, to - from), file_.encoding, file_.lineBreaks)};
    if (runFirst_ && !mark_.empty()) {
      change.start = 0;
      change.bytes.insert(0, mark_);
    } else if (file_.encoding == FileEncoding::Utf16Le && change.start > 0) {
      // A line of UTF-16LE bytes ends inside its LF (0A 00): the 00 begins
      // the next one.
      --change.start;
      change.bytes.insert(0, 1, '\0');
    }
    if (file_.encoding == FileEncoding::Utf16Le && !atEnd) {
      --change.end;
      change.bytes.pop_back();
    }
    changes_.push_back(std::move(change));
  }

  const FileBeforeAndAfter& file_;
  const std::string_view mark_;
  std::vector<Change> changes_;
  std::size_t next_ = 0;        // the next edit
  std::size_t text_ = 0;        // where the line begins in the text before
  std::size_t byte_ = 0;        // and in the file's bytes
  std::int64_t delta_ = 0;      // what the edits so far added to the text
  std::size_t pendingEnd_ = 0;  // the end of the last edit taken
  bool inRun_ = false, runFirst_ = false;
  std::size_t runText_ = 0, runByte_ = 0;
  std::int64_t runDelta_ = 0;
};

// The lines of bytes: each up to and with its LF, the last perhaps without.
std::vector<std::string_view> LinesOf(std::string_view bytes) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t lf = bytes.find('\n', at);
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    lines.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return lines;
}

void AppendLine(std::string& out, char sign, std::string_view line) {
  out += sign;
  out += line;
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

std::string Range(std::size_t start, std::size_t count) {
  return std::to_string(count == 0 ? start : start + 1) + "," + std::to_string(count);
}

// The name as git writes it: in quotes with C escapes where it holds a
// control character, '"' or '\'.
std::string QuotedName(const std::string& name) {
  const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F || c == '"' || c == '\\';
  });
  if (plain) return name;
  std::string quoted = "\"";
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\t': quoted += "\\t"; break;
      case '\n': quoted += "\\n"; break;
      default:
        if (b < 0x20 || b == 0x7F) {
          char octal[8];
          std::snprintf(octal, sizeof octal, "\\%03o", b);
          quoted += octal;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string UnifiedDiff(const std::string& path, const FileBeforeAndAfter& file) {
  const std::vector<Change> changes = ChangeFinder(file).Find();
  const std::vector<std::string_view> lines = LinesOf(file.bytes);
  std::vector<std::size_t> starts;  // where each line begins
  for (std::size_t at = 0; const std::string_view line : lines) {
    starts.push_back(at);
    at += line.size();
  }
  const auto lineAt = [&](std::size_t offset) {
    return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), offset) - starts.begin());
  };

  std::string out = "--- " + QuotedName("a/" + path) + "\n+++ " + QuotedName("b/" + path) + "\n";
  std::int64_t shift = 0;  // lines the changes so far added
  for (std::size_t first = 0; first < changes.size();) {
    // One hunk: the changes whose context lines meet.
    std::size_t last = first;
    while (last + 1 < changes.size() &&
           lineAt(changes[last + 1].start) <= lineAt(changes[last].end) + 2 * kContextLines)
      ++last;
    const std::size_t from = lineAt(changes[first].start) >= kContextLines ? lineAt(changes[first].start) - kContextLines : 0;
    const std::size_t to = std::min(lines.size(), lineAt(changes[last].end) + kContextLines);
    std::string body;
    std::int64_t added = 0;
    std::size_t line = from;
    for (std::size_t c = first; c <= last; ++c) {
      for (; line < lineAt(changes[c].start); ++line) AppendLine(body, ' ', lines[line]);
      for (; line < lineAt(changes[c].end); ++line) AppendLine(body, '-', lines[line]), --added;
      for (const std::string_view newLine : LinesOf(changes[c].bytes)) AppendLine(body, '+', newLine), ++added;
    }
    for (; line < to; ++line) AppendLine(body, ' ', lines[line]);
    const std::size_t count = to - from;
    out += "@@ -" + Range(from, count) + " +" +
           Range(static_cast<std::size_t>(static_cast<std::int64_t>(from) + shift),
                 static_cast<std::size_t>(static_cast<std::int64_t>(count) + added)) +
           " @@\n" + body;
    shift += added;
    first = last + 1;
  }
  return out;
}

}  // namespace run
