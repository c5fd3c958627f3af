/* Waits until a process has stopped using the processor, without any hook
 * in the process: its utime + stime (/proc/PID/stat) are polled, and it
 * counts as done once they have stayed flat for QUIET_MS while the process
 * sleeps in state S (so a wait for the disk, state D, or for a core, state R,
 * is never taken for the end).
 *
 * usage: numoria_idlewatch PID [QUIET_MS]       (QUIET_MS defaults to 300)
 * prints: END PEAK_KIB, where END is the wall-clock time (seconds since the
 * epoch, as bash's EPOCHREALTIME) of the last increase of the processor
 * time, and PEAK_KIB the process's VmHWM at that point.
 */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

struct sample {
  int alive;
  char state;
  unsigned long long cpu_ticks;
};

static double now_epoch(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static struct sample read_stat(const char *pid) {
  struct sample s = {0, '?', 0};
  char path[64], line[1024];
  snprintf(path, sizeof path, "/proc/%s/stat", pid);
  FILE *f = fopen(path, "r");
  if (f == NULL) return s;
  size_t n = fread(line, 1, sizeof line - 1, f);
  fclose(f);
  line[n] = '\0';
  /* The command name may hold blanks and parentheses: fields follow the last ')'. */
  const char *rest = strrchr(line, ')');
  unsigned long long utime = 0, stime = 0;
  if (rest == NULL ||
      sscanf(rest + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &s.state, &utime, &stime) != 3)
    return s;
  s.alive = s.state != 'Z' && s.state != 'X';
  s.cpu_ticks = utime + stime;
  return s;
}

static long peak_kib(const char *pid) {
  char path[64], line[256];
  long kib = -1;
  snprintf(path, sizeof path, "/proc/%s/status", pid);
  FILE *f = fopen(path, "r");
  if (f == NULL) return -1;
  while (fgets(line, sizeof line, f) != NULL)
    if (sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  fclose(f);
  return kib;
}

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: %s PID [QUIET_MS]\n", argv[0]);
    return 2;
  }
  const char *pid = argv[1];
  const double quiet = (argc == 3 ? atof(argv[2]) : 300.0) / 1000.0;
  const struct timespec poll = {0, 2 * 1000 * 1000};
  struct sample last = read_stat(pid);
  double last_rise = now_epoch();
  long peak = peak_kib(pid);
  while (last.alive) {
    nanosleep(&poll, NULL);
    struct sample s = read_stat(pid);
    double t = now_epoch();
    if (!s.alive) break;
    if (s.cpu_ticks != last.cpu_ticks) {
      last_rise = t;
      peak = peak_kib(pid);
    } else if (t - last_rise >= quiet && s.state == 'S') {
      break;
    }
    last = s;
  }
  const long final_peak = peak_kib(pid);
  if (final_peak > peak) peak = final_peak;
  printf("%.6f %ld\n", last_rise, peak);
  return 0;
}
