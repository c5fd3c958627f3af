#include "run/SubfolderListing.h"

#include "files/Folder.h"

using namespace files;

namespace run {

bool SubfolderListing::First(const Folder& folder, const std::string& wildcard, DirEntry& entry) {
  readAll_ = false;
  rest_.clear();
  // Only the kind of each entry matters here, which the file system tells
  // without a look at a file; a folder's device and inode are looked at.
  return listing_.FindFirst(folder, wildcard, faDirectory, entry, EntryDetail::Kind);
}

bool SubfolderListing::Next(DirEntry& entry) {
  if (!readAll_) return listing_.FindNext(entry);
  if (rest_.empty()) return false;
  entry = std::move(rest_.front());
  rest_.pop_front();
  return true;
}

void SubfolderListing::ReadRest() {
  if (readAll_) return;
  DirEntry entry;
  while (listing_.FindNext(entry)) rest_.push_back(entry);
  error_ = listing_.Error();
  listing_.FindClose();
  readAll_ = true;
}

}  // namespace run
