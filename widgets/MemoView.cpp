/*
 * Shows and edits a byte buffer as wrapped text, laying out just the pieces it needs. Positions
 * are byte offsets; a short line is one segment, a longer one is cut at a fixed grid, and Lay
 * decodes a segment and caches its layout. A LineRef names one display row, and scrolling, hit
 * testing and caret moves walk from row to row. Buffer notifications set flags and ask for a
 * repaint; Prepare then settles top_, the caret's visibility and the scroll bar before anything is
 * drawn or measured.
 */
#include "widgets/MemoView.h"

#include "base/Utf8.h"
#include "text/CodePage.h"
#include "widgets/Codec.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QScrollBar>
#include <QTextLine>

#include <algorithm>
#include <climits>
#include <cstring>

using namespace base;
using namespace text;

namespace widgets {

namespace {

constexpr std::size_t npos = TextBuffer::npos;
constexpr int kMargin = 2;
constexpr std::size_t kLayoutCacheLimit = 256;

// First LF in [from, to), across the buffer's two runs.
std::size_t FindLf(const TextBuffer& buffer, std::size_t from, std::size_t to) {
  const std::string_view front = buffer.Front();
  if (from < front.size() && from < to) {
    const std::size_t end = std::min(to, front.size());
    if (const void* hit = std::memchr(front.data() + from, '\n', end - from)) {
      return static_cast<std::size_t>(static_cast<const char*>(hit) - front.data());
    }
    // The front run is done; the search goes on at the first byte of the back run.
    from = end;
  }
  if (from >= to) return npos;
  // With 10 bytes in the front run, offset 12 is byte 2 of the back run; the shifted pointer lets
  // both runs use the same offsets.
  const char* back = buffer.Back().data() - front.size();  // indexed by text offset
  const void* hit = std::memchr(back + from, '\n', to - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - back) : npos;
}

// Last LF in [from, to), across the buffer's two runs.
std::size_t FindLfBackward(const TextBuffer& buffer, std::size_t from, std::size_t to) {
  const std::string_view front = buffer.Front();
  if (to > front.size() && from < to) {
    const std::size_t begin = std::max(from, front.size());
    const char* back = buffer.Back().data() - front.size();
    if (const void* hit = memrchr(back + begin, '\n', to - begin)) {
      return static_cast<std::size_t>(static_cast<const char*>(hit) - back);
    }
    to = begin;
  }
  if (from >= to) return npos;
  const void* hit = memrchr(front.data() + from, '\n', to - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - front.data()) : npos;
}

// pos must be below Size(). Both bytes of a CR LF count as a break, while a CR without an LF is an
// ordinary shown character.
bool IsLineBreakAt(const TextBuffer& buffer, std::size_t pos) {
  const char c = buffer.At(pos);
  return c == '\n' || (c == '\r' && pos + 1 < buffer.Size() && buffer.At(pos + 1) == '\n');
}

// Control characters other than tab are drawn as their visible pictures.
QString ForDisplay(QString text) {
  // One unit replaces one unit, so the indices and byte offsets of the decoded text also fit the
  // drawn one. A lone CR (0x0D) becomes U+240D.
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t') c = QChar(char16_t(0x2400 + u));
    else if (u == 0x7F) c = QChar(char16_t(0x2421));
  }
  return text;
}

// Under UTF-8 each backslash is drawn in a face that has one; under code
// page 932 the Japanese face's yen sign is the convention and stays.
QList<QTextLayout::FormatRange> BackslashFormats(const QString& text, const QFont& base) {
  QList<QTextLayout::FormatRange> formats;
  if (SystemCodePage() == CodePage::Cp932) return formats;
  QTextLayout::FormatRange range;
  range.format.setFont(BackslashFont(base));
  for (qsizetype i = text.indexOf(u'\\'); i >= 0; i = text.indexOf(u'\\', i + 1)) {
    // A run of backslashes is one range.
    if (!formats.empty() && formats.back().start + formats.back().length == i) {
      ++formats.back().length;
      continue;
    }
    range.start = static_cast<int>(i);
    range.length = 1;
    formats.push_back(range);
  }
  return formats;
}

}  // namespace

// A segment's decoded text, each unit's byte offset (relative to the
// segment's start) and its layout.
struct MemoView::LaidSegment {
  Segment segment;
  QString text;
  // One entry per unit of text, in ascending order, as the binary searches below need. The two
  // units of a surrogate pair share one offset.
  std::vector<std::uint32_t> offsets;
  QTextLayout layout;

  // A layout without lines still takes up one display row.
  int LineCount() const { return std::max(1, layout.lineCount()); }
  bool IsLastLine(int line) const { return line + 1 >= LineCount(); }
  QTextLine Line(int line) const { return layout.lineAt(line); }
  int TextSize() const { return static_cast<int>(text.size()); }

  // An index at or behind the end gives segment.end, in front of the line break. With start 100
  // and offsets 0, 1, 3 for text ending at 104, index 2 gives 103 and index 3 gives 104.
  std::size_t ByteOfIndex(int index) const {
    return index < TextSize() ? segment.start + offsets[index] : segment.end;
  }
  // First unit of the character holding pos; TextSize() at or behind the end.
  int IndexOfByte(std::size_t pos) const {
    // Before the segment's start, the subtraction below would wrap around, so pos must not lie
    // there.
    if (pos >= segment.end) return TextSize();
    const auto rel = static_cast<std::uint32_t>(pos - segment.start);
    // The last unit that starts at or before pos. With offsets 0, 1, 3, byte 2 gives index 1, the
    // character it is inside. With a pair at 0, 1, 1, 5, byte 3 first gives index 2, and the loop
    // steps back to 1.
    int i = static_cast<int>(std::upper_bound(offsets.begin(), offsets.end(), rel) - offsets.begin()) - 1;
    while (i > 0 && offsets[i - 1] == offsets[i]) --i;
    return std::max(i, 0);
  }
  // First character that starts at or behind pos.
  int IndexAtOrAfter(std::size_t pos) const {
    if (pos >= segment.end) return TextSize();
    const auto rel = static_cast<std::uint32_t>(pos - segment.start);
    // Unlike IndexOfByte, a position inside a character gives the next one: with offsets 0, 1, 3,
    // byte 2 gives index 2.
    return static_cast<int>(std::lower_bound(offsets.begin(), offsets.end(), rel) - offsets.begin());
  }
  int LineOfByte(std::size_t pos) const {
    if (layout.lineCount() == 0) return 0;
    // A position at a wrap belongs to the row that follows: with units 0 to 9 on the first row,
    // index 10 is on the second.
    const QTextLine line = layout.lineForTextPosition(std::min(IndexOfByte(pos), TextSize()));
    return line.isValid() ? line.lineNumber() : LineCount() - 1;
  }
  // This offset also serves to recognise a row: BringIntoView, CaretRect and VerticalTarget
  // compare rows by it.
  std::size_t LineStart(int line) const {
    return layout.lineCount() == 0 ? segment.start : ByteOfIndex(Line(line).textStart());
  }
};

MemoView::MemoView(std::shared_ptr<TextBuffer> buffer, QWidget* parent)
    : QAbstractScrollArea(parent), bufferOwner_(std::move(buffer)), buffer_(*bufferOwner_) {
  // A bar that is always there keeps the viewport's width, and with it the wrapping, the same
  // however long the text gets.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { OnScrollAction(action); });
  subscription_ = buffer_.Subscribe(*this);
}

MemoView::~MemoView() = default;

// ---------------------------------------------------------------------------
// Model notifications: never work in proportion to the text here; a run may
// change the buffer many thousands of times between two paints.

void MemoView::BufferChanged(BufferChange change) {
  // The cache itself is cleared by the next Lay, so a thousand edits between two paints cost one
  // clearing.
  if (change == BufferChange::Text) layoutsStale_ = true;
  if (change == BufferChange::ScrollToCaret) caretIntoView_ = true;
  ScheduleRepaint();
}

// A run may change the buffer hundreds of thousands of times a second;
// the screen needs the latest state once a frame.
void MemoView::ScheduleRepaint() { repaintThrottle_.Changed(); }

// ---------------------------------------------------------------------------
// Segmentation

MemoView::Segment MemoView::SegmentAt(std::size_t pos) const {
  const std::size_t size = buffer_.Size();
  pos = std::min(pos, size);
  // A position in a line break belongs to the segment that the break ends:
  // look at the last shown byte in front of it instead.
  if (pos < size) {
    // In "ab\r\ncd", offset 3 steps back to the CR and then to the b. An empty line has no shown
    // byte, so its break stays where it is. Without the steps, a break right behind a grid
    // boundary of a long line would give a segment of its own with nothing to show.
    if (pos > 0 && buffer_.At(pos) == '\n' && buffer_.At(pos - 1) == '\r') --pos;
    if (pos > 0 && IsLineBreakAt(buffer_, pos) && buffer_.At(pos - 1) != '\n') --pos;
  }
  return SegmentContaining(pos);
}

// pos is a shown byte, the start of an empty line, or the end of the text.
MemoView::Segment MemoView::SegmentContaining(std::size_t pos) const {
  // Whether a line is short depends on its length alone, so every position in it gets the same
  // kind of segment.
  if (auto whole = ShortLineAt(pos)) return *whole;
  return LongLineSegmentAt(pos);
}

// The line holding pos as one segment, when it holds at most kSegmentBytes.
std::optional<MemoView::Segment> MemoView::ShortLineAt(std::size_t pos) const {
  const std::size_t size = buffer_.Size();
  // In a short line pos is at most kSegmentBytes behind the start, and the LF in front stands one
  // byte before that. Finding none in this range shows the line is too long, without searching
  // further.
  const std::size_t low = pos > kSegmentBytes + 1 ? pos - kSegmentBytes - 1 : 0;
  const std::size_t lfBefore = FindLfBackward(buffer_, low, pos);
  if (lfBefore == npos && low > 0) return std::nullopt;
  const std::size_t start = lfBefore == npos ? 0 : lfBefore + 1;
  const std::size_t limit = std::min(start + kSegmentBytes + 2, size);  // room for CR LF
  const std::size_t lf = FindLf(buffer_, pos, limit);
  if (lf == npos) {
    // Either the search stopped before the end of the text, or the last line, which has no break,
    // is too long.
    if (limit < size || size - start > kSegmentBytes) return std::nullopt;
    return Segment{start, size, size, true};
  }
  // The CR of a CR LF is not shown. The test lf > start keeps an empty line from looking at a byte
  // in front of it.
  const std::size_t end = lf > start && buffer_.At(lf - 1) == '\r' ? lf - 1 : lf;
  if (end - start > kSegmentBytes) return std::nullopt;
  // Shown bytes are [start, end), and next is where the following segment starts, behind the
  // break.
  return Segment{start, end, lf + 1, false};
}

// The segment of a long line that holds pos: cut at the grid of boundaries
// and at the line's own start and end.
MemoView::Segment MemoView::LongLineSegmentAt(std::size_t pos) const {
  const std::size_t size = buffer_.Size();
  const std::size_t index = pos / kSegmentBytes;
  std::size_t from = SegmentBoundary(index);
  std::size_t to = SegmentBoundary(index + 1);
  // The boundary was moved forward past pos, so pos belongs to the piece before. If a boundary at
  // 1000 moves to 1001, byte 1000 is the second byte of a character in the earlier piece. Index 0
  // cannot come here, its boundary being 0.
  if (from > pos) {
    to = from;
    from = SegmentBoundary(index - 1);
  }
  const std::size_t lfBefore = FindLfBackward(buffer_, from, pos);
  const std::size_t start = lfBefore == npos ? from : lfBefore + 1;
  // Two bytes further than the piece, so that a CR LF right behind it is joined to it and does not
  // start an empty piece.
  const std::size_t lf = FindLf(buffer_, pos, std::min(to + 2, size));
  if (lf != npos) {
    const std::size_t end = lf > start && buffer_.At(lf - 1) == '\r' ? lf - 1 : lf;
    // A break found in those two extra bytes may end a line that runs on past the piece: with a
    // shown byte at `to` and the LF behind it, end is to + 1, and the piece stops at `to` instead.
    if (end <= to) return Segment{start, end, lf + 1, false};
  }
  if (to >= size) return Segment{start, size, size, true};
  // next equals end: the cut is no line break, which DrawSegment relies on.
  return Segment{start, to, to, false};
}

// index * kSegmentBytes, moved forward off the inner bytes of a character.
std::size_t MemoView::SegmentBoundary(std::size_t index) const {
  const std::size_t size = buffer_.Size();
  // The result depends on the text and the index, not on the position asked for: the end of one
  // piece and the start of the next must agree.
  std::size_t pos = index * kSegmentBytes;
  if (pos == 0 || pos >= size) return std::min(pos, size);
  const CodePage cp = buffer_.TextCodePage();
  if (cp == CodePage::EucJp) {
    // Every byte of a character beyond ASCII is 0x80 or above: the next
    // byte below 0x80 starts one, within a few bytes in any real text.
    const std::size_t limit = std::min(size, pos + kSegmentBytes);
    while (pos < limit && static_cast<unsigned char>(buffer_.At(pos)) >= 0x80) ++pos;
    return pos;
  }
  if (cp == CodePage::Cp932) {
    // Counted back one segment at most: a paint must not walk a huge run
    // of lead bytes.
    const std::size_t floor = pos > kSegmentBytes ? pos - kSegmentBytes : 0;
    // An odd number of lead bytes in front means pos is a second byte. Of three, the first two
    // make a character and the third pairs with pos, so the boundary moves by 1; with two it
    // stays.
    return pos + buffer_.LeadRunBefore(pos, floor, CodePage::Cp932) % 2;
  }
  // A UTF-8 character has at most three continuation bytes; a longer run is not one character, and
  // the cut may fall in it.
  for (int k = 0; k < 3 && pos < size && IsUtf8Continuation(buffer_.At(pos)); ++k) ++pos;
  return pos;
}

// ---------------------------------------------------------------------------
// Layout and display lines

int MemoView::LineHeight() const { return std::max(1, QFontMetrics(font()).lineSpacing()); }

// Rows that fit whole: 105 pixels at 20 a row give 5. At least one, so that page steps still move
// in a tiny view.
int MemoView::FullRows() const { return std::max(1, viewport()->height() / LineHeight()); }

// The lower limit keeps a usable line width when the viewport is narrower than its margins.
qreal MemoView::WrapWidth() const { return std::max(8, viewport()->width() - 2 * kMargin); }

std::shared_ptr<const MemoView::LaidSegment> MemoView::Lay(const Segment& segment) {
  // A full cache is dropped whole. A LineRef in use shares ownership of its layout, so it stays
  // usable after the clearing.
  if (layoutsStale_ || layouts_.size() >= kLayoutCacheLimit) {
    layouts_.clear();
    layoutsStale_ = false;
  }
  auto& slot = layouts_[segment.start];
  // The key is the start alone, so a cached layout serves just when the segment's other ends agree
  // as well.
  if (slot && slot->segment.end == segment.end && slot->segment.next == segment.next) return slot;
  auto laid = std::make_shared<LaidSegment>();
  laid->segment = segment;
  DecodeWithOffsets(buffer_.Copy(segment.start, segment.end - segment.start), laid->text, laid->offsets,
                    buffer_.TextCodePage());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  laid->layout.setText(ForDisplay(laid->text));
  laid->layout.setFont(font());
  // The ranges are found in the decoded text but apply to the drawn one, which has the same
  // indices.
  laid->layout.setFormats(BackslashFormats(laid->text, font()));
  laid->layout.setTextOption(option);
  laid->layout.setCacheEnabled(true);
  const int height = LineHeight();
  laid->layout.beginLayout();
  for (int row = 0;; ++row) {
    QTextLine line = laid->layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(WrapWidth());
    // Rows stand at multiples of LineHeight, not at the layout's own line heights. DrawSegment and
    // ByteOffsetAt count in the same unit, so a taller substitute font cannot shift rows against
    // clicks.
    line.setPosition(QPointF(0, row * height));
  }
  laid->layout.endLayout();
  slot = laid;
  return laid;
}

MemoView::LineRef MemoView::LineAt(std::size_t pos) {
  auto laid = Lay(SegmentAt(pos));
  // A position in a line break counts as the end of the text in front, so it gives that line's
  // last row. This must be computed before laid is moved away.
  const int line = laid->LineOfByte(pos);
  return {std::move(laid), line};
}

std::optional<MemoView::LineRef> MemoView::NextLine(const LineRef& ref) {
  if (!ref.laid->IsLastLine(ref.line)) return LineRef{ref.laid, ref.line + 1};
  if (ref.laid->segment.last) return std::nullopt;
  return LineRef{Lay(SegmentAt(ref.laid->segment.next)), 0};
}

std::optional<MemoView::LineRef> MemoView::PreviousLine(const LineRef& ref) {
  if (ref.line > 0) return LineRef{ref.laid, ref.line - 1};
  if (ref.laid->segment.start == 0) return std::nullopt;
  // The byte in front is either the break of the line above or the last byte of the previous
  // piece; SegmentAt leads from both to the segment in front.
  auto laid = Lay(SegmentAt(ref.laid->segment.start - 1));
  const int line = laid->LineCount() - 1;
  return LineRef{std::move(laid), line};
}

// Up to |lines| display lines down (positive) or up (negative).
MemoView::LineRef MemoView::Walk(LineRef ref, int lines) {
  // Stops at the text's end without a sign of it, as the loop below does at the start; a caller
  // that needs to know compares the rows.
  for (; lines > 0; --lines) {
    auto next = NextLine(ref);
    if (!next) break;
    ref = std::move(*next);
  }
  for (; lines < 0; ++lines) {
    auto previous = PreviousLine(ref);
    if (!previous) break;
    ref = std::move(*previous);
  }
  return ref;
}

// The display lines from the top, down to one that may be cut at the bottom.
std::vector<MemoView::LineRef> MemoView::VisibleLines() {
  // Rounded up: 105 pixels at 20 a row give 6 rows, the last one cut, where FullRows gives 5.
  const int rows = (viewport()->height() + LineHeight() - 1) / LineHeight();
  std::vector<LineRef> lines{LineAt(top_)};
  while (static_cast<int>(lines.size()) < std::max(1, rows)) {
    auto next = NextLine(lines.back());
    if (!next) break;
    lines.push_back(std::move(*next));
  }
  return lines;
}

std::size_t MemoView::ByteAtX(const LineRef& ref, qreal x) {
  const LaidSegment& laid = *ref.laid;
  if (laid.layout.lineCount() == 0) return laid.segment.start;
  const QTextLine line = laid.Line(ref.line);
  // The layout is drawn kMargin to the right, so the margin comes off before the layout is asked.
  int index = line.xToCursor(x - kMargin);
  // Behind a wrapped line's end would be the next line's start.
  const int lineEnd = line.textStart() + line.textLength();
  if (!laid.IsLastLine(ref.line) && index >= lineEnd) index = std::max(line.textStart(), lineEnd - 1);
  return laid.ByteOfIndex(index);
}

// ---------------------------------------------------------------------------
// Scrolling

void MemoView::Prepare() {
  // The text may have shrunk or been wrapped anew since top_ was set, so top_ is first brought
  // back to the start of a row. The caret comes next, then the limit at the text's end, and the
  // bar last, as it shows the result.
  const LineRef top = LineAt(std::min(top_, buffer_.Size()));
  top_ = top.laid->LineStart(top.line);
  if (caretIntoView_) {
    caretIntoView_ = false;
    BringIntoView(buffer_.Caret());
  }
  ClampTop();
  SyncScrollBar();
}

void MemoView::BringIntoView(std::size_t pos) {
  const LineRef target = LineAt(pos);
  const std::size_t targetStart = target.laid->LineStart(target.line);
  // At or above the top row: the caret's row becomes the top one.
  if (targetStart <= top_) {
    top_ = targetStart;
    return;
  }
  LineRef ref = LineAt(top_);
  // Row 0 is top_, dealt with above. The search stops after the full rows, so a jump far down does
  // not walk through the text between.
  for (int row = 1; row < FullRows(); ++row) {
    auto next = NextLine(ref);
    if (!next) return;
    ref = std::move(*next);
    if (ref.laid->LineStart(ref.line) == targetStart) return;  // already in sight
  }
  // The caret's row becomes the last full row, or stands higher when RowsAboveInPiece stops at a
  // join.
  const LineRef top = RowsAboveInPiece(target, FullRows() - 1);
  top_ = top.laid->LineStart(top.line);
}

// Up to `lines` display lines up, but not across the join of two pieces of
// a long line: each piece wraps on its own, so the row in front of a join
// is a short one that would stand right above the caret.
MemoView::LineRef MemoView::RowsAboveInPiece(LineRef ref, int lines) {
  for (; lines > 0; --lines) {
    if (ref.line == 0 && ContinuesLongLine(ref.laid->segment)) break;
    auto previous = PreviousLine(ref);
    if (!previous) break;
    ref = std::move(*previous);
  }
  return ref;
}

bool MemoView::ContinuesLongLine(const Segment& segment) const {
  // A segment that does not follow an LF was cut off by the grid.
  return segment.start > 0 && buffer_.At(segment.start - 1) != '\n';
}

// No empty room below the text's last line while the text fills the view.
void MemoView::ClampTop() {
  const LineRef top = LineAt(top_);
  const LineRef bottom = Walk(top, FullRows() - 1);
  // A row below the last full one means there is no empty room.
  if (NextLine(bottom)) return;
  const LineRef fitted = Walk(bottom, -(FullRows() - 1));
  // The top moves up or stays, never down. With 5 full rows and rows 0 to 9 in the text, a top at
  // row 8 goes back to row 5; a text shorter than the view ends up at row 0.
  top_ = std::min(top_, fitted.laid->LineStart(fitted.line));
}

void MemoView::ScrollLines(int lines) {
  const LineRef top = Walk(LineAt(top_), lines);
  top_ = top.laid->LineStart(top.line);
  ClampTop();
  SyncScrollBar();
  viewport()->update();
}

void MemoView::SyncScrollBar() {
  const std::size_t size = buffer_.Size();
  // The bar's values are int, so larger sizes are halved until they fit: 3221225472 bytes need a
  // shift of 1, and each step of the bar then stands for 2 bytes.
  scrollShift_ = 0;
  while ((size >> scrollShift_) > static_cast<std::size_t>(INT_MAX)) ++scrollShift_;
  const LineRef bottom = Walk(LineAt(top_), FullRows());
  const std::size_t shown = bottom.laid->LineStart(bottom.line) - top_;
  QScrollBar* bar = verticalScrollBar();
  // setRange and setValue can call scrollContentsBy at once, which would set top_ again from the
  // bar's rounded value; the flag stops that.
  syncingScrollBar_ = true;
  bar->setRange(0, static_cast<int>(size >> scrollShift_));
  bar->setPageStep(std::max(1, static_cast<int>(shown >> scrollShift_)));
  // While the user drags the slider it stays under the pointer.
  if (!bar->isSliderDown()) bar->setValue(static_cast<int>(top_ >> scrollShift_));
  syncingScrollBar_ = false;
}

// Arrow and page steps of the bar go by display lines, not bytes.
void MemoView::OnScrollAction(int action) {
  int lines = 0;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: lines = 1; break;
    case QAbstractSlider::SliderSingleStepSub: lines = -1; break;
    case QAbstractSlider::SliderPageStepAdd: lines = FullRows(); break;
    case QAbstractSlider::SliderPageStepSub: lines = -FullRows(); break;
    // Dragging and jumps to the ends change the bar's value and arrive through scrollContentsBy.
    default: return;
  }
  // The toolkit announces the action before it adopts its own byte step as the value, so the value
  // that ScrollLines sets takes its place.
  ScrollLines(lines);
}

void MemoView::scrollContentsBy(int, int) {
  if (syncingScrollBar_) return;
  // The shifted value may point into a row or a character; LineAt brings it to the start of that
  // row.
  top_ = static_cast<std::size_t>(verticalScrollBar()->value()) << scrollShift_;
  const LineRef top = LineAt(std::min(top_, buffer_.Size()));
  top_ = top.laid->LineStart(top.line);
  ClampTop();
  viewport()->update();
}

void MemoView::wheelEvent(QWheelEvent* event) {
  // Fine wheels and touchpads send parts of the 120 that make one notch; the rest is carried over.
  // Two turns of 50 do nothing, and a third makes 150: one notch up, with 30 kept.
  wheelRemainder_ += event->angleDelta().y();
  const int lines = -(wheelRemainder_ / 120) * QApplication::wheelScrollLines();
  wheelRemainder_ %= 120;
  if (lines != 0) ScrollLines(lines);
  event->accept();
}

std::size_t MemoView::TopOffset() {
  Prepare();
  return top_;
}

// ---------------------------------------------------------------------------
// Drawing

void MemoView::paintEvent(QPaintEvent*) {
  Prepare();
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  const std::vector<LineRef> lines = VisibleLines();
  for (std::size_t row = 0; row < lines.size(); ++row) {
    // A segment is drawn whole, once, at its first row in view; the rows after it share the same
    // layout object.
    if (row == 0 || lines[row].laid != lines[row - 1].laid) DrawSegment(painter, lines[row], static_cast<int>(row));
  }
  // Caret and composed text come last so that they lie over the text.
  if (hasFocus()) DrawCaret(painter);
  DrawPreedit(painter);
}

// Draws the segment whose line `first` stands on display row `row`.
void MemoView::DrawSegment(QPainter& painter, const LineRef& first, int row) {
  const LaidSegment& laid = *first.laid;
  // Negative when the segment starts above the view: with its row 3 at the top, it is drawn three
  // rows higher up.
  const qreal y = (row - first.line) * LineHeight();
  laid.layout.draw(&painter, QPointF(kMargin, y), SelectionFormats(laid), viewport()->rect());
  // A selected line break shows as a highlighted space behind the line.
  const std::size_t selStart = buffer_.SelStart(), selEnd = selStart + buffer_.SelLength();
  // next is greater than end when a line break follows; at a cut in a long line they are equal and
  // there is nothing to highlight.
  if (laid.segment.next > laid.segment.end && selStart <= laid.segment.end && selEnd > laid.segment.end) {
    const QTextLine last = laid.Line(laid.LineCount() - 1);
    const qreal x = kMargin + (last.isValid() ? last.naturalTextWidth() : 0);
    const qreal lineY = y + (laid.LineCount() - 1) * LineHeight();
    painter.fillRect(QRectF(x, lineY, QFontMetricsF(font()).horizontalAdvance(' '), LineHeight()),
                     palette().color(QPalette::Active, QPalette::Highlight));
  }
}

// Every character that the selection touches, also when the view has no
// focus: the occurrence a run selected must stay visible.
QList<QTextLayout::FormatRange> MemoView::SelectionFormats(const LaidSegment& laid) const {
  const std::size_t selStart = buffer_.SelStart(), selEnd = selStart + buffer_.SelLength();
  if (selStart == selEnd || selEnd <= laid.segment.start || selStart >= laid.segment.end) return {};
  // The start is rounded down to a character and the end up. With two-byte characters at 0, 2, 4
  // and 6, a selection from 3 to 5 covers units 1 and 2.
  const int from = laid.IndexOfByte(std::max(selStart, laid.segment.start));
  const int to = laid.IndexAtOrAfter(selEnd);
  if (to <= from) return {};
  QTextLayout::FormatRange range;
  range.start = from;
  range.length = to - from;
  range.format.setBackground(palette().color(QPalette::Active, QPalette::Highlight));
  range.format.setForeground(palette().color(QPalette::Active, QPalette::HighlightedText));
  return {range};
}

void MemoView::DrawCaret(QPainter& painter) {
  const QRect caret = CaretRect();
  if (!caret.isEmpty()) painter.fillRect(caret, palette().color(QPalette::Text));
}

QRect MemoView::CaretRect() {
  // The input method may ask for the rectangle between paints, while changes are still pending.
  Prepare();
  const std::size_t caret = buffer_.Caret();
  const LineRef target = LineAt(caret);
  const std::size_t targetStart = target.laid->LineStart(target.line);
  const std::vector<LineRef> lines = VisibleLines();
  for (std::size_t row = 0; row < lines.size(); ++row) {
    if (lines[row].laid->LineStart(lines[row].line) != targetStart) continue;
    const LaidSegment& laid = *target.laid;
    const qreal x = laid.layout.lineCount() == 0 ? 0 : laid.Line(target.line).cursorToX(laid.IndexOfByte(caret));
    return QRect(kMargin + static_cast<int>(x), static_cast<int>(row) * LineHeight(), 1, LineHeight());
  }
  // The caret's row is out of view; DrawCaret and DrawPreedit then draw nothing.
  return {};
}

QString MemoView::VisibleText() {
  Prepare();
  QStringList shown;
  for (const LineRef& ref : VisibleLines()) {
    const LaidSegment& laid = *ref.laid;
    if (laid.layout.lineCount() == 0) {
      shown << QString();
      continue;
    }
    const QTextLine line = laid.Line(ref.line);
    // Taken from the decoded text, not the drawn one, so control characters come out as themselves
    // and not as pictures.
    shown << laid.text.mid(line.textStart(), line.textLength());
  }
  return shown.join('\n');
}

std::size_t MemoView::ByteOffsetAt(QPoint viewportPoint) {
  Prepare();
  const std::vector<LineRef> lines = VisibleLines();
  // Points above or below the rows count as the first or last one, which a drag out of the view
  // relies on.
  const int row = std::clamp(viewportPoint.y() < 0 ? 0 : viewportPoint.y() / LineHeight(), 0,
                             static_cast<int>(lines.size()) - 1);
  return ByteAtX(lines[row], viewportPoint.x());
}

// ---------------------------------------------------------------------------
// Widget events

void MemoView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Another width wraps the lines differently, so no cached layout can be kept.
  layoutsStale_ = true;
  viewport()->update();
}

void MemoView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    layoutsStale_ = true;
    viewport()->update();
  }
}

void MemoView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The caret is drawn only with the focus, so gaining or losing it needs a repaint.
  viewport()->update();
}

void MemoView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

QVariant MemoView::inputMethodQuery(Qt::InputMethodQuery query) const {
  auto* self = const_cast<MemoView*>(this);  // the query only brings the layout up to date
  switch (query) {
    case Qt::ImEnabled: return true;
    // CaretRect counts from the viewport's corner, the query from the widget's.
    case Qt::ImCursorRectangle: return self->CaretRect().translated(viewport()->pos());
    case Qt::ImFont: return font();
    case Qt::ImHints: return static_cast<int>(Qt::ImhNone);
    case Qt::ImCursorPosition:
    // The surrounding text is reported as empty, so 0 is the one position that fits it.
    case Qt::ImAnchorPosition: return 0;
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection: return QString();
    default: return QAbstractScrollArea::inputMethodQuery(query);
  }
}

void MemoView::inputMethodEvent(QInputMethodEvent* event) {
  // One event can bring finished text together with the next composition. The finished part goes
  // in first, so that the new one is drawn at the moved caret.
  if (!event->commitString().isEmpty()) InsertText(event->commitString());
  // Text still being composed belongs to the input method, not to the
  // buffer: it is only drawn over the caret.
  preedit_ = event->preeditString();
  viewport()->update();
  event->accept();
}

void MemoView::DrawPreedit(QPainter& painter) {
  if (preedit_.isEmpty()) return;
  const QRect caret = CaretRect();
  if (caret.isEmpty()) return;
  const QFontMetrics metrics(font());
  const QRect box(caret.left(), caret.top(), metrics.horizontalAdvance(preedit_) + 2, caret.height());
  // The composed text takes no room in the layout, so the text under it is painted over first.
  painter.fillRect(box, palette().color(QPalette::Base));
  QFont underlined = font();
  underlined.setUnderline(true);
  painter.save();
  painter.setFont(underlined);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, preedit_);
  painter.restore();
}

void MemoView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const std::size_t pos = ByteOffsetAt(event->position().toPoint());
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  // The anchor comes first and the caret second; with Shift the anchor stays and the caret moves
  // to the click. The place clicked is in view already, so there is no request to scroll.
  buffer_.Select(extend ? buffer_.Anchor() : pos, pos);
  goalX_.reset();
  viewport()->update();
}

void MemoView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// Selects the word under the pointer, as the toolkit's word boundaries
// find it in the decoded line.
void MemoView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const std::size_t pos = ByteOffsetAt(event->position().toPoint());
  const LineRef ref = LineAt(pos);
  const LaidSegment& laid = *ref.laid;
  const int index = laid.IndexOfByte(pos);
  // Behind the line's last character there is no word to select.
  if (index >= laid.TextSize()) return;
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, laid.text);
  words.setPosition(index);
  // On a word's first character the previous boundary would be that of the word before. In "foo
  // bar", index 5 gives 4 and index 4 stays 4; the next boundary is 7 for both, so "bar" is
  // selected.
  const int start = words.isAtBoundary() ? index : std::max(0, static_cast<int>(words.toPreviousBoundary()));
  // The step back has moved the finder; the search forward must start from the pointer again.
  words.setPosition(index);
  const qsizetype next = words.toNextBoundary();
  const int end = next < 0 ? laid.TextSize() : static_cast<int>(next);
  buffer_.Select(laid.ByteOfIndex(start), laid.ByteOfIndex(end));
  goalX_.reset();
  viewport()->update();
}

void MemoView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  // Outside the view, a move scrolls by one row first, so that the selection below reaches the row
  // just brought into sight.
  if (point.y() < 0) ScrollLines(-1);
  if (point.y() >= viewport()->height()) ScrollLines(1);
  buffer_.Select(buffer_.Anchor(), ByteOffsetAt(point));
}

// ---------------------------------------------------------------------------
// Keyboard: each edit is one Replace of the model followed by one Select.

void MemoView::keyPressEvent(QKeyEvent* event) {
  if (HandleCommand(event) || HandleMovement(event)) return;
  const QString text = event->text();
  // Control characters are not typed text; a tab (0x09) is among them and is not inserted.
  const bool typed = !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                     std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F; });
  // An ignored key goes on to the parent widget.
  if (!typed) return event->ignore();
  InsertText(text);
}

bool MemoView::HandleCommand(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll)) {
    buffer_.Select(0, buffer_.Size());
  } else if (event->matches(QKeySequence::Copy)) {
    CopySelection();
  } else if (event->matches(QKeySequence::Cut)) {
    Cut();
  } else if (event->matches(QKeySequence::Undo) ||
             (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::AltModifier)) {
    // This branch must stay in front of plain Backspace, which would take Alt+Backspace as a
    // deletion.
    Undo();
  } else if (event->matches(QKeySequence::Paste)) {
    Paste();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    ReplaceSelectionBy("\r\n");
  } else if (event->key() == Qt::Key_Backspace) {
    DeleteBackward();
  } else if (event->key() == Qt::Key_Delete && !(event->modifiers() & Qt::ShiftModifier)) {
    // Shift+Delete is not a plain deletion; where the platform uses it for cutting, the Cut branch
    // has already taken it.
    DeleteForward();
  } else {
    return false;
  }
  return true;
}

bool MemoView::HandleMovement(QKeyEvent* event) {
  // Control makes a difference here for Home and End alone.
  const bool control = event->modifiers() & Qt::ControlModifier;
  std::optional<Move> move;
  switch (event->key()) {
    case Qt::Key_Left: move = Move::CharBack; break;
    case Qt::Key_Right: move = Move::CharForward; break;
    case Qt::Key_Up: move = Move::LineUp; break;
    case Qt::Key_Down: move = Move::LineDown; break;
    case Qt::Key_Home: move = control ? Move::TextStart : Move::LineStart; break;
    case Qt::Key_End: move = control ? Move::TextEnd : Move::LineEnd; break;
    case Qt::Key_PageUp: move = Move::PageUp; break;
    case Qt::Key_PageDown: move = Move::PageDown; break;
    default: return false;
  }
  MoveCaret(*move, event->modifiers() & Qt::ShiftModifier ? Extend::Yes : Extend::No);
  return true;
}

void MemoView::MoveCaret(Move move, Extend extend) {
  const bool vertical = move == Move::LineUp || move == Move::LineDown || move == Move::PageUp || move == Move::PageDown;
  if (!vertical) goalX_.reset();
  std::size_t target;
  // A plain left or right step gives up the selection and goes to its edge: with bytes 4 to 9
  // selected, left leads to 4 and right to 9, wherever the caret was.
  if (extend == Extend::No && buffer_.SelLength() > 0 && (move == Move::CharBack || move == Move::CharForward)) {
    target = move == Move::CharBack ? buffer_.SelStart() : buffer_.SelStart() + buffer_.SelLength();
  } else {
    target = MoveTarget(move, buffer_.Caret());
  }
  buffer_.Select(extend == Extend::Yes ? buffer_.Anchor() : target, target);
  AfterUserAction();
}

std::size_t MemoView::MoveTarget(Move move, std::size_t caret) {
  switch (move) {
    case Move::CharBack: return CharStartBefore(caret);
    case Move::CharForward: return CharEndAfter(caret);
    case Move::LineUp: return VerticalTarget(-1);
    case Move::LineDown: return VerticalTarget(1);
    case Move::TextStart: return 0;
    case Move::TextEnd: return buffer_.Size();
    case Move::PageUp:
      // View and caret move by the same number of rows, so the caret keeps its height in the view.
      // Near the text's ends the view may stop earlier while the caret still moves.
      ScrollLines(-FullRows());
      return VerticalTarget(-FullRows());
    case Move::PageDown:
      ScrollLines(FullRows());
      return VerticalTarget(FullRows());
    case Move::LineStart:
    case Move::LineEnd: break;
  }
  const LineRef ref = LineAt(caret);
  const LaidSegment& laid = *ref.laid;
  if (laid.layout.lineCount() == 0) return laid.segment.start;
  const QTextLine line = laid.Line(ref.line);
  if (move == Move::LineStart) return laid.ByteOfIndex(line.textStart());
  if (laid.IsLastLine(ref.line)) return laid.segment.end;
  // The offset behind a wrapped row's last character is the start of the next row, where the caret
  // would be drawn. So End stops in front of that character: at index 9 for units 0 to 9.
  return laid.ByteOfIndex(std::max(line.textStart(), line.textStart() + line.textLength() - 1));
}

// The caret `lines` display lines away, at the remembered x position.
std::size_t MemoView::VerticalTarget(int lines) {
  Prepare();
  const std::size_t caret = buffer_.Caret();
  const LineRef from = LineAt(caret);
  // Measured at the first vertical move and kept for those that follow, so a caret that passes a
  // short line returns to its old column. Other moves and edits reset it.
  if (!goalX_) {
    const LaidSegment& laid = *from.laid;
    goalX_ = kMargin + (laid.layout.lineCount() == 0 ? 0 : laid.Line(from.line).cursorToX(laid.IndexOfByte(caret)));
  }
  // Walk may stop early. The caret then lands on the first or last row at goalX_; the jump to the
  // text's very start or end comes when it was on that row already.
  const LineRef to = Walk(from, lines);
  // No line further that way: to the text's start or end.
  if (to.laid->LineStart(to.line) == from.laid->LineStart(from.line)) return lines < 0 ? 0 : buffer_.Size();
  return ByteAtX(to, *goalX_);
}

void MemoView::InsertText(const QString& text) {
  const auto bytes = EncodeText(text, buffer_.TextCodePage());
  // One character that cannot be encoded refuses the whole text; nothing is inserted in part.
  if (!bytes) return QApplication::beep();
  ReplaceSelectionBy(*bytes);
}

void MemoView::ReplaceSelectionBy(std::string_view bytes) {
  ReplaceRange(buffer_.SelStart(), buffer_.SelLength(), bytes);
}

void MemoView::ReplaceRange(std::size_t from, std::size_t length, std::string_view bytes) {
  // Typing, pasting, cutting and deleting all pass through here. A refused edit beeps and leaves
  // the view and the remembered column as they are.
  if (buffer_.ReplaceByUser(from, length, bytes) == EditResult::Refused) return QApplication::beep();
  goalX_.reset();
  AfterUserAction();
}

void MemoView::Undo() {
  if (buffer_.Undo() == EditResult::Refused) return;
  goalX_.reset();
  AfterUserAction();
}

void MemoView::DeleteBackward() {
  const std::size_t caret = buffer_.Caret();
  if (buffer_.SelLength() > 0) return ReplaceSelectionBy({});
  if (caret == 0) return;
  // A CR LF goes as one character: behind "ab\r\n" the caret is at 4, from is 2, and both bytes
  // are removed.
  const std::size_t from = CharStartBefore(caret);
  ReplaceRange(from, caret - from, {});
}

void MemoView::DeleteForward() {
  const std::size_t caret = buffer_.Caret();
  if (buffer_.SelLength() > 0) return ReplaceSelectionBy({});
  // Tested after the selection, since a selection that reaches the end of the text can have its
  // caret there and must still be deleted.
  if (caret >= buffer_.Size()) return;
  ReplaceRange(caret, CharEndAfter(caret) - caret, {});
}

// The start of the character in front of pos: a CR LF pair, a double-byte
// character or one undecodable byte.
std::size_t MemoView::CharStartBefore(std::size_t pos) {
  if (pos == 0) return 0;
  if (buffer_.At(pos - 1) == '\n') return pos >= 2 && buffer_.At(pos - 2) == '\r' ? pos - 2 : pos - 1;
  // Looked up by the byte in front, as pos itself may be the start of the next piece of a long
  // line.
  const auto laid = Lay(SegmentAt(pos - 1));
  // The byte in front is no shown byte when pos stands between a CR and its LF; the step is then
  // that one byte.
  if (pos - 1 >= laid->segment.end) return pos - 1;
  return laid->ByteOfIndex(laid->IndexOfByte(pos - 1));
}

std::size_t MemoView::CharEndAfter(std::size_t pos) {
  const std::size_t size = buffer_.Size();
  if (pos >= size) return size;
  if (IsLineBreakAt(buffer_, pos)) return buffer_.At(pos) == '\r' ? pos + 2 : pos + 1;
  const auto laid = Lay(SegmentAt(pos));
  if (pos >= laid->segment.end) return pos + 1;
  const std::uint32_t start = laid->offsets[laid->IndexOfByte(pos)];
  // The next greater offset skips the second unit of a surrogate pair: with 0, 1, 1, 5, the
  // character at 1 ends at 5. The last character ends where the segment does.
  const auto after = std::upper_bound(laid->offsets.begin(), laid->offsets.end(), start);
  return after == laid->offsets.end() ? laid->segment.end : laid->segment.start + *after;
}

void MemoView::CopySelection() {
  // With nothing selected the clipboard keeps what it has.
  if (buffer_.SelLength() == 0) return;
  QApplication::clipboard()->setText(
      DecodeText(buffer_.Copy(buffer_.SelStart(), buffer_.SelLength()), buffer_.TextCodePage()));
}

void MemoView::Cut() {
  // The copy must come first, as the deletion takes the selected bytes away.
  CopySelection();
  if (buffer_.SelLength() > 0) ReplaceSelectionBy({});
}

// Line breaks arrive as LF from other programs; the text holds CR LF.
void MemoView::Paste() {
  QString text = QApplication::clipboard()->text();
  if (text.isEmpty()) return;
  // First everything becomes LF, then CR LF; replacing LF straight away would turn a CR LF into CR
  // CR LF.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\n', QStringLiteral("\r\n"));
  InsertText(text);
}

void MemoView::AfterUserAction() {
  // A request that Prepare carries out at the next paint or query, so several actions in between
  // scroll once, to where the caret ended up.
  caretIntoView_ = true;
  viewport()->update();
}

}  // namespace widgets
