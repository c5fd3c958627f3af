/*
 * Wraps a Qt main window whose central widget lays out the docked controls. DockControl hands a
 * control's widget to that area, which recomputes the layout on each addition and resize. A close
 * request, from the user or from Close, becomes a call to the application to terminate.
 */
#include "platform/Form.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>

#include <vector>

namespace platform {
namespace {

class DockArea : public QWidget {
 public:
  using QWidget::QWidget;
  void Add(QWidget* w, Dock dock) {
    // The height at this moment is kept as the docked height, so it must be set before docking.
    docked_.push_back({w, dock, w->height()});
    Arrange();
  }

 protected:
  void resizeEvent(QResizeEvent*) override { Arrange(); }

 private:
  struct Entry { QWidget* widget; Dock dock; int height; };

  // Top and Bottom entries take strips from the edges in the order they were added; Fill then gets
  // the rest, wherever it stands in the list. At height 400, a Top of 30 and a Bottom of 20 leave
  // Fill 350 high.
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

}  // namespace

TForm::TForm() : window_(std::make_unique<FormWindow>()) {
  window_->setCentralWidget(new DockArea(window_.get()));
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
  // The menu bar takes its height out of the window, so it is added: 400 with a menu of 24 gives
  // 424.
  const int menu = window_->menuBar()->sizeHint().height();
  window_->resize(width, height + menu);
}

void TForm::SetIcon(const std::string& resourcePath) { window_->setWindowIcon(QIcon(QString::fromStdString(resourcePath))); }

void TForm::DockControl(TControl& control, Dock dock) {
  static_cast<DockArea*>(Client())->Add(control.Widget(), dock);
}

void TForm::SetActiveControl(TControl& control) { control.Widget()->setFocus(Qt::OtherFocusReason); }

void TForm::Show() { window_->show(); }

void TForm::Close() { window_->close(); }

}  // namespace platform
