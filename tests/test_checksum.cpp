// The save's checksum: the same for the same bytes however they are fed,
// different for different bytes, and built from 4 KiB block checksums.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/Checksum.h"

using namespace base;

namespace {

// The same size and seed give the same bytes, so a failure repeats. Moving i on by 4096 adds 32
// (modulo 256) to the byte, so neighbouring 4 KiB blocks differ at every position; the block swap
// below needs that.
std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u + seed) >> 7);
  return bytes;
}

TEST(Checksum, PiecesOfAnySizeGiveTheSameSum) {
  const std::string text = Bytes(3 * base::kChecksumBlock + 123, 1);
  std::vector<std::uint64_t> wholeBlocks;
  base::Checksum whole(&wholeBlocks);
  whole.Add(text);
  const std::uint64_t expected = whole.Value();
  EXPECT_EQ(expected, base::ChecksumOf(text));
  // 4095 and 5000 make pieces that cross block ends, 4096 ends right on them, and substr cuts the
  // last piece to what is left.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4095}, std::size_t{4096}, std::size_t{5000}}) {
    std::vector<std::uint64_t> blocks;
    base::Checksum sum(&blocks);
    for (std::size_t at = 0; at < text.size(); at += piece) sum.Add(std::string_view(text).substr(at, piece));
    EXPECT_EQ(sum.Value(), expected) << "pieces of " << piece;
    EXPECT_EQ(blocks, wholeBlocks) << "pieces of " << piece;
  }
  ASSERT_EQ(wholeBlocks.size(), 4u);
  for (std::size_t i = 0; i < wholeBlocks.size(); ++i)
    EXPECT_EQ(wholeBlocks[i], base::BlockChecksum(std::string_view(text).substr(i * base::kChecksumBlock,
                                                                                   base::kChecksumBlock)));
}

TEST(Checksum, DifferentBytesDiffer) {
  const std::string base = Bytes(10000, 2);
  std::set<std::uint64_t> sums{base::ChecksumOf(base)};
  // Zeros alone and a zero at the end: a sum that ignored the length could take these for one
  // another.
  std::vector<std::string> variants = {"", std::string(1, '\0'), std::string(2, '\0'), base.substr(0, 9999),
                                       base + '\0'};
  // Both ends of the text and both sides of the first block end.
  for (std::size_t at : {std::size_t{0}, std::size_t{4095}, std::size_t{4096}, std::size_t{9999}}) {
    std::string flipped = base;
    flipped[at] ^= 1;
    variants.push_back(flipped);
  }
  std::string swapped = base;  // two blocks trade places
  std::swap_ranges(swapped.begin(), swapped.begin() + 4096, swapped.begin() + 4096);
  variants.push_back(swapped);
  // insert() gives false for a sum already in the set, so each variant is checked against the
  // original and all variants before it.
  for (const std::string& v : variants) EXPECT_TRUE(sums.insert(base::ChecksumOf(v)).second) << v.size();
}

}  // namespace
