#include "run/LastRun.h"

#include "undo/UndoRecord.h"

#include <sys/stat.h>

using namespace undo;

namespace run {

std::optional<LastRunFacts> NewestRecordedRun() {
  UndoRecord record;
  const std::optional<RecordedRun> run = record.NewestRun();
  if (!run || run->files.empty()) return std::nullopt;
  const RecordedFile& first = run->files.front();
  LastRunFacts facts{first.location.root, 0, run->files.size()};
  // The old content went into the record (moved or copied) as the run
  // saved that file: its status change is the moment of the run.
  struct stat st {};
  if (::stat(record.OldContentPath(*run, first).c_str(), &st) == 0) facts.time = st.st_ctim.tv_sec;
  return facts;
}

std::string LocalTimeText(std::time_t time) {
  std::tm local{};
  if (!localtime_r(&time, &local)) return {};
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local));
}

}  // namespace run
