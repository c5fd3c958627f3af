/* The two I/O floors of a replacement run over a tree: every file whose
 * name matches PATTERN is read whole and written back unchanged, either in
 * place or by the safe save (a new file beside it, renamed over the old
 * one; no fsync, like the tools it is compared with).
 *
 * usage: numoria_floor in-place|safe-save DIR PATTERN
 * prints: FILES BYTES
 */
#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <fnmatch.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum mode { IN_PLACE, SAFE_SAVE };

static enum mode g_mode;
static const char *g_pattern;
static long g_files;
static long long g_bytes;

static int read_whole(int fd, char *buf, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, buf + done, size - done, (off_t)done);
    if (n <= 0) return -1;
    done += (size_t)n;
  }
  return 0;
}

static int write_whole(int fd, const char *buf, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, buf + done, size - done, (off_t)done);
    if (n <= 0) return -1;
    done += (size_t)n;
  }
  return 0;
}

static int save_beside(const char *path, const char *buf, size_t size, mode_t mode) {
  char temp[4096];
  if (snprintf(temp, sizeof temp, "%s.floor-new", path) >= (int)sizeof temp) return -1;
  int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL, mode & 07777);
  if (fd < 0) return -1;
  int failed = write_whole(fd, buf, size);
  if (close(fd) != 0) failed = -1;
  if (failed == 0 && rename(temp, path) == 0) return 0;
  unlink(temp);
  return -1;
}

static int rewrite(const char *path, const struct stat *st) {
  int fd = open(path, g_mode == IN_PLACE ? O_RDWR : O_RDONLY);
  if (fd < 0) return -1;
  size_t size = (size_t)st->st_size;
  char *buf = malloc(size ? size : 1);
  int failed = buf == NULL || read_whole(fd, buf, size) != 0;
  if (!failed) failed = g_mode == IN_PLACE ? write_whole(fd, buf, size) != 0
                                           : save_beside(path, buf, size, st->st_mode) != 0;
  close(fd);
  free(buf);
  if (failed) return -1;
  g_files++;
  g_bytes += (long long)size;
  return 0;
}

static int visit(const char *path, const struct stat *st, int type, struct FTW *ftw) {
  if (type != FTW_F || !S_ISREG(st->st_mode) || fnmatch(g_pattern, path + ftw->base, 0) != 0) return 0;
  if (rewrite(path, st) != 0) perror(path);
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 4 || (strcmp(argv[1], "in-place") != 0 && strcmp(argv[1], "safe-save") != 0)) {
    fprintf(stderr, "usage: %s in-place|safe-save DIR PATTERN\n", argv[0]);
    return 2;
  }
  g_mode = strcmp(argv[1], "in-place") == 0 ? IN_PLACE : SAFE_SAVE;
  g_pattern = argv[3];
  if (nftw(argv[2], visit, 64, FTW_PHYS) != 0) {
    perror(argv[2]);
    return 1;
  }
  printf("%ld %lld\n", g_files, g_bytes);
  return 0;
}
