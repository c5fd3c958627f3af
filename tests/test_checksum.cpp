// The checksum: the same for the same bytes however they arrive, and
// different when any byte or the length differs.

#include "platform/Checksum.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace {

TEST(Checksum, DependsOnlyOnTheBytesNotOnHowTheyWereSplit) {
  std::mt19937 noise(7);
  std::string bytes(1000, '\0');
  for (char& c : bytes) c = static_cast<char>(noise());
  const std::uint64_t whole = platform::ChecksumOf(bytes);
  for (std::size_t piece : {1u, 3u, 7u, 8u, 9u, 64u, 999u}) {
    platform::Checksum sum;
    for (std::size_t at = 0; at < bytes.size(); at += piece) sum.Add(std::string_view(bytes).substr(at, piece));
    EXPECT_EQ(sum.Value(), whole) << "pieces of " << piece;
  }
}

TEST(Checksum, TellsApartEveryOneByteChangeAndEveryLength) {
  const std::string base(40, 'a');
  std::set<std::uint64_t> seen{platform::ChecksumOf(base)};
  for (std::size_t i = 0; i < base.size(); ++i) {
    std::string changed = base;
    changed[i] = 'b';
    EXPECT_TRUE(seen.insert(platform::ChecksumOf(changed)).second) << "change at " << i;
  }
  for (std::size_t n = 0; n < base.size(); ++n)
    EXPECT_TRUE(seen.insert(platform::ChecksumOf(std::string(n, 'a'))).second) << "length " << n;
  EXPECT_TRUE(seen.insert(platform::ChecksumOf(std::string(8, '\0'))).second);  // zeros are not padding
}

}  // namespace
