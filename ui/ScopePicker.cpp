// The search-scope picker: choose one sample file, and its folder and
// extension become the directory and the wildcard.

#include "run/RunState.h"
#include "ui/SDIMain.h"

void TSDIAppForm::PathSetItemClick(TObject*) {
  if (Busy) return;
}
