// The confirmation box: four handlers that only set flags in the buttons'
// Tag values, and the wait that the run asks for at an occurrence, which
// turns the flags into the decision.

#include "ui/SDIMain.h"

#include <QApplication>
#include <QWidget>

using namespace widgets;

void TSDIAppForm::BtnDoClick(TObject*) { BtnDo->Tag = 1; }

void TSDIAppForm::BtnNextClick(TObject*) {
  BtnNext->Tag = 1;
  BtnDo->Tag = 1;
}

void TSDIAppForm::BtnAllClick(TObject*) {
  BtnAll->Tag = 1;
  BtnDo->Tag = 1;
}

void TSDIAppForm::BtnStopClick(TObject*) {
  BtnStop->Tag = 1;
  BtnDo->Tag = 1;
}

// Handles events until a button has made the decision. It sleeps between
// events instead of spinning: the flags can only change through an event.
// A stop asked for before the wait ends it at once.
run::Decision TSDIAppForm::WaitForDecision() {
  BtnDo->Tag = BtnNext->Tag = BtnAll->Tag = 0;
  ConfirmBox->SetVisible(true);
  while (BtnDo->Tag == 0 && BtnStop->Tag == 0) Application().HandleMessage();
  // Hiding a box that holds the focus would pass it on along the tab chain
  // into the memo, where the next key would edit the file.
  const QWidget* focus = QApplication::focusWidget();
  if (focus && ConfirmBox->Widget()->isAncestorOf(focus)) SetActiveControl(*SpeedPanel);
  ConfirmBox->SetVisible(false);
  if (BtnStop->Tag) return run::Decision::Stop;
  if (BtnNext->Tag) return run::Decision::Skip;
  if (BtnAll->Tag) return run::Decision::ReplaceRestOfFile;
  return run::Decision::Replace;
}

bool TSDIAppForm::StopRequested() const { return BtnStop->Tag != 0; }

void TSDIAppForm::ForgetStopRequest() { BtnStop->Tag = 0; }

void TSDIAppForm::ProcessMessages() { Application().ProcessMessages(); }
