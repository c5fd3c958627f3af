/* Start-up time of a windowed program: from the exec to the moment its
 * first top-level window at least MIN_WIDTH pixels wide is mapped on the X
 * display, i.e. shown (what `xdotool search --onlyvisible` finds; its
 * --sync polls only every half second, too coarse for this). The program
 * is ended with SIGTERM afterwards.
 *
 * usage: numoria_shownwatch MIN_WIDTH PROGRAM [ARGS...]
 * prints: SECONDS
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int wide_enough(Display *display, Window window, int min_width) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.width >= min_width;
}

static void end_child(pid_t child) {
  kill(child, SIGTERM);
  for (int i = 0; i < 50; i++) {
    if (waitpid(child, NULL, WNOHANG) == child) return;
    const struct timespec pause = {0, 100 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
  kill(child, SIGKILL);
  waitpid(child, NULL, 0);
}

/* The moment of the first map of a wide enough window, or -1 when the
 * program ends or the deadline passes first. */
static double wait_for_map(Display *display, pid_t child, int min_width, double deadline) {
  const int fd = ConnectionNumber(display);
  while (now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && wide_enough(display, event.xmap.window, min_width)) return now();
    }
    if (waitpid(child, NULL, WNOHANG) == child) return -1;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    struct timeval tick = {0, 100 * 1000};
    select(fd + 1, &readable, NULL, NULL, &tick);
  }
  end_child(child);
  return -1;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s MIN_WIDTH PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  const int min_width = atoi(argv[1]);
  Display *display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  /* Listen before the program starts, so that no map can be missed. */
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const double start = now();
  const pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  const double shown = wait_for_map(display, child, min_width, start + 30);
  if (shown < 0) {
    fprintf(stderr, "%s: %s showed no window\n", argv[0], argv[2]);
    return 1;
  }
  end_child(child);
  XCloseDisplay(display);
  printf("%.6f\n", shown - start);
  return 0;
}
