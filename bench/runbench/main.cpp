// Times one whole replacement run through the real window, offscreen,
// with confirmation off; or, with --floor, the I/O floor: every matching
// file read and written back unchanged.
//
// usage: numoria_runbench DIR/ WILDCARD SEARCH REPLACE
//        (with NUMORIA_BENCH_UNDO set, then the undo of that run)
//        numoria_runbench --floor DIR/ WILDCARD
//        numoria_runbench --wait SECONDS   (processor time of a confirmation
//                                           wait left alone that long)

#include "files/DirectoryEnum.h"
#include "files/Wildcard.h"
#include "ui/SDIMain.h"
#include "widgets/Application.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Processor time of the calling thread (the run's) so far, user and system.
double ThreadSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RewriteUnchanged(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR);
  if (fd < 0) return;
  std::string bytes(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  if (pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()))
    if (pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) std::perror(path.c_str());
  close(fd);
}

int Floor(const std::string& dir, const std::string& wildcard) {
  namespace fs = std::filesystem;
  const auto start = std::chrono::steady_clock::now();
  long files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file() || !files::WildcardMatch(wildcard, e.path().filename().string())) continue;
    RewriteUnchanged(e.path().string());
    ++files;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("floor: %.3f s, %ld files, peak RSS %ld KiB\n", seconds, files, PeakRssKiB());
  return 0;
}

int Run(int argc, char** argv) {
  QApplication qt(argc, argv);
  widgets::Application().SetTitle("numoria");
  TSDIAppForm form;
  form.Show();
  form.PathName->SetText(argv[1]);
  form.FileName->SetText(argv[2]);
  form.Search->SetText(argv[3]);
  form.Replace->SetText(argv[4]);
  form.Confirm->SetChecked(false);
  form.SubDir->SetChecked(true);
  QApplication::processEvents();
  const auto start = std::chrono::steady_clock::now();
  form.SaveBtnClick(&form);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const run::RunCounters& c = form.Run().Counters();
  std::printf("run: %.3f s (run thread %.3f s), dirs %lld files %lld rewrites %lld replaces %lld skips %lld, peak RSS %ld KiB\n",
              seconds, ThreadSeconds(), static_cast<long long>(c.DirCount), static_cast<long long>(c.FileCount),
              static_cast<long long>(c.RewriteCount), static_cast<long long>(c.ReplaceCount),
              static_cast<long long>(c.SkipCount), PeakRssKiB());
  if (std::getenv("NUMORIA_BENCH_UNDO")) {  // then the undo of that run, timed the same way
    const auto undoStart = std::chrono::steady_clock::now();
    // The undo asks first: answer OK as soon as its box is up.
    QTimer::singleShot(0, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::Ok)->click();
    });
    form.UndoRunItemClick(&form);
    const double undo = std::chrono::duration<double>(std::chrono::steady_clock::now() - undoStart).count();
    std::printf("undo: %.3f s\n", undo);
  }
  return 0;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int Wait(int argc, char** argv, int seconds) {
  QApplication qt(argc, argv);
  char pattern[] = "/tmp/numoria-wait-XXXXXX";
  const std::string dir = std::string(mkdtemp(pattern)) + "/";
  std::FILE* f = std::fopen((dir + "a.txt").c_str(), "w");
  std::fputs("x", f);
  std::fclose(f);
  TSDIAppForm form;
  form.Show();
  form.PathName->SetText(dir);
  form.FileName->SetText("*.txt");
  form.Search->SetText("x");
  form.Replace->SetText("y");
  form.Confirm->SetChecked(true);
  double cpuAtWait = 0;
  QTimer::singleShot(0, [&] { cpuAtWait = CpuSeconds(); });  // runs once the box waits
  QTimer::singleShot(seconds * 1000, [&] { form.BtnStop->Click(); });
  const auto start = std::chrono::steady_clock::now();
  form.SaveBtnClick(&form);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("wait: %.2f s on the clock, %.3f s of processor time\n", wall, CpuSeconds() - cpuAtWait);
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::signal(SIGXFSZ, SIG_IGN);
  widgets::PrepareEventDispatcher();
  if (argc == 4 && std::string(argv[1]) == "--floor") return Floor(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "--wait") return Wait(argc, argv, std::atoi(argv[2]));
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s DIR/ WILDCARD SEARCH REPLACE | --floor DIR/ WILDCARD\n", argv[0]);
    return 2;
  }
  return Run(argc, argv);
}
