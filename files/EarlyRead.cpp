/*
 * Supplies the clock reading and the timestamp test that decide whether bytes read early still
 * stand for the file.
 */
#include "files/EarlyRead.h"

namespace files {

namespace {

bool Earlier(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

timespec CoarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

bool StillAsRead(const FileIdentity& opened, timespec readStart, const FileIdentity& now) {
  if (!SameFile(opened, now) || !(opened == now)) return false;
  timespec limit = readStart;
  // Example: readStart 100.5 and ctime 99.0 give the limit 98.5, so the bytes are refused.
  if (opened.ctime.tv_nsec == 0) limit.tv_sec -= 2;
  return Earlier(opened.ctime, limit);
}

}  // namespace files
