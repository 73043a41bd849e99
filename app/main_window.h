// The program's only top-level window: language buttons, command buttons,
// the text panel and the progress bar. It is also what a validation run
// shows its progress and results on.
#pragma once

#include <QTranslator>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/dialog_units.h"
#include "checks/run_state.h"
#include "engine/run_result.h"
#include "engine/user_interface.h"
#include "word/word_session.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace prodex::app {

class FileDialogs;

// Makes the word processor on the first Validate; may return nullptr when
// this build has none.
using WordProcessorFactory = std::function<std::unique_ptr<WordProcessor>()>;

// Control ids, also the controls' object names.
enum ControlId {
  kTextPanel = 1001,
  kLogo = 1003,
  kProposalTemplate = 1004,
  kValidate = 1006,
  kQuit = 1007,
  kTechnologyArea = 1008,
  kWeaponExpertise = 1009,
  kEnglish = 1010,
  kRussian = 1011,
  kLanguageFrame = 1012,
  kDocumentsFrame = 1013,
  kTitle = 1014,
  kPreparation = 1017,
  kFormatting = 1018,
  kInstructionsLabel = 1019,
  kVersion = 1020,
  kProgressBar = 1201,
  kThroughServer = 1202,
};

inline constexpr int kProgressMaximum = 900;
inline constexpr int kProgressStep = 10;

class MainWindow : public QWidget, public UserInterface {
  Q_OBJECT
 public:
  MainWindow(WordProcessorFactory wordProcessor, FileDialogs& dialogs, const QFont& titleFont,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  Language language() const { return state_.options.language; }
  // What the last validation gave back.
  const RunResult& lastRun() const { return lastRun_; }
  const DialogUnits& units() const { return units_; }
  QString panelText() const;
  bool running() const { return running_; }
  // After a run with findings the panel lists them, and offers to open the
  // marked copy, until the next command.
  bool findingsShown() const { return findingsShown_; }
  // Opens a document as the desktop would (the office); tests replace it.
  using DocumentOpener = std::function<void(const QString& path)>;
  void setDocumentOpener(DocumentOpener opener) { openDocument_ = std::move(opener); }

  // "Validate through a server": the service's address, "" for this
  // computer's office. Remembered for the next window, with the token file
  // the service may want ("" when it wants none).
  QString serverAddress() const { return serverAddress_; }
  void setServer(const QString& address, const QString& tokenFile = {});

  // UserInterface: what a validation run calls. Texts are cp1251.
  void showStatus(const std::string& text) override;
  void stepProgress() override;
  void resetProgress() override;
  void redrawMainWindow() override;
  void showInstructions() override;
  void showMessage(const std::string& text) override;
  void showErrorBox(const std::string& text) override;
  void setBusy(bool busy) override;

  void applyLanguageCaptions();
  void showTechnologyAreas();
  void showWeaponExpertise();
  // Carries out the command of a control id; unknown ids are ignored.
  void command(int id);

 signals:
  void progressStepped(int value);  // after the bar moved and was painted
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setLanguage(Language language);
  void proposalTemplate();
  void writeGuide(int which);
  void validate();
  void runValidation(const QString& path);
  RunResult runThroughServer(const std::string& path);
  void askServer(bool on);
  void confirmWritten(bool written, const QString& path, const QString& why);
  void setPanelText(const QString& text);
  void showFindings(const RunResult& run);
  void leaveFindings();

  WordProcessorFactory makeWordProcessor_;
  std::unique_ptr<WordProcessor> wordProcessor_;
  FileDialogs& dialogs_;
  DialogUnits units_;
  RunState state_;  // the run's options: the language and what the user chose
  RunResult lastRun_;
  bool running_ = false;
  bool closeAfterRun_ = false;
  bool busy_ = false;
  bool findingsShown_ = false;
  QString copyPath_;  // the marked copy the panel offers to open
  QString serverAddress_, serverTokenFile_;
  DocumentOpener openDocument_;
  QTranslator qtRussian_;
  bool qtRussianInstalled_ = false;

  QPlainTextEdit* panel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* validate_ = nullptr;
  QPushButton* english_ = nullptr;
  QPushButton* russian_ = nullptr;
  QLabel* instructionsLabel_ = nullptr;
  QPushButton* openCopy_ = nullptr;  // inside the panel, while it lists findings
  QCheckBox* throughServer_ = nullptr;
  QPushButton* captioned_[7] = {};
};

// Creates the title font and the window, shows it centred and returns 0
// when it has been closed.
int runMainWindow(WordProcessorFactory wordProcessor, FileDialogs& dialogs,
                  const std::function<void(MainWindow&)>& shown = {});

}  // namespace prodex::app
