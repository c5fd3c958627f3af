// The confirmation protocol: four flags in the buttons' Tag values, the
// handlers that set them, and the wait inside the file step.

#include "ui/SDIMain.h"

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

// Handles events until a button has made the decision. It sleeps between
// events instead of spinning: the flag can only change through an event.
void TSDIAppForm::WaitForDecision() {
  ConfirmBox->SetVisible(true);
  while (BtnDo->Tag == 0) Application().HandleMessage();
  ConfirmBox->SetVisible(false);
}
