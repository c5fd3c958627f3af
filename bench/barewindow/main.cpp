// The start-up yardstick: the least a Qt 6 program of the same kind does
// before its window is shown, i.e. a main window of the same size with a
// menu bar and nothing else.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("bare");
  QMenu* file = window.menuBar()->addMenu("&File");
  file->addAction("E&xit", &window, &QWidget::close);
  window.resize(600, 406);
  window.show();
  return QApplication::exec();
}
