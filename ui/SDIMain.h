#pragma once
// The main window: its controls, built from the design-time layout, and
// the handlers behind every command. The replacement run (run/) and the
// auxiliary commands are methods of this class.

#include "platform/Controls.h"
#include "platform/DirectoryEnum.h"
#include "platform/Form.h"
#include "platform/Memo.h"
#include "platform/Menus.h"
#include "platform/OpenDialog.h"
#include "run/FilesSeen.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

using platform::TObject;

class TSDIAppForm : public platform::TForm {
 public:
  TSDIAppForm();
  ~TSDIAppForm() override;

  // Components, in declaration order.
  std::unique_ptr<platform::TMenuItem> FileMenu;
  std::unique_ptr<platform::TMenuItem> PathSetItem;
  std::unique_ptr<platform::TMenuItem> ReplaceRunItem;
  std::unique_ptr<platform::TMenuItem> ExitItem;
  std::unique_ptr<platform::TMenuItem> N1;
  std::unique_ptr<platform::TOpenDialog> OpenDialog;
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
  void ReplaceDir(std::string Dir, std::string Wildcard);
  void ReplaceFile(const std::string& Path);
  void PathSetItemClick(TObject* Sender);
  void ExitItemClick(TObject* Sender);
  void AboutVersionClick(TObject* Sender);
  void AboutHowToUseClick(TObject* Sender);
  void AboutCMClick(TObject* Sender);
  void BtnDoClick(TObject* Sender);
  void BtnNextClick(TObject* Sender);
  void BtnAllClick(TObject* Sender);
  void BtnStopClick(TObject* Sender);

 private:
  void BuildMenu();
  void BuildControls();
  void BuildOpenDialog();
  void WireHandlers();
  void SetTabOrder();
  void SetRunCommandsEnabled(bool on);
  void WriteSummary();
  bool AcceptedForFileStep(const platform::DirEntry& entry) const;
  void WaitForDecision();
  void ShowSideDocument(const char* caption, const char* extension);
  void LoadSideDocument(const std::string& path);

  // The entry the walk hands to the file step, so that the file step opens
  // nothing but what the enumeration listed.
  std::optional<platform::FileIdentity> currentEntry_;
  FilesSeen filesSeen_;
  // The controls of the layout table by name, as built.
  std::map<std::string, platform::TControl*, std::less<>> layoutControls_;
  // Last member: the hint route ends before any control goes.
  platform::TSubscription hintRoute_;
};

// The one instance, set when the window is created.
extern TSDIAppForm* SDIAppForm;
