#pragma once
// The main menu: top-level menus and their entries, with mnemonics, hints
// shown on the status bar, and shortcuts that act only while the entry and
// every menu above it are enabled.

#include "widgets/Application.h"
#include "widgets/Controls.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QObject;
class QMenu;
class QMenuBar;
class QWidget;

namespace widgets {

class TMenuItem : public TObject {
 public:
  // A top-level menu on the bar, or an entry of a menu ("-" makes a separator).
  TMenuItem(QMenuBar* bar, const std::string& caption);
  TMenuItem(TMenuItem* parentMenu, const std::string& caption);
  ~TMenuItem() override;

  bool Enabled() const;
  void SetEnabled(bool on);
  // A check item: a click turns its check on or off.
  bool Checked() const;
  void SetChecked(bool on);
  // Enabled, and so is every menu above it.
  bool EffectivelyEnabled() const;
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  // The shortcut as a key sequence text such as "Alt+X".
  void SetShortCut(const std::string& keys);
  std::string Caption() const;
  TNotifyEvent OnClick;
  void Click();

  QAction* Action() const { return action_; }
  QMenu* Menu() const { return menu_; }

 private:
  void Connect();

  // Receiver of the entry's connections: they end with the wrapper.
  std::unique_ptr<QObject> context_;
  TMenuItem* parent_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* action_ = nullptr;
  std::string hint_;
};

}  // namespace widgets
