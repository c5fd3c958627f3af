#include "ui/SDIMain.h"

#include "platform/CodePage.h"
#include "platform/Fonts.h"
#include "ui/Layout.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

using namespace platform;

TSDIAppForm* SDIAppForm = nullptr;

namespace {

// Places a control as the layout gives it.
template <typename Control>
Control& Place(Control& control, std::string_view name) {
  const auto& def = layout::Control(name);
  control.SetBounds(def.left, def.top, def.width, def.height);
  const auto& font = layout::Font(def.font);
  control.SetFont({font.face, font.heightPx});
  if (*def.hint) control.SetHint(def.hint);
  return control;
}

template <typename Control, typename... Args>
std::unique_ptr<Control> Make(std::string_view name, Args&&... args) {
  auto control = std::make_unique<Control>(std::forward<Args>(args)...);
  Place(*control, name);
  return control;
}

const char* DesignText(std::string_view name) { return layout::Control(name).caption; }

// A control with a caption, placed and captioned as the layout gives it.
template <typename Control>
std::unique_ptr<Control> MakeCaptioned(std::string_view name, QWidget* parent) {
  auto control = Make<Control>(name, parent);
  control->SetCaption(DesignText(name));
  return control;
}

}  // namespace

// The pictures are compiled into this library; a static library's
// resources must be registered by hand.
static void RegisterPictures() { Q_INIT_RESOURCE(resources); }

TSDIAppForm::TSDIAppForm() {
  RegisterPictures();
  SDIAppForm = this;
  Window()->setObjectName("SDIAppForm");
  SetCaption(layout::kFormCaption);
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

TSDIAppForm::~TSDIAppForm() = default;

void TSDIAppForm::BuildMenu() {
  auto top = [this](const char* name) { return std::make_unique<TMenuItem>(MenuBar(), layout::Menu(name).caption); };
  auto entry = [](TMenuItem* parent, const char* name) {
    const auto& def = layout::Menu(name);
    auto item = std::make_unique<TMenuItem>(parent, def.caption);
    if (*def.hint) item->SetHint(def.hint);
    return item;
  };
  FileMenu = top("FileMenu");
  PathSetItem = entry(FileMenu.get(), "PathSetItem");
  ReplaceRunItem = entry(FileMenu.get(), "ReplaceRunItem");
  N1 = entry(FileMenu.get(), "N1");
  ExitItem = entry(FileMenu.get(), "ExitItem");
  ExitItem->SetShortCut(layout::kExitShortCut);
  Window()->addAction(ExitItem->Action());
  HelpMenu = top("HelpMenu");
  AboutHowToUse = entry(HelpMenu.get(), "AboutHowToUse");
  AboutCM = entry(HelpMenu.get(), "AboutCM");
  AboutVersion = entry(HelpMenu.get(), "AboutVersion");
}

void TSDIAppForm::BuildControls() {
  QWidget* client = Client();
  Panel1 = Make<TPanel>("Panel1", client);
  Target = MakeCaptioned<TLabel>("Target", Panel1->Widget());
  Memo = Make<TMemo>("Memo", client);
  SpeedPanel = Make<TPanel>("SpeedPanel", client);
  StatusBar = Make<TStatusBar>("StatusBar", client);
  DockControl(*Panel1, Dock::Top);
  DockControl(*StatusBar, Dock::Bottom);
  DockControl(*SpeedPanel, Dock::Bottom);
  DockControl(*Memo, Dock::Fill);

  QWidget* speed = SpeedPanel->Widget();
  OpenBtn = Make<TSpeedButton>("OpenBtn", speed);
  OpenBtn->SetGlyph(":/numoria/open.png");
  SaveBtn = Make<TSpeedButton>("SaveBtn", speed);
  SaveBtn->SetGlyph(":/numoria/run.png");
  ExitBtn = Make<TSpeedButton>("ExitBtn", speed);
  ExitBtn->SetGlyph(":/numoria/exit.png");
  Label1 = MakeCaptioned<TLabel>("Label1", speed);
  Label2 = MakeCaptioned<TLabel>("Label2", speed);
  Copyright = MakeCaptioned<TLabel>("Copyright", speed);
  PathName = Make<TEdit>("PathName", speed, TextKind::FileName);
  PathName->SetText(DesignText("PathName"));
  FileName = Make<TEdit>("FileName", speed, TextKind::FileName);
  FileName->SetText(DesignText("FileName"));
  SubDir = MakeCaptioned<TCheckBox>("SubDir", speed);
  SubDir->SetChecked(true);
  Search = Make<TEdit>("Search", speed, TextKind::Ansi);
  Search->SetText(Ansi(DesignText("Search")));
  Replace = Make<TEdit>("Replace", speed, TextKind::Ansi);
  Replace->SetText(Ansi(DesignText("Replace")));
  Confirm = MakeCaptioned<TCheckBox>("Confirm", speed);
  Confirm->SetChecked(true);

  ConfirmBox = MakeCaptioned<TGroupBox>("ConfirmBox", speed);
  ConfirmBox->SetColor(255, 255, 0);
  ConfirmBox->SetVisible(false);
  QWidget* box = ConfirmBox->Widget();
  BtnDo = MakeCaptioned<TButton>("BtnDo", box);
  BtnNext = MakeCaptioned<TButton>("BtnNext", box);
  BtnAll = MakeCaptioned<TButton>("BtnAll", box);
  BtnStop = MakeCaptioned<TButton>("BtnStop", box);
}

void TSDIAppForm::WireHandlers() {
  auto bind = [this](void (TSDIAppForm::*handler)(TObject*)) {
    return [this, handler](TObject* sender) { (this->*handler)(sender); };
  };
  OpenBtn->OnClick = PathSetItem->OnClick = bind(&TSDIAppForm::PathSetItemClick);
  SaveBtn->OnClick = ReplaceRunItem->OnClick = bind(&TSDIAppForm::SaveBtnClick);
  ExitBtn->OnClick = ExitItem->OnClick = bind(&TSDIAppForm::ExitItemClick);
  AboutHowToUse->OnClick = bind(&TSDIAppForm::AboutHowToUseClick);
  AboutCM->OnClick = bind(&TSDIAppForm::AboutCMClick);
  AboutVersion->OnClick = bind(&TSDIAppForm::AboutVersionClick);
  BtnDo->OnClick = bind(&TSDIAppForm::BtnDoClick);
  BtnNext->OnClick = bind(&TSDIAppForm::BtnNextClick);
  BtnAll->OnClick = bind(&TSDIAppForm::BtnAllClick);
  BtnStop->OnClick = bind(&TSDIAppForm::BtnStopClick);
}

void TSDIAppForm::SetTabOrder() {
  // Panels, labels and the group box never take the focus by Tab; speed
  // buttons never take it at all.
  for (TControl* c : {static_cast<TControl*>(Panel1.get()), static_cast<TControl*>(StatusBar.get()),
                      static_cast<TControl*>(ConfirmBox.get()), static_cast<TControl*>(Target.get()),
                      static_cast<TControl*>(Label1.get()), static_cast<TControl*>(Label2.get()),
                      static_cast<TControl*>(Copyright.get())})
    c->Widget()->setFocusPolicy(Qt::NoFocus);
  SpeedPanel->Widget()->setFocusPolicy(Qt::ClickFocus);
  QWidget* chain[] = {PathName->Widget(), FileName->Widget(), SubDir->Widget(), Search->Widget(),
                      Replace->Widget(),  Confirm->Widget(),  BtnDo->Widget(),  BtnNext->Widget(),
                      BtnAll->Widget(),   BtnStop->Widget(),  Memo->Widget()};
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void TSDIAppForm::FormCreate(TObject*) {
  Application().SetShowHint(true);
  Application().OnHint = [this] { ShowHint(&Application()); };
  AboutHowToUseClick(this);
}

void TSDIAppForm::ShowHint(TObject*) { StatusBar->SetSimpleText(GetLongHint(Application().Hint())); }

void TSDIAppForm::ExitItemClick(TObject*) { Close(); }

void TSDIAppForm::SaveBtnClick(TObject*) { run_.Execute(); }

void TSDIAppForm::SetRunCommandsEnabled(bool on) {
  OpenBtn->SetEnabled(on);
  SaveBtn->SetEnabled(on);
  FileMenu->SetEnabled(on);
  HelpMenu->SetEnabled(on);
}
