#pragma once
// The working buffer on screen: draws the visible part straight from the
// byte model and turns the user's typing, deleting, pasting and selecting
// into byte edits of it. The view keeps no decoded copy of the text; what
// it lays out is bounded by what fits in the viewport.
//
// Lines end at LF (a CR in front of it belongs to the break). A line is
// laid out, word-wrapped, as one segment when it holds at most
// kSegmentBytes bytes; a longer line is cut into segments at the
// multiples of kSegmentBytes in the text (moved forward off a character's
// inner byte), each starting a display line, so no paint ever lays out more
// than a few KiB per line however long the line is.
//
// Scrolling: the top of the view is a byte offset at a display line's
// start; the vertical scroll bar counts bytes. Bringing the caret into
// sight never shows the join of two segments above it: the row in front
// of a join is short, as each segment wraps on its own.

#include "text/TextBuffer.h"
#include "widgets/FrameThrottle.h"

#include <QAbstractScrollArea>
#include <QTextLayout>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace widgets {

class MemoView : public QAbstractScrollArea, public text::TextBufferObserver {
  Q_OBJECT

 public:
  static constexpr std::size_t kSegmentBytes = 4096;

  // The view shares the buffer, so the buffer lives as long as the view.
  explicit MemoView(std::shared_ptr<text::TextBuffer> buffer, QWidget* parent = nullptr);
  ~MemoView() override;

  // The byte offset that a click at this viewport point would put the caret at.
  std::size_t ByteOffsetAt(QPoint viewportPoint);
  // The caret in viewport coordinates; empty when it is out of sight.
  QRect CaretRect();
  // The decoded text of the display lines in sight, one '\n' between lines.
  QString VisibleText();
  // The byte offset of the top display line's start.
  std::size_t TopOffset();

  void BufferChanged(text::BufferChange change) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // A run of bytes laid out together: [start, end) is shown, [end, next)
  // is the line break (empty inside a long line).
  struct Segment {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t next = 0;
    bool last = false;  // nothing follows
  };
  struct LaidSegment;
  // One display line: a line of a laid-out segment.
  struct LineRef {
    std::shared_ptr<const LaidSegment> laid;
    int line = 0;
  };
  enum class Move { CharBack, CharForward, LineUp, LineDown, LineStart, LineEnd, TextStart, TextEnd, PageUp, PageDown };
  enum class Extend { No, Yes };

  // Segmentation of the byte model.
  Segment SegmentAt(std::size_t pos) const;
  Segment SegmentContaining(std::size_t pos) const;
  std::optional<Segment> ShortLineAt(std::size_t pos) const;
  Segment LongLineSegmentAt(std::size_t pos) const;
  std::size_t SegmentBoundary(std::size_t index) const;

  // Layout and display lines.
  std::shared_ptr<const LaidSegment> Lay(const Segment& segment);
  LineRef LineAt(std::size_t pos);
  std::optional<LineRef> NextLine(const LineRef& ref);
  std::optional<LineRef> PreviousLine(const LineRef& ref);
  LineRef Walk(LineRef ref, int lines);
  LineRef RowsAboveInPiece(LineRef ref, int lines);
  bool ContinuesLongLine(const Segment& segment) const;
  std::vector<LineRef> VisibleLines();
  int LineHeight() const;
  int FullRows() const;
  qreal WrapWidth() const;
  std::size_t ByteAtX(const LineRef& ref, qreal x);

  // Pending state, applied before anything looks at the screen.
  void Prepare();
  void ScheduleRepaint();
  void BringIntoView(std::size_t pos);
  void ClampTop();
  void ScrollLines(int lines);
  void SyncScrollBar();
  void OnScrollAction(int action);

  // Drawing.
  void DrawSegment(QPainter& painter, const LineRef& first, int row);
  void DrawCaret(QPainter& painter);
  void DrawPreedit(QPainter& painter);
  QList<QTextLayout::FormatRange> SelectionFormats(const LaidSegment& laid) const;

  // The user's actions.
  bool HandleCommand(QKeyEvent* event);
  bool HandleMovement(QKeyEvent* event);
  void MoveCaret(Move move, Extend extend);
  std::size_t MoveTarget(Move move, std::size_t caret);
  std::size_t VerticalTarget(int lines);
  void InsertText(const QString& text);
  void ReplaceSelectionBy(std::string_view bytes);
  void ReplaceRange(std::size_t from, std::size_t length, std::string_view bytes);
  void DeleteBackward();
  void DeleteForward();
  void CopySelection();
  void Cut();
  void Paste();
  void Undo();
  std::size_t CharStartBefore(std::size_t pos);
  std::size_t CharEndAfter(std::size_t pos);
  void AfterUserAction();

  std::shared_ptr<text::TextBuffer> bufferOwner_;
  text::TextBuffer& buffer_;
  std::size_t top_ = 0;
  std::optional<qreal> goalX_;  // kept across Up/Down moves
  std::map<std::size_t, std::shared_ptr<LaidSegment>> layouts_;
  bool layoutsStale_ = true;
  FrameThrottle repaintThrottle_{[this] { viewport()->update(); }};
  bool caretIntoView_ = false;
  bool syncingScrollBar_ = false;
  int scrollShift_ = 0;  // scroll bar value = byte offset >> scrollShift_
  int wheelRemainder_ = 0;
  QString preedit_;  // what the input method is composing, drawn at the caret
  text::TextBuffer::Subscription subscription_;  // last: it goes first
};

}  // namespace widgets
