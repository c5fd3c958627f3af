#pragma once
// Shared by the tests of saves and of runs over files: a file's extended
// attributes, a raw POSIX ACL, a rewrite that hides itself, a save in place
// killed half way, and work done in a child process (under limits or
// another user).

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

namespace testing_support {

using Attributes = std::map<std::string, std::string>;

// Every extended attribute of the file at path (not followed), name → value.
Attributes AttributesOf(const std::string& path);

// A POSIX ACL as the kernel stores it in system.posix_acl_*: entries of
// tag, permissions and id.
std::string Acl(std::initializer_list<std::array<std::uint32_t, 3>> entries);
inline constexpr std::uint32_t kAclUserObj = 1, kAclUser = 2, kAclGroupObj = 4, kAclMask = 0x10, kAclOther = 0x20,
                               kAclNoId = 0xFFFFFFFF;
// rw for the owner and for uid 12345, nothing for the rest.
std::string AclForAnotherUser();

// Rewrites the file at path with bytes, in place, once the clock's coarse
// tick has passed, and puts its access and modification times back, as a
// program that hides its change would: only the change time tells. Returns
// the file's status from before.
struct stat RewriteWithItsTimesPutBack(const std::string& path, const std::string& bytes);

// Saves `content` over path (in place when it has several links) in a
// forked child, killed as soon as its first 4 KiB block differs from
// `old`. False when the save finished first.
bool KillSaveAfterItsFirstWrite(const std::string& path, const std::string& old, const std::string& content);

// Runs produce in a forked child (which may lower its limits or drop its
// privileges first) and returns the text it produced; expects the child to
// end normally with the whole text sent.
std::string TextFromChild(const std::function<std::string()>& produce);

}  // namespace testing_support
