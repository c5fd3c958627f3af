/*
 * Builds a main window whose central widget stacks docked controls along its top and bottom edges
 * and gives the rest to the filling one. Controls enter through DockControl, and the layout is
 * worked out again at each addition and resize. Closing the window never hides it: the close event
 * is refused and becomes a quit request to the application. Show() first moves the window onto the
 * available part of its screen.
 */
#include "widgets/Form.h"

#include "widgets/LegacyWindowName.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace widgets {
namespace {

class DockArea : public QWidget {
 public:
  using QWidget::QWidget;
  void Add(QWidget* w, Dock dock) {
    // The height is taken once, here, and reused at every layout, so a control needs its final
    // height before it is docked.
    docked_.push_back({w, dock, w->height()});
    Arrange();
  }

 protected:
  void resizeEvent(QResizeEvent*) override { Arrange(); }

 private:
  struct Entry { QWidget* widget; Dock dock; int height; };

  // Controls stack inwards in the order added: the first Top is uppermost, the first Bottom
  // lowest. In an area 400 high, a Top of 30 and a Bottom of 20 leave Fill 350 high at y = 30.
  void Arrange() {
    int top = 0;
    int bottom = height();
    for (const auto& e : docked_) {
      if (e.dock == Dock::Top) {
        e.widget->setGeometry(0, top, width(), e.height);
        top += e.height;
      } else if (e.dock == Dock::Bottom) {
        bottom -= e.height;
        e.widget->setGeometry(0, bottom, width(), e.height);
      }
    }
    // A second pass, because the filling control needs both final edges wherever it stands in the
    // list. The height stops at 0 when the bars overlap.
    for (const auto& e : docked_)
      if (e.dock == Dock::Fill) e.widget->setGeometry(0, top, width(), std::max(0, bottom - top));
  }

  std::vector<Entry> docked_;
};

class FormWindow : public QMainWindow {
 protected:
  void closeEvent(QCloseEvent* event) override {
    // The window stays; the main loop ends once no handler is running.
    event->ignore();
    Application().Terminate();
  }
};

// Opened menus are windows of their own and take the application's menu
// font; set on the bar in full, so the window's font does not reach it.
QFont MenuFont() {
  QFont font = QApplication::font("QMenu");
  font.setResolveMask(QFont::AllPropertiesResolved);
  return font;
}

// When high is below low, low wins; std::clamp does not allow that case.
int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

// Moves the frame but never resizes it. On a screen 1920 wide starting at 0, a frame 800 wide at
// 1500 goes to 1120; one wider than the screen lines up with its left edge, so the title bar's
// start stays in view.
QRect PlaceOnScreen(const QRect& frame, const QRect& available) {
  if (available.contains(frame)) return frame;
  QRect placed = frame;
  placed.moveLeft(Clamp(frame.left(), available.left(), available.right() + 1 - frame.width()));
  placed.moveTop(Clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
  return placed;
}

TForm::TForm() : window_(std::make_unique<FormWindow>()) {
  KeepLegacyWindowNames();  // this window's, and every box's after it
  // The window owns this widget. DockControl casts the central widget back to DockArea, so no
  // other type may take its place.
  window_->setCentralWidget(new DockArea(window_.get()));
  window_->menuBar()->setFont(MenuFont());
}

TForm::~TForm() = default;

QWidget* TForm::Client() const { return window_->centralWidget(); }
QMenuBar* TForm::MenuBar() const { return window_->menuBar(); }

void TForm::SetCaption(const std::string& caption) { window_->setWindowTitle(QString::fromStdString(caption)); }
std::string TForm::Caption() const { return window_->windowTitle().toStdString(); }

void TForm::SetBounds(int left, int top, int width, int height) {
  window_->move(left, top);
  window_->resize(width, height);
}

void TForm::SetClientSize(int width, int height) {
  // The menu bar takes its height from the window's, so it is added: 300 asked for with a menu of
  // 22 makes 322. The hint depends on the items in the bar at the time of the call.
  const int menu = window_->menuBar()->sizeHint().height();
  window_->resize(width, height + menu);
}

void TForm::SetIcon(const std::string& resourcePath) { window_->setWindowIcon(QIcon(QString::fromStdString(resourcePath))); }

void TForm::DockControl(TControl& control, Dock dock) {
  static_cast<DockArea*>(Client())->Add(control.Widget(), dock);
}

void TForm::SetActiveControl(TControl& control) { control.Widget()->setFocus(Qt::OtherFocusReason); }

void TForm::Show() {
  if (const QScreen* screen = window_->screen()) {
    QRect available = screen->availableGeometry();
    // At a fractional scale the last logical pixel may be partly off the
    // device's edge.
    const qreal ratio = screen->devicePixelRatio();
    // At a ratio of 1.5 the right and bottom edges each give up one pixel; at 1 or 2 nothing
    // changes.
    if (ratio != std::floor(ratio)) available.adjust(0, 0, -1, -1);
    const QRect frame = window_->frameGeometry();
    const QRect placed = PlaceOnScreen(frame, available);
    // move() takes the frame's corner, not the client area's, which matches frameGeometry(). A
    // window that already fits is left alone.
    if (placed != frame) window_->move(placed.topLeft());
  }
  window_->show();
}

// Runs through closeEvent, so it only records the quit request and the window stays open.
void TForm::Close() { window_->close(); }

}  // namespace widgets
