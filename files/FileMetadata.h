#pragma once
// What a new file must carry to stand in for an old one: owner, group,
// permission bits and every extended attribute (POSIX ACLs included), and
// no attribute the old one lacks.

#include <sys/stat.h>

#include <string>
#include <vector>

namespace files {

enum class MetadataCopy {
  Complete,
  Impossible,  // something could not be given or removed: save in place
};

// Gives `to` the metadata of `from` (open descriptors; old: from's statx;
// created: to's statx as it was created, which tells its owner).
MetadataCopy CopyMetadata(int from, const struct statx& old, int to, const struct statx& created);

// The names of fd's extended attributes; empty where the file system has
// none. False when they cannot be read.
bool ExtendedAttributeNames(int fd, std::vector<std::string>& names);

}  // namespace files
