#pragma once
// The main window: its controls, built from the design-time layout, and
// the handlers behind every command. The replacement run (run/) is an
// object of its own that reaches the window through the RunHost interface,
// which the window implements.

#include "files/DirectoryEnum.h"
#include "run/Commands.h"
#include "run/RunHost.h"
#include "widgets/Controls.h"
#include "widgets/Form.h"
#include "widgets/Memo.h"
#include "widgets/Menus.h"
#include "widgets/OpenDialog.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

using widgets::TObject;

class TSDIAppForm : public widgets::TForm, private run::RunHost {
 public:
  // seams: the tests' hooks in the run's saves; none in the program.
  explicit TSDIAppForm(const files::SaveSeams* seams = nullptr);
  ~TSDIAppForm() override;

  // Components, in declaration order.
  std::unique_ptr<widgets::TMenuItem> FileMenu;
  std::unique_ptr<widgets::TMenuItem> PathSetItem;
  std::unique_ptr<widgets::TMenuItem> ReplaceRunItem;
  std::unique_ptr<widgets::TMenuItem> ListRunItem;
  std::unique_ptr<widgets::TMenuItem> UndoRunItem;
  std::unique_ptr<widgets::TMenuItem> ExitItem;
  std::unique_ptr<widgets::TMenuItem> N1;
  std::unique_ptr<widgets::TOpenDialog> OpenDialog;
  std::unique_ptr<widgets::TMenuItem> OptionMenu;
  std::unique_ptr<widgets::TMenuItem> DetectItem;
  std::unique_ptr<widgets::TMenuItem> RegexItem;
  std::unique_ptr<widgets::TMenuItem> IgnoreCaseItem;
  std::unique_ptr<widgets::TMenuItem> HelpMenu;
  std::unique_ptr<widgets::TMenuItem> AboutVersion;
  std::unique_ptr<widgets::TPanel> SpeedPanel;
  std::unique_ptr<widgets::TSpeedButton> OpenBtn;
  std::unique_ptr<widgets::TSpeedButton> SaveBtn;
  std::unique_ptr<widgets::TSpeedButton> ExitBtn;
  std::unique_ptr<widgets::TStatusBar> StatusBar;
  std::unique_ptr<widgets::TEdit> PathName;
  std::unique_ptr<widgets::TEdit> FileName;
  std::unique_ptr<widgets::TCheckBox> SubDir;
  std::unique_ptr<widgets::TLabel> Label1;
  std::unique_ptr<widgets::TLabel> Label2;
  std::unique_ptr<widgets::TEdit> Search;
  std::unique_ptr<widgets::TEdit> Replace;
  std::unique_ptr<widgets::TMemo> Memo;
  std::unique_ptr<widgets::TCheckBox> Confirm;
  std::unique_ptr<widgets::TGroupBox> ConfirmBox;
  std::unique_ptr<widgets::TButton> BtnDo;
  std::unique_ptr<widgets::TButton> BtnNext;
  std::unique_ptr<widgets::TButton> BtnAll;
  std::unique_ptr<widgets::TPanel> Panel1;
  std::unique_ptr<widgets::TLabel> Target;
  std::unique_ptr<widgets::TButton> BtnStop;
  std::unique_ptr<widgets::TMenuItem> AboutHowToUse;
  std::unique_ptr<widgets::TMenuItem> AboutCM;
  std::unique_ptr<widgets::TLabel> Copyright;

  // Handlers and work routines.
  void FormCreate(widgets::TObject* Sender);
  void ShowHint(widgets::TObject* Sender);
  void SaveBtnClick(widgets::TObject* Sender);
  void ListRunItemClick(widgets::TObject* Sender);
  void UndoRunItemClick(widgets::TObject* Sender);
  void PathSetItemClick(widgets::TObject* Sender);
  void ExitItemClick(widgets::TObject* Sender);
  void AboutVersionClick(widgets::TObject* Sender);
  void AboutHowToUseClick(widgets::TObject* Sender);
  void AboutCMClick(widgets::TObject* Sender);
  void BtnDoClick(widgets::TObject* Sender);
  void BtnNextClick(widgets::TObject* Sender);
  void BtnAllClick(widgets::TObject* Sender);
  void BtnStopClick(widgets::TObject* Sender);
  // A request to end from outside (SIGTERM, SIGHUP, SIGINT): a run stops
  // as 中断 stops it, open boxes close, and the program ends.
  void EndOnSignal();

  // Whether a run, a listing or an undo is under way.
  bool RunUnderWay() const { return Busy(); }
  // The replacement run behind SaveBtnClick, with the counts of the last run.
  const run::Commands& Run() const { return run_; }

 private:
  void BuildMenu();
  void BuildControls();
  void BuildOpenDialog();
  void WireHandlers();
  void SetTabOrder();
  void ShowSideDocument(const std::string& caption, const char* extension);
  void LoadSideDocument(const std::string& path);

  // RunHost: what the run reads and changes of the window.
  std::string DirectoryText() const override { return PathName->Text(); }
  std::string WildcardText() const override { return FileName->Text(); }
  text::CodePage CodePage() const override { return text::SystemCodePage(); }
  std::string SearchText() const override { return Search->Text(); }
  std::string ReplaceText() const override { return Replace->Text(); }
  bool SubDirChecked() const override { return SubDir->Checked(); }
  bool ConfirmChecked() const override { return Confirm->Checked(); }
  run::SearchOptions Options() const override;
  // The window's listing shows each occurrence's lines before and after.
  run::ListingForm ListingWanted() const override { return run::ListingForm::Lines; }
  run::Decision WaitForDecision() override;
  bool StopRequested() const override;
  void ForgetStopRequest() override;
  void ProcessMessages() override;
  void SetTarget(const std::string& caption) override { Target->SetCaption(caption); }
  void SetRunCommandsEnabled(bool on) override;
  text::TextBuffer& WorkingBuffer() override;
  void ShowWorkingBuffer() override { Memo->Show(); }

  run::Commands run_;
  // The controls of the layout table by name, as built.
  std::map<std::string, widgets::TControl*, std::less<>> layoutControls_;
  // Last member: the hint route ends before any control goes.
  widgets::TSubscription hintRoute_;
};
