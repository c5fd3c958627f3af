/*
 * Turns a window title into compound text, one character at a time, and stores it as WM_NAME on
 * the X window. KeepLegacyWindowNames puts one event filter on the application; at a show or a
 * title change it calls WriteName, which converts with CompoundText and replaces the property. The
 * conversion is all or nothing: one character without a place leaves the property as the toolkit
 * wrote it. Without NUMORIA_HAVE_XCB, WriteName does nothing.
 */
#include "widgets/LegacyWindowName.h"

#include <QApplication>
#include <QEvent>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#ifdef NUMORIA_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace widgets {
namespace {

// Compound text starts with ASCII on the left half and Latin-1's upper
// half on the right; other sets are designated where they are needed.
enum class RightHalf { Latin1, Jisx0208, Jisx0201Katakana };

constexpr char kEsc = '\x1b';

// One character in EUC-JP, when it goes there and back unchanged.
std::optional<QByteArray> EucJp(const QString& character) {
  QStringEncoder encoder("EUC-JP", QStringConverter::Flag::Stateless);
  const QByteArray bytes = encoder.encode(character);
  if (encoder.hasError()) return std::nullopt;
  QStringDecoder decoder("EUC-JP", QStringConverter::Flag::Stateless);
  const QString back = decoder.decode(bytes);
  if (decoder.hasError() || back != character) return std::nullopt;
  return bytes;
}

class CompoundWriter {
 public:
  void Ascii(char c) { out_ += c; }
  // The escape sequence is written when the set changes, so a run of kanji has one in front.
  // right_ must match what a reader of out_ has in force at that point.
  void InRightHalf(RightHalf set, const QByteArray& bytes) {
    if (set != right_) out_ += Designation(set);
    right_ = set;
    out_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  const std::string& Text() const { return out_; }

 private:
  static std::string Designation(RightHalf set) {
    switch (set) {
      case RightHalf::Latin1: return {kEsc, '-', 'A'};
      case RightHalf::Jisx0208: return {kEsc, '$', ')', 'B'};
      case RightHalf::Jisx0201Katakana: return {kEsc, ')', 'I'};
    }
    return {};
  }

  std::string out_;
  RightHalf right_ = RightHalf::Latin1;
};

// False when no set has the character. U+3042 is A4 A2 in EUC-JP and goes out as those bytes in
// JIS X 0208; half-width U+FF71 is 8E B1 and goes out as B1 alone.
bool Add(CompoundWriter& writer, const QString& character) {
  const char32_t code = character.toUcs4().value(0);
  if (code == '\t' || code == '\n' || (code >= 0x20 && code < 0x7F)) {
    writer.Ascii(static_cast<char>(code));
    return true;
  }
  // Tried before EUC-JP, so a character found in both, such as the section sign, goes out as one
  // Latin-1 byte.
  if (code >= 0xA0 && code <= 0xFF) {
    writer.InRightHalf(RightHalf::Latin1, QByteArray(1, static_cast<char>(code)));
    return true;
  }
  const auto euc = EucJp(character);
  if (!euc) return false;
  const auto byte = [&](int i) { return static_cast<unsigned char>(euc->at(i)); };
  if (euc->size() == 2 && byte(0) == 0x8E) {  // half-width katakana
    writer.InRightHalf(RightHalf::Jisx0201Katakana, euc->mid(1));
    return true;
  }
  if (euc->size() == 2 && byte(0) >= 0xA1 && byte(1) >= 0xA1) {
    writer.InRightHalf(RightHalf::Jisx0208, *euc);
    return true;
  }
  // Three-byte EUC-JP characters end here too.
  return false;
}

#ifdef NUMORIA_HAVE_XCB

xcb_atom_t CompoundTextAtom(xcb_connection_t* connection) {
  // Kept after the first success; after a failed reply the next call asks again.
  static xcb_atom_t atom = XCB_ATOM_NONE;
  if (atom != XCB_ATOM_NONE) return atom;
  constexpr char kName[] = "COMPOUND_TEXT";
  const auto cookie = xcb_intern_atom(connection, 0, sizeof kName - 1, kName);
  if (auto* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
    atom = reply->atom;
    free(reply);
  }
  return atom;
}

void WriteName(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  // internalWinId does not create a native window as winId would. A title set before there is one
  // is written at the show event.
  const WId id = window->internalWinId();
  if (!x11 || !id || !window->windowHandle()) return;
  const auto text = CompoundText(window->windowHandle()->title());
  xcb_connection_t* connection = x11->connection();
  const xcb_atom_t type = CompoundTextAtom(connection);
  if (!text || type == XCB_ATOM_NONE) return;  // the toolkit's own stays
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id), XCB_ATOM_WM_NAME, type, 8,
                      static_cast<std::uint32_t>(text->size()), text->data());
  // Without the flush the request could wait in the connection's output buffer.
  xcb_flush(connection);
}

#else

void WriteName(QWidget*) {}

#endif

// The toolkit writes WM_NAME when it makes the native window and when the
// title changes; each time, ours follows.
class NameKeeper : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool due = event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange;
    if (due && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow()) WriteName(widget);
    }
    return false;
  }
};

}  // namespace

std::optional<std::string> CompoundText(const QString& title) {
  CompoundWriter writer;
  for (std::size_t i = 0; i < static_cast<std::size_t>(title.size());) {
    const qsizetype at = static_cast<qsizetype>(i);
    // A surrogate pair is handed on as one character.
    const qsizetype length = title.at(at).isHighSurrogate() && at + 1 < title.size() ? 2 : 1;
    if (!Add(writer, title.mid(at, length))) return std::nullopt;
    i += static_cast<std::size_t>(length);
  }
  return writer.Text();
}

void KeepLegacyWindowNames() {
  static bool kept = false;
  if (kept || !qApp || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  // Set after the checks, so a call made before the application exists does not use up the one
  // installation.
  kept = true;
  qApp->installEventFilter(new NameKeeper(qApp));
}

}  // namespace widgets
