#pragma once
// Drives the real main window offscreen: a scratch folder of files, the
// form's fields, its buttons, and the failure boxes the run shows.

#include "files/SaveSteps.h"
#include "tests/Scratch.h"
#include "ui/SDIMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// Answers every failure box that opens (OK), keeping its text.
class FailureBoxes {
 public:
  FailureBoxes();
  ~FailureBoxes();
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  QTimer timer_;
  std::vector<std::string> texts_;
};

Counters CountersOf(const TSDIAppForm& form);

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets the scope and texts (search and replacement as code-page bytes)
  // and whether to confirm.
  void SetRun(const std::string& directory, const std::string& wildcard, const std::string& search,
              const std::string& replace, bool confirm = false, bool subDirs = true);
  // Clicks Execute as the user would.
  void Execute() { form->SaveBtn->Click(); }
  std::string MemoText() { return std::string(form->Memo->Text()); }
  Counters CurrentCounters() const { return CountersOf(*form); }
  // Runs fn at the next pump of the event queue.
  static void AtNextPump(std::function<void()> fn) { QTimer::singleShot(0, std::move(fn)); }

  // The hooks in the window's saves, for the tests that refuse an exchange.
  files::SaveSeams seams;
  std::unique_ptr<TSDIAppForm> form;
  ScratchDir dir;
  std::unique_ptr<FailureBoxes> boxes;
};

}  // namespace testing_support
