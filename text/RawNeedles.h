#pragma once
// What a file's bytes must hold, as read and before anything decodes them,
// for its text to hold an occurrence of a search: a test that passes over
// most files of a tree at the speed of memmem, and lets through every file
// that may hold one (never fewer, sometimes more).
//
// The bytes of a text that a file's encoding and line breaks leave as they
// are: no CR or LF (a load turns LF into CR LF), and for a file that a
// byte-order mark begins, also the text in UTF-16.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/CodePage.h"

namespace text {

// Whether ASCII letters are matched whatever their case.
enum class NeedleCase { Exact, AsciiFolded };

class RawNeedles {
 public:
  // Where a needle is looked for: in any file, or only in one that the
  // UTF-16 byte-order mark of its order begins.
  enum class Where { AnyFile, Utf16LeFile, Utf16BeFile };
  struct Needle {
    std::string bytes;
    Where where = Where::AnyFile;
  };

  explicit RawNeedles(NeedleCase letterCase) : case_(letterCase) {}

  // A requirement the bytes must meet: one of these needles. Every
  // requirement added must be met.
  void Require(std::vector<Needle> anyOf) { required_.push_back(std::move(anyOf)); }

  // Whether the file's bytes may hold an occurrence.
  bool MayHold(std::string_view bytes) const;

  const std::vector<std::vector<Needle>>& Required() const { return required_; }

 private:
  bool Holds(std::string_view bytes, const std::string& needle) const;

  NeedleCase case_;
  std::vector<std::vector<Needle>> required_;
};

// The needles for a literal search typed in the code page typedIn, as it
// is searched in a file in UTF-8, Shift-JIS, EUC-JP or UTF-16; with
// AsciiFolded, as a search that folds letter case (by Unicode's rules)
// finds it. None where no part of it can be told from the raw bytes.
std::shared_ptr<const RawNeedles> LiteralNeedles(const std::string& typed, CodePage typedIn, NeedleCase letterCase);

// The needles for a search whose every match holds each of `characters`
// (ASCII; letters in either case, as a pattern may fold case where it
// says so itself). None where none of them can be told from raw bytes.
std::shared_ptr<const RawNeedles> CharacterNeedles(const std::vector<char32_t>& characters);

}  // namespace text
