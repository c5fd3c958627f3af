#pragma once
// What a run needs of its front end, and nothing more: the inputs, read at
// the moment of use; the decision at an occurrence; the message pump; the
// caption above the working buffer; the run commands; and the working
// buffer itself. The window implements it; tests implement a small one of
// their own.

#include <string>
#include <vector>

#include "run/Omission.h"
#include "text/FileEncoding.h"

namespace text {
class TextBuffer;
}

namespace run {

class RunListing;
struct FileChanges;

// How each file's bytes are read: in the encoding that its bytes show, or
// all in the system's code page.
using text::EncodingChoice;
// What the search text is: a literal string or a regular expression.
enum class Matching { Literal, RegularExpression };
enum class LetterCase { Sensitive, Insensitive };

// The search options, read once as a run begins.
struct SearchOptions {
  text::EncodingChoice encodings = text::EncodingChoice::DetectPerFile;
  Matching matching = Matching::Literal;
  LetterCase letterCase = LetterCase::Sensitive;
};

// What a listing notes of each file a run would rewrite: how many
// occurrences, also the lines they are on before and after, or also the
// file's unified diff.
enum class ListingForm { Counts, Lines, Diff };

// What the user decided at an occurrence: the four buttons of the
// confirmation box.
enum class Decision { Replace, Skip, ReplaceRestOfFile, Stop };

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The directory text and the wildcard text (file names, UTF-8).
  virtual std::string DirectoryText() const = 0;
  virtual std::string WildcardText() const = 0;
  // The files another tool chose, in its order, in place of the directory
  // and the wildcard; none where the walk chooses them.
  virtual const std::vector<std::string>* ChosenFiles() const { return nullptr; }
  // The system's code page, as the front end read it once: the code page
  // of the typed texts, of the files read without detection, and of the
  // lines the run writes.
  virtual text::CodePage CodePage() const = 0;
  // The search and replacement texts (bytes of that code page).
  virtual std::string SearchText() const = 0;
  virtual std::string ReplaceText() const = 0;
  virtual bool SubDirChecked() const = 0;
  virtual bool ConfirmChecked() const = 0;
  virtual SearchOptions Options() const = 0;
  // What a listing notes; the counts alone unless the host asks for more.
  virtual ListingForm ListingWanted() const { return ListingForm::Counts; }

  // Shows the confirmation box, handles events until the user decides, and
  // hides the box again.
  virtual Decision WaitForDecision() = 0;
  // Whether a stop was asked for while no box waited (the program was told
  // to end); polled between occurrences and files. A run forgets an earlier
  // request as it begins.
  virtual bool StopRequested() const = 0;
  virtual void ForgetStopRequest() = 0;
  // Handles every pending event, then returns.
  virtual void ProcessMessages() = 0;

  // The caption of the label above the working buffer (UTF-8).
  virtual void SetTarget(const std::string& caption) = 0;
  // The commands that could start another run or change the buffer.
  virtual void SetRunCommandsEnabled(bool on) = 0;
  // The working buffer's byte model, and a way to show it.
  virtual text::TextBuffer& WorkingBuffer() = 0;
  virtual void ShowWorkingBuffer() = 0;
  // Names what a run or a listing could not do, once its summary is in the
  // working buffer: there, one line each, unless the host names them
  // elsewhere.
  virtual void ReportOmissions(const Omissions& omissions) { AppendOmissions(WorkingBuffer(), omissions); }
  // A file the listing found, as soon as it is found: a host that shows
  // the changes as the listing goes takes them here (the listing keeps
  // what it leaves for ShowListing). path: relative to the chosen folder.
  virtual void FileListed(const std::string& path, FileChanges& changes) {
    (void)path;
    (void)changes;
  }
  // Puts what a listing found into the working buffer, before its
  // summary: with the lines under each file where it noted them.
  virtual void ShowListing(const RunListing& listing);

  // True exactly while a run, a listing or an undo is under way: the
  // commands that would disturb it test it first.
  bool Busy() const { return busy_; }

 private:
  friend class RunEnd;
  bool busy_ = false;
};

}  // namespace run
