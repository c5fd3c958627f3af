#pragma once
// The form: a main window with a menu bar and a client area whose controls
// are docked (top, bottom, the rest) or placed at fixed positions.
// Closing it asks nothing: it makes the application's quit request and
// leaves the window on screen. The menu bar uses the system menu font, as
// the opened menus do, whatever the window's own font.

#include "widgets/Application.h"
#include "widgets/Controls.h"

#include <memory>
#include <string>

class QMainWindow;
class QMenuBar;
class QRect;
class QWidget;

namespace widgets {

enum class Dock { Top, Bottom, Fill };

// The window's frame where it is to show: where it stands when it fits the
// available area, else moved just far enough to lie on it (to its top left
// corner when it is larger).
QRect PlaceOnScreen(const QRect& frame, const QRect& available);

class TForm : public TObject {
 public:
  TForm();
  ~TForm() override;

  QWidget* Client() const;
  QMenuBar* MenuBar() const;
  QMainWindow* Window() const { return window_.get(); }

  void SetCaption(const std::string& caption);
  std::string Caption() const;
  // Outer position and size on the screen.
  void SetBounds(int left, int top, int width, int height);
  void SetClientSize(int width, int height);
  void SetIcon(const std::string& resourcePath);
  // Docked controls are placed in the order they are docked: top ones from
  // the top down, bottom ones from the bottom up, the fill one in between.
  void DockControl(TControl& control, Dock dock);
  void SetActiveControl(TControl& control);

  // Shows the window, moved onto the screen's available area when its
  // design position would put part of it off screen (a scaled screen).
  void Show();
  void Close();

 private:
  std::unique_ptr<QMainWindow> window_;
};

}  // namespace widgets
