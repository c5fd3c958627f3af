/*
 * Builds the main window from the layout table and turns its commands into calls on the
 * replacement run. The constructor makes menus and controls, then wires handlers and tab order,
 * both of which need the finished objects. Builder records each control in layoutControls_, first
 * to find the parents of later controls and afterwards to set the focus rules. Once commands
 * arrive, the handlers start run_, which reads the edits and options back through the RunHost
 * overrides. FormCreate is a separate step that connects hints to the status bar and loads the
 * usage text into the memo.
 */
#include "ui/SDIMain.h"

#include "base/Texts.h"
#include "run/LastRun.h"
#include "text/CodePage.h"
#include "ui/Layout.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

#include <cstdio>
#include <map>
#include <stdexcept>

using namespace text;
using namespace widgets;

namespace {

using Controls = std::map<std::string, TControl*, std::less<>>;

// A text of the layout in the language of the moment.
std::string Shown(const char* text) { return base::Text("Window", text); }

// An empty hint in the table skips SetHint altogether, so such a control keeps whatever hint state
// it was constructed with.
void Place(TControl& control, const layout::ControlDef& def) {
  control.SetBounds(def.left, def.top, def.width, def.height);
  const auto& font = layout::Font(def.font);
  control.SetFont({font.face, font.heightPx});
  if (*def.hint) control.SetHint(Shown(def.hint));
}

std::string DesignText(std::string_view name) { return Shown(layout::Control(name).caption); }

// Builds each control under the parent that the layout gives it, placed,
// with its font and hint, and remembers it by name.
class Builder {
 public:
  // Both arguments are borrowed: the map is the form's layoutControls_, which stays in use after
  // the Builder is gone.
  Builder(QWidget* client, Controls& built) : client_(client), built_(built) {}

  // The caller owns the control; the map keeps only a raw pointer, valid as long as that owner
  // keeps the object. Extra arguments follow the parent in the control's constructor, as TextKind
  // does for the edits. A missing parent throws before anything is created.
  template <typename Control, typename... Args>
  std::unique_ptr<Control> Make(std::string_view name, Args&&... args) {
    const auto& def = layout::Control(name);
    auto control = std::make_unique<Control>(Parent(def.parent), std::forward<Args>(args)...);
    Place(*control, def);
    built_.emplace(def.name, control.get());
    return control;
  }

  // The same, with the layout's caption.
  template <typename Control>
  std::unique_ptr<Control> MakeCaptioned(std::string_view name) {
    auto control = Make<Control>(name);
    control->SetCaption(DesignText(name));
    return control;
  }

 private:
  // Resolves a parent by what has been built so far: SpeedPanel gets the client widget, while
  // BtnDo needs ConfirmBox to be in the map already.
  QWidget* Parent(std::string_view name) const {
    if (name == layout::kFormName) return client_;
    const auto it = built_.find(name);
    if (it == built_.end()) throw std::logic_error("parent " + std::string(name) + " is built after its child");
    return it->second->Widget();
  }

  QWidget* client_;
  Controls& built_;
};

// What the status bar says when an edit refuses a character: which one,
// and why.
std::string RefusalNote(char32_t refused) {
  // Room enough for any 32-bit value: "U+", at most eight hex digits and the terminator take 11
  // bytes.
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(refused));
  // Control characters and lone surrogates have no glyph to quote, so they appear by code alone:
  // 0x0A gives "U+000A", whereas 0x20AC gives 「€」(U+20AC).
  const bool printable = refused >= 0x20 && !(refused >= 0xD800 && refused <= 0xDFFF);
  const std::string shown = printable ? base::Arguments(NUMORIA_TEXT("Window", "「%1」(%2)"),
                                                        {QString::fromUcs4(&refused, 1).toStdString(), code})
                                      : std::string(code);
  // Zero is left to the general message below, because Shift JIS can represent it and the reason
  // given here would be false.
  if (refused != 0 && SystemCodePage() == CodePage::Cp932)
    return base::Arguments(NUMORIA_TEXT("Window", "%1 はシフトJISで表せない文字なので入力できません。"), {shown});
  return base::Arguments(NUMORIA_TEXT("Window", "%1 は入力できない文字です。"), {shown});
}

// The values fill %1 to %3 in list order, so a translation may move the placeholders but must keep
// their numbers.
std::string UndoQuestion(const run::LastRunFacts& last) {
  return base::Arguments(NUMORIA_TEXT("Window",
                                      "直前の置き換えを元に戻しますか？\n\n"
                                      "フォルダ：%1\n"
                                      "日時：%2\n"
                                      "ファイル数：%3\n\n"
                                      "これらのファイルを置き換える前の内容に戻します。"),
                         {last.folder, run::LocalTimeText(last.time), std::to_string(last.fileCount)});
}

}  // namespace

// The pictures are compiled into this library; a static library's
// resources must be registered by hand.
static void RegisterPictures() { Q_INIT_RESOURCE(resources); }

// run_ receives the form as its host while the control pointers are still null; overrides such as
// SearchText() can be called only after BuildControls.
TSDIAppForm::TSDIAppForm(const files::SaveSeams* seams)
    : run_(*this, run::ReadAheadUse::ReadAhead, run::PrefilterUse::Prefilter, seams) {
  // Must come before SetIcon and the SetGlyph calls, whose ":/numoria/" paths are found only in
  // registered resources.
  RegisterPictures();
  Window()->setObjectName("SDIAppForm");
  SetCaption(Shown(layout::kFormCaption));
  Window()->setFont(MakeFont(layout::Font(layout::FontKey::W).face, layout::Font(layout::FontKey::W).heightPx));
  SetIcon(":/numoria/numoria.png");
  BuildMenu();
  BuildControls();
  BuildOpenDialog();
  WireHandlers();
  SetTabOrder();
  SetBounds(layout::kFormLeft, layout::kFormTop, layout::kFormWidth, layout::kFormHeight);
  SetClientSize(layout::kClientWidth, layout::kClientHeight);
  SetActiveControl(*SpeedPanel);
}

// Members go in reverse order of declaration: hintRoute_, the map and run_ first, then the
// controls. Children are declared after their parents in the header, so BtnDo goes before
// ConfirmBox, and that before SpeedPanel.
TSDIAppForm::~TSDIAppForm() = default;

void TSDIAppForm::BuildMenu() {
  auto top = [this](const char* name) {
    return std::make_unique<TMenuItem>(MenuBar(), Shown(layout::Menu(name).caption));
  };
  auto entry = [](TMenuItem* parent, const char* name) {
    const auto& def = layout::Menu(name);
    auto item = std::make_unique<TMenuItem>(parent, Shown(def.caption));
    if (*def.hint) item->SetHint(Shown(def.hint));
    return item;
  };
  FileMenu = top("FileMenu");
  PathSetItem = entry(FileMenu.get(), "PathSetItem");
  ReplaceRunItem = entry(FileMenu.get(), "ReplaceRunItem");
  ListRunItem = entry(FileMenu.get(), "ListRunItem");
  UndoRunItem = entry(FileMenu.get(), "UndoRunItem");
  N1 = entry(FileMenu.get(), "N1");
  ExitItem = entry(FileMenu.get(), "ExitItem");
  ExitItem->SetShortCut(layout::kExitShortCut);
  // Attaching the action to the window lets Qt match Alt+X there too, not only through the File
  // menu, which SetRunCommandsEnabled can disable.
  Window()->addAction(ExitItem->Action());
  OptionMenu = top("OptionMenu");
  DetectItem = entry(OptionMenu.get(), "DetectItem");
  DetectItem->SetChecked(true);  // at every start: no settings are kept
  RegexItem = entry(OptionMenu.get(), "RegexItem");
  // With this and IgnoreCaseItem unchecked, Options() starts out as a literal, case-sensitive
  // search.
  RegexItem->SetChecked(false);
  IgnoreCaseItem = entry(OptionMenu.get(), "IgnoreCaseItem");
  IgnoreCaseItem->SetChecked(false);
  HelpMenu = top("HelpMenu");
  AboutHowToUse = entry(HelpMenu.get(), "AboutHowToUse");
  AboutCM = entry(HelpMenu.get(), "AboutCM");
  AboutVersion = entry(HelpMenu.get(), "AboutVersion");
}

// The order of the Make calls matters: a container must be built before anything inside it, or
// Builder::Parent throws.
void TSDIAppForm::BuildControls() {
  Builder build(Client(), layoutControls_);
  Panel1 = build.Make<TPanel>("Panel1");
  Target = build.MakeCaptioned<TLabel>("Target");
  Memo = build.Make<TMemo>("Memo");
  SpeedPanel = build.Make<TPanel>("SpeedPanel");
  StatusBar = build.Make<TStatusBar>("StatusBar");
  // The design heights fill the client area exactly: 30 + 134 + 198 + 44 = 406. The memo is the
  // one docked to fill, between Panel1 and SpeedPanel.
  DockControl(*Panel1, Dock::Top);
  DockControl(*StatusBar, Dock::Bottom);
  DockControl(*SpeedPanel, Dock::Bottom);
  DockControl(*Memo, Dock::Fill);

  OpenBtn = build.Make<TSpeedButton>("OpenBtn");
  OpenBtn->SetGlyph(":/numoria/open.png");
  SaveBtn = build.Make<TSpeedButton>("SaveBtn");
  SaveBtn->SetGlyph(":/numoria/run.png");
  ExitBtn = build.Make<TSpeedButton>("ExitBtn");
  ExitBtn->SetGlyph(":/numoria/exit.png");
  Label1 = build.MakeCaptioned<TLabel>("Label1");
  Label2 = build.MakeCaptioned<TLabel>("Label2");
  Copyright = build.MakeCaptioned<TLabel>("Copyright");
  PathName = build.Make<TEdit>("PathName", TextKind::FileName);
  PathName->SetText(DesignText("PathName"));
  FileName = build.Make<TEdit>("FileName", TextKind::FileName);
  FileName->SetText(DesignText("FileName"));
  SubDir = build.MakeCaptioned<TCheckBox>("SubDir");
  SubDir->SetChecked(true);
  Search = build.Make<TEdit>("Search", TextKind::Ansi);
  // The search and replacement texts are converted to the system code page, the same one
  // CodePage() reports to the run.
  Search->SetText(Ansi(DesignText("Search"), SystemCodePage()));
  Replace = build.Make<TEdit>("Replace", TextKind::Ansi);
  Replace->SetText(Ansi(DesignText("Replace"), SystemCodePage()));
  Confirm = build.MakeCaptioned<TCheckBox>("Confirm");
  Confirm->SetChecked(true);

  ConfirmBox = build.MakeCaptioned<TGroupBox>("ConfirmBox");
  ConfirmBox->SetColor(255, 255, 0);
  // Hidden from the start, though its buttons are still built and wired below.
  ConfirmBox->SetVisible(false);
  BtnDo = build.MakeCaptioned<TButton>("BtnDo");
  BtnNext = build.MakeCaptioned<TButton>("BtnNext");
  BtnAll = build.MakeCaptioned<TButton>("BtnAll");
  BtnStop = build.MakeCaptioned<TButton>("BtnStop");
}

// The closures hold a plain pointer to the form, which is sound because the controls storing them
// are its own members. A speed button and its menu entry get copies of one closure, so both take
// the same path.
void TSDIAppForm::WireHandlers() {
  auto bind = [this](void (TSDIAppForm::*handler)(TObject*)) {
    return [this, handler](TObject* sender) { (this->*handler)(sender); };
  };
  OpenBtn->OnClick = PathSetItem->OnClick = bind(&TSDIAppForm::PathSetItemClick);
  SaveBtn->OnClick = ReplaceRunItem->OnClick = bind(&TSDIAppForm::SaveBtnClick);
  ListRunItem->OnClick = bind(&TSDIAppForm::ListRunItemClick);
  UndoRunItem->OnClick = bind(&TSDIAppForm::UndoRunItemClick);
  ExitBtn->OnClick = ExitItem->OnClick = bind(&TSDIAppForm::ExitItemClick);
  AboutHowToUse->OnClick = bind(&TSDIAppForm::AboutHowToUseClick);
  AboutCM->OnClick = bind(&TSDIAppForm::AboutCMClick);
  AboutVersion->OnClick = bind(&TSDIAppForm::AboutVersionClick);
  BtnDo->OnClick = bind(&TSDIAppForm::BtnDoClick);
  BtnNext->OnClick = bind(&TSDIAppForm::BtnNextClick);
  BtnAll->OnClick = bind(&TSDIAppForm::BtnAllClick);
  BtnStop->OnClick = bind(&TSDIAppForm::BtnStopClick);
  Search->OnRefuse = Replace->OnRefuse = [this](char32_t refused) { StatusBar->SetSimpleText(RefusalNote(refused)); };
}

void TSDIAppForm::SetTabOrder() {
  const auto chain = layout::TabChain();
  // Whatever has no place in the chain (panels, the group box, labels, the
  // status bar, speed buttons) never takes the focus by Tab.
  for (const auto& [name, control] : layoutControls_)
    if (std::ranges::find(chain, name) == chain.end()) control->Widget()->setFocusPolicy(Qt::NoFocus);
  // Has to follow the loop above, which has just given this panel NoFocus as it is not in the
  // chain. ClickFocus still keeps it out of Tab's way.
  SpeedPanel->Widget()->setFocusPolicy(Qt::ClickFocus);  // it holds the focus at start
  // Links neighbours pairwise, so n names give n - 1 links. Writing i + 1 < size() keeps an empty
  // chain harmless; size() - 1 would wrap around, being unsigned.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i)
    QWidget::setTabOrder(layoutControls_.at(std::string(chain[i]))->Widget(),
                         layoutControls_.at(std::string(chain[i + 1]))->Widget());
}

void TSDIAppForm::FormCreate(TObject*) {
  Application().SetShowHint(true);
  hintRoute_ = Application().OnHintChanged([this] { ShowHint(&Application()); });
  // Asked at startup as well, since a run recorded earlier may still be there to undo.
  UndoRunItem->SetEnabled(run::Commands::CanUndo());
  AboutHowToUseClick(this);
}

void TSDIAppForm::ShowHint(TObject*) { StatusBar->SetSimpleText(GetLongHint(Application().Hint())); }

void TSDIAppForm::ExitItemClick(TObject*) { Close(); }

void TSDIAppForm::EndOnSignal() {
  // A run stops as 中断 stops it; the save under way, if any, has already
  // finished, since signals are only acted on between events.
  if (Busy()) BtnStopClick(this);
  // A box or dialog waiting for an answer would hold the program open.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isModal() && window->isVisible()) window->close();
  // Comes last, after the run has been told to stop and modal windows, which may be running event
  // loops of their own, have been asked to close.
  Application().Terminate();
}

void TSDIAppForm::SaveBtnClick(TObject*) { run_.Execute(); }

void TSDIAppForm::ListRunItemClick(TObject*) { run_.List(); }

// Asked first: one slip of Alt+F U would take back every file of the run.
void TSDIAppForm::UndoRunItemClick(TObject*) {
  // Tested before the question, so that no box opens over a run in progress.
  if (Busy()) return;
  // With no recorded run there is nothing to describe: the question is skipped and Undo() is
  // called all the same. Only a refused question returns here.
  if (const auto last = run::NewestRecordedRun(); last && !Application().Confirm(UndoQuestion(*last))) return;
  run_.Undo();
}

// Returns a copy, so changing a menu check later does not alter options already fetched.
run::SearchOptions TSDIAppForm::Options() const {
  run::SearchOptions options;
  options.encodings = DetectItem->Checked() ? run::EncodingChoice::DetectPerFile : run::EncodingChoice::SystemCodePage;
  options.matching = RegexItem->Checked() ? run::Matching::RegularExpression : run::Matching::Literal;
  options.letterCase = IgnoreCaseItem->Checked() ? run::LetterCase::Insensitive : run::LetterCase::Sensitive;
  return options;
}

// The memo's own text is in the code page the window reads now.
text::TextBuffer& TSDIAppForm::WorkingBuffer() {
  Memo->Buffer().SetHomeCodePage(CodePage());
  return Memo->Buffer();
}

void TSDIAppForm::SetRunCommandsEnabled(bool on) {
  // Nothing to undo: the entry waits until a run has rewritten something.
  if (on) UndoRunItem->SetEnabled(run::Commands::CanUndo());
  // ExitBtn is left out, so the program can be ended during a run. Entries such as ListRunItem
  // need no line of their own, as their whole menu is switched.
  OpenBtn->SetEnabled(on);
  SaveBtn->SetEnabled(on);
  FileMenu->SetEnabled(on);
  OptionMenu->SetEnabled(on);
  HelpMenu->SetEnabled(on);
}
