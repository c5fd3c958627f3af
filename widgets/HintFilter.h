#pragma once
// Tooltips from the controls' hints: the short part, shown below the
// pointer, found by walking up from the control to the first hint.

#include <string>

class QObject;
class QWidget;

namespace widgets {

// The hint stored on a widget or a menu action (UTF-8), or empty.
std::string OwnHint(const QObject* o);
void SetOwnHint(QObject* o, const std::string& hint);
// The first non-empty hint from w up through its parents.
std::string HintOfWidget(const QWidget* w);

void InstallHintFilter(bool on);

}  // namespace widgets
