/*
 * Wraps Qt's menus and actions. The bar constructor makes a menu, the parent constructor an entry
 * in it, and Connect leads the entry's trigger to OnClick. Enabled and checked state lives in the
 * QAction, while parent_ lets an entry ask the menu above it.
 */
#include "widgets/Menus.h"

#include "widgets/Codec.h"
#include "widgets/HintFilter.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace widgets {
namespace {

// Menu highlighting puts the entry's long hint on the status bar; closing
// the menu empties it.
void RouteMenuHints(QObject* menuOrBar) {
  auto hovered = [](QAction* action) {
    Application().SetHint(GetLongHint(OwnHint(action)));
  };
  if (auto* bar = qobject_cast<QMenuBar*>(menuOrBar)) QObject::connect(bar, &QMenuBar::hovered, bar, hovered);
  if (auto* menu = qobject_cast<QMenu*>(menuOrBar)) {
    QObject::connect(menu, &QMenu::hovered, menu, hovered);
    QObject::connect(menu, &QMenu::aboutToHide, menu, [] { Application().SetHint(""); });
  }
}

}  // namespace

TMenuItem::TMenuItem(QMenuBar* bar, const std::string& caption) : context_(std::make_unique<QObject>()) {
  // The property marks a bar already routed; without it, each further menu on the bar would
  // connect hovered again.
  if (!bar->property("numoria_routed").toBool()) {
    RouteMenuHints(bar);
    bar->setProperty("numoria_routed", true);
  }
  menu_ = bar->addMenu(FromUtf8(caption));
  RouteMenuHints(menu_);
  action_ = menu_->menuAction();
}

TMenuItem::TMenuItem(TMenuItem* parentMenu, const std::string& caption)
    : context_(std::make_unique<QObject>()), parent_(parentMenu) {
  // parentMenu must come from the bar constructor: an entry's own menu_ stays null.
  action_ = caption == "-" ? parentMenu->menu_->addSeparator() : parentMenu->menu_->addAction(FromUtf8(caption));
  Connect();
}

TMenuItem::~TMenuItem() = default;

void TMenuItem::Connect() {
  QObject::connect(action_, &QAction::triggered, context_.get(), [this] {
    // A shortcut of an entry under a disabled menu does nothing.
    if (!EffectivelyEnabled() || !OnClick) return;
    Application().Invoke([this] { OnClick(this); });
  });
}

bool TMenuItem::Enabled() const { return action_->isEnabled(); }
void TMenuItem::SetEnabled(bool on) { action_->setEnabled(on); }

bool TMenuItem::Checked() const { return action_->isChecked(); }

void TMenuItem::SetChecked(bool on) {
  // Only a checkable action can hold a check, so even SetChecked(false) makes the entry one that a
  // click toggles.
  action_->setCheckable(true);
  action_->setChecked(on);
}

bool TMenuItem::EffectivelyEnabled() const {
  // An enabled entry under a disabled menu passes the first step and fails at parent_.
  for (const TMenuItem* item = this; item; item = item->parent_)
    if (!item->Enabled()) return false;
  return true;
}

void TMenuItem::SetHint(std::string hint) {
  hint_ = std::move(hint);
  SetOwnHint(action_, hint_);
}

void TMenuItem::SetShortCut(const std::string& keys) {
  action_->setShortcut(QKeySequence(FromUtf8(keys)));
  action_->setShortcutContext(Qt::WindowShortcut);
}

std::string TMenuItem::Caption() const { return action_->text().toStdString(); }

// Takes the same path as a user's click: a check item toggles first, then Connect's handler
// decides whether OnClick runs.
void TMenuItem::Click() { action_->trigger(); }

}  // namespace widgets
