#pragma once
// What the walk hands on for each file it accepts, and the step that takes
// it: the replacement and the listing are two such steps over one walk.

#include "files/DirectoryEnum.h"

#include <memory>
#include <string>

namespace files {
class Folder;
}

namespace text {
class RawNeedles;
}

namespace run {

class TreeWalk;

// A file as the walk hands it on: the path as the user reads it (the
// directory text and the name), its folder, held open by the walk (none
// when the directory text names no folder that the run listed), its name
// there, and the entry the listing gave.
struct WalkedFile {
  const std::string& path;
  const files::Folder* folder;
  const std::string& name;
  const files::DirEntry& entry;
};

class FileStep {
 public:
  virtual ~FileStep() = default;
  // Works on one file. The walk is there for what it keeps across files:
  // the files already seen, the read-ahead, where the file lies.
  virtual void Visit(const WalkedFile& file, TreeWalk& walk) = 0;
  // Whether the step has been told to stop: the walk ends at once.
  virtual bool Stopped() const = 0;
  // What the raw bytes of a file must hold for the step to have work in
  // it (the read-ahead passes over the others); none where it cannot tell.
  virtual std::shared_ptr<const text::RawNeedles> Needles() { return nullptr; }
};

}  // namespace run
