#pragma once
// The main window: its controls, built from the design-time layout, and
// the handlers behind every command. The replacement run (run/) is an
// object of its own that reaches the window through the RunHost interface,
// which the window implements.

#include "files/DirectoryEnum.h"
#include "run/Replacement.h"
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

using platform::TObject;

class TSDIAppForm : public platform::TForm, private run::RunHost {
 public:
  TSDIAppForm();
  ~TSDIAppForm() override;

  // Components, in declaration order.
  std::unique_ptr<platform::TMenuItem> FileMenu;
  std::unique_ptr<platform::TMenuItem> PathSetItem;
  std::unique_ptr<platform::TMenuItem> ReplaceRunItem;
  std::unique_ptr<platform::TMenuItem> ListRunItem;
  std::unique_ptr<platform::TMenuItem> UndoRunItem;
  std::unique_ptr<platform::TMenuItem> ExitItem;
  std::unique_ptr<platform::TMenuItem> N1;
  std::unique_ptr<platform::TOpenDialog> OpenDialog;
  std::unique_ptr<platform::TMenuItem> OptionMenu;
  std::unique_ptr<platform::TMenuItem> DetectItem;
  std::unique_ptr<platform::TMenuItem> RegexItem;
  std::unique_ptr<platform::TMenuItem> IgnoreCaseItem;
  std::unique_ptr<platform::TMenuItem> HelpMenu;
  std::unique_ptr<platform::TMenuItem> AboutVersion;
  std::unique_ptr<platform::TPanel> SpeedPanel;
  std::unique_ptr<platform::TSpeedButton> OpenBtn;
  std::unique_ptr<platform::TSpeedButton> SaveBtn;
  std::unique_ptr<platform::TSpeedButton> ExitBtn;
  std::unique_ptr<platform::TStatusBar> StatusBar;
  std::unique_ptr<platform::TEdit> PathName;
  std::unique_ptr<platform::TEdit> FileName;
  std::unique_ptr<platform::TCheckBox> SubDir;
  std::unique_ptr<platform::TLabel> Label1;
  std::unique_ptr<platform::TLabel> Label2;
  std::unique_ptr<platform::TEdit> Search;
  std::unique_ptr<platform::TEdit> Replace;
  std::unique_ptr<platform::TMemo> Memo;
  std::unique_ptr<platform::TCheckBox> Confirm;
  std::unique_ptr<platform::TGroupBox> ConfirmBox;
  std::unique_ptr<platform::TButton> BtnDo;
  std::unique_ptr<platform::TButton> BtnNext;
  std::unique_ptr<platform::TButton> BtnAll;
  std::unique_ptr<platform::TPanel> Panel1;
  std::unique_ptr<platform::TLabel> Target;
  std::unique_ptr<platform::TButton> BtnStop;
  std::unique_ptr<platform::TMenuItem> AboutHowToUse;
  std::unique_ptr<platform::TMenuItem> AboutCM;
  std::unique_ptr<platform::TLabel> Copyright;

  // Handlers and work routines.
  void FormCreate(TObject* Sender);
  void ShowHint(TObject* Sender);
  void SaveBtnClick(TObject* Sender);
  void ListRunItemClick(TObject* Sender);
  void UndoRunItemClick(TObject* Sender);
  void PathSetItemClick(TObject* Sender);
  void ExitItemClick(TObject* Sender);
  void AboutVersionClick(TObject* Sender);
  void AboutHowToUseClick(TObject* Sender);
  void AboutCMClick(TObject* Sender);
  void BtnDoClick(TObject* Sender);
  void BtnNextClick(TObject* Sender);
  void BtnAllClick(TObject* Sender);
  void BtnStopClick(TObject* Sender);
  // A request to end from outside (SIGTERM, SIGHUP, SIGINT): a run stops
  // as 中断 stops it, open boxes close, and the program ends.
  void EndOnSignal();

  // Whether a run, a listing or an undo is under way.
  bool RunUnderWay() const { return Busy(); }
  // The replacement run behind SaveBtnClick, with the counts of the last run.
  const run::Replacement& Run() const { return run_; }

 private:
  void BuildMenu();
  void BuildControls();
  void BuildOpenDialog();
  void WireHandlers();
  void SetTabOrder();
  void ShowSideDocument(const char* caption, const char* extension);
  void LoadSideDocument(const std::string& path);

  // RunHost: what the run reads and changes of the window.
  std::string DirectoryText() const override { return PathName->Text(); }
  std::string WildcardText() const override { return FileName->Text(); }
  std::string SearchText() const override { return Search->Text(); }
  std::string ReplaceText() const override { return Replace->Text(); }
  bool SubDirChecked() const override { return SubDir->Checked(); }
  bool ConfirmChecked() const override { return Confirm->Checked(); }
  run::SearchOptions Options() const override;
  run::Decision WaitForDecision() override;
  bool StopRequested() const override;
  void ForgetStopRequest() override;
  void ProcessMessages() override;
  void SetTarget(const std::string& caption) override { Target->SetCaption(caption); }
  void SetRunCommandsEnabled(bool on) override;
  platform::TextBuffer& WorkingBuffer() override { return Memo->Buffer(); }
  void ShowWorkingBuffer() override { Memo->Show(); }

  run::Replacement run_{*this};
  // The controls of the layout table by name, as built.
  std::map<std::string, platform::TControl*, std::less<>> layoutControls_;
  // Last member: the hint route ends before any control goes.
  platform::TSubscription hintRoute_;
};
