// The confirmation box: four handlers that only set flags in the buttons'
// Tag values, and the wait that the run asks for at an occurrence.

#include "ui/SDIMain.h"

#include <QApplication>
#include <QWidget>

using namespace platform;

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

std::int32_t& TSDIAppForm::Flag(run::ConfirmButton button) {
  switch (button) {
    case run::ConfirmButton::Do: return BtnDo->Tag;
    case run::ConfirmButton::Next: return BtnNext->Tag;
    case run::ConfirmButton::All: return BtnAll->Tag;
    case run::ConfirmButton::Stop: return BtnStop->Tag;
  }
  throw std::logic_error("no such confirmation button");
}

// Handles events until a button has made the decision. It sleeps between
// events instead of spinning: the flag can only change through an event.
void TSDIAppForm::WaitForDecision() {
  ConfirmBox->SetVisible(true);
  while (BtnDo->Tag == 0) Application().HandleMessage();
  // Hiding a box that holds the focus would pass it on along the tab chain
  // into the memo, where the next key would edit the file.
  const QWidget* focus = QApplication::focusWidget();
  if (focus && ConfirmBox->Widget()->isAncestorOf(focus)) SetActiveControl(*SpeedPanel);
  ConfirmBox->SetVisible(false);
}

void TSDIAppForm::ProcessMessages() { Application().ProcessMessages(); }
