/*
 * Gives each form test a fresh window and presses OK on message boxes that would otherwise block
 * it. SetUp and TearDown bracket the test, with the box watcher living inside the window's
 * lifetime.
 */
#include "tests/FormFixture.h"

#include "undo/RecordSweeper.h"

#include <QAbstractButton>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

FailureBoxes::FailureBoxes() {
  timer_.setInterval(5);
  // A modal box runs its own event loop, where this timer still fires while the code that opened
  // the box waits. Other modal widgets are left alone.
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    texts_.push_back(box->text().toStdString());
    box->button(QMessageBox::Ok)->click();
  });
  timer_.start();
}

FailureBoxes::~FailureBoxes() = default;

Counters CountersOf(const TSDIAppForm& form) {
  const run::RunCounters& c = form.Run().Counters();
  return {c.DirCount, c.FileCount, c.RewriteCount, c.ReplaceCount, c.SkipCount};
}

void FormTest::SetUp() {
  widgets::Application().SetTitle("【ヌモリア！】");
  // The application object outlives each test's window: no hint is left
  // over from the last one, as none is at the program's start.
  widgets::Application().SetHint("");
  form = std::make_unique<TSDIAppForm>(&seams);
  form->Show();
  boxes = std::make_unique<FailureBoxes>();
}

void FormTest::TearDown() {
  // Reverse order of SetUp: the watcher stops before the window goes.
  boxes.reset();
  form.reset();
}

void FormTest::SetRun(const std::string& directory, const std::string& wildcard, const std::string& search,
                      const std::string& replace, bool confirm, bool subDirs) {
  form->PathName->SetText(directory);
  form->FileName->SetText(wildcard);
  form->Search->SetText(search);
  form->Replace->SetText(replace);
  form->Confirm->SetChecked(confirm);
  form->SubDir->SetChecked(subDirs);
}

}  // namespace testing_support
