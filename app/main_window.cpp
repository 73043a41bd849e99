/*
 * Builds and runs the program's fixed-size main window, laid out in dialog units for the primary
 * screen's dpi. Every button goes through command(), which does nothing during a run and first
 * takes down any findings on show. Validation runs either locally, through a word processor the
 * factory makes on first need, or on a server whose address and token file are remembered in
 * QSettings. Both paths yield a RunResult; when it has findings, they replace the instructions,
 * and an open-copy button appears below them. During a run, an application-wide event filter drops
 * user input aimed at this window, and a close request is held until the run ends. runMainWindow
 * owns the title font and a local event loop that the closed signal ends.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QUrl>
#include <algorithm>

#include "app/file_dialogs.h"
#include "app/look.h"
#include "app/message_dialog.h"
#include "app/qt_text.h"
#include "catalogues/technology_areas.h"
#include "catalogues/weapon_expertise.h"
#include "engine/validate.h"
#include "inoffice/run_proposal.h"
#include "report/run_report.h"
#include "text/cp1251.h"

#ifdef PRODEX_HAVE_EMBEDDED
#include "embedded/embedded_documents.h"
#endif
#ifdef PRODEX_HAVE_REMOTE
#include "remote/server_client.h"
#endif

namespace prodex::app {

namespace {

// Pairs a control id with the word key of its text, so one table can re-caption every control for
// a language.
struct Caption {
  int id;
  Words words;
};

// The eight captions that follow the language.
constexpr Caption kCaptions[] = {
    {kProposalTemplate, Words::CaptionProposalTemplate},
    {kValidate, Words::CaptionValidate},
    {kQuit, Words::CaptionQuit},
    {kTechnologyArea, Words::CaptionTechnologyArea},
    {kWeaponExpertise, Words::CaptionWeaponExpertise},
    {kPreparation, Words::CaptionPreparation},
    {kFormatting, Words::CaptionFormatting},
    {kInstructionsLabel, Words::CaptionInstructions},
};

// Control ids double as object names, so applyLanguageCaptions can find a button again with
// findChild by the same string.
QString idName(int id) {
  return QString::number(id);
}

// Which embedded document a guide button writes.
enum Guide { kTemplateGuide = 0, kPreparationGuide = 1, kFormattingGuide = 2 };

#ifndef PRODEX_HAVE_EMBEDDED
QString missingDocumentsText(Language language) {
  return wordsText(language, Words::DocumentsNotBuiltIn);
}
#else
// The reason, when one is given, follows a colon, and the text always ends with a full stop.
QString notWrittenText(Language language, const QString& name, const QString& why) {
  QString text = name + wordsText(language, Words::DocumentNotSaved);
  if (!why.isEmpty()) text += QStringLiteral(": ") + why;
  return text + QLatin1Char('.');
}
#endif

// Where the window's settings are remembered, for this user.
QSettings windowSettings() {
  // A new object is made for every read and write; both server keys below are kept in it.
  return QSettings(QStringLiteral("KELM"), QStringLiteral("Prodex"));
}
const QString kServerKey = QStringLiteral("server/address");
const QString kTokenFileKey = QStringLiteral("server/tokenFile");

// The input a run must not act on: pointer, key, wheel, shortcut, touch and context-menu events.
// Paint, timer and window events still pass, so the window keeps drawing during a run.
bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu: return true;
    default: return false;
  }
}

}  // namespace

MainWindow::MainWindow(WordProcessorFactory wordProcessor, FileDialogs& dialogs, const QFont& titleFont,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      makeWordProcessor_(std::move(wordProcessor)),
      dialogs_(dialogs) {
  // The primary screen's logical vertical dpi sets the pixel size of one dialog unit, with 96
  // assumed when there is no screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  units_ = DialogUnits::forDpi(screen ? qRound(screen->logicalDotsPerInchY()) : 96);

  setWindowTitle(QStringLiteral(" KELM Prodex  ver. 3"));
  setWindowIcon(programIcon());
  setFont(dialogFont());
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kWindowBackground);
  setPalette(pal);
  // At 96 dpi, 387 * 6 / 4 = 580.5 rounds to 581 pixels wide, and 252 * 13 / 8 = 409.5 rounds to
  // 410 pixels high.
  setFixedSize(units_.x(387), units_.y(252));

  // Names each control after its id and converts its rectangle from dialog units.
  auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    w->setObjectName(idName(id));
    w->setGeometry(units_.rect(x, y, width, height));
  };
  // Buttons are 12 units high and are never made default by Enter. Each lambda captures its own id
  // by value and passes it to command().
  auto button = [&](int id, const QString& text, int x, int y, int width) {
    auto* b = new QPushButton(text, this);
    place(b, id, x, y, width, 12);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    connect(b, &QPushButton::clicked, this, [this, id] { command(id); });
    return b;
  };
  // Each label fills its own background with the window colour, so whatever is drawn beneath it
  // stays hidden.
  auto whiteLabel = [&](const QString& text, int id, int x, int y, int width, int height) {
    auto* l = new QLabel(text, this);
    place(l, id, x, y, width, height);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setAutoFillBackground(true);
    QPalette lp = l->palette();
    lp.setColor(QPalette::Window, kWindowBackground);
    l->setPalette(lp);
    return l;
  };

  // Creation order is the Tab order.
  panel_ = new QPlainTextEdit(this);
  // This is the panel's full rectangle. showFindings shortens it to 160 units and leaveFindings
  // brings back 175, so the three places must agree.
  place(panel_, kTextPanel, 6, 65, 378, 175);
  panel_->setReadOnly(true);
  // Read-only but selectable, so text can be copied out; Tab moves the focus on rather than typing
  // a tab.
  panel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  panel_->setFocusPolicy(Qt::StrongFocus);
  panel_->setTabChangesFocus(true);
  panel_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  panel_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  panel_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  panel_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  panel_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  panel_->setTabStopDistance(units_.x(32));  // the classic edit control's tab stops
  QPalette panelPalette = panel_->palette();
  panelPalette.setColor(QPalette::Base, kPanelBackground);
  panelPalette.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
  panel_->setPalette(panelPalette);

  auto* logo = new QLabel(this);
  place(logo, kLogo, 7, 20, 66, 42);
  logo->setScaledContents(true);
  // The picture's greys are mapped to the window palette set above.
  logo->setPixmap(loadPicture(QStringLiteral(":/pictures/logo.png"), palette()));

  // The captions that follow the language come in applyLanguageCaptions.
  instructionsLabel_ = whiteLabel(QString(), kInstructionsLabel, 295, 23, 60, 10);
  // The texts are filled in later by applyLanguageCaptions, which finds each button by its object
  // name, not through this array.
  captioned_[0] = button(kProposalTemplate, QString(), 190, 21, 81);
  captioned_[1] = button(kTechnologyArea, QString(), 190, 34, 81);
  captioned_[2] = button(kWeaponExpertise, QString(), 190, 47, 81);
  captioned_[3] = button(kPreparation, QString(), 282, 34, 81);
  captioned_[4] = button(kFormatting, QString(), 282, 47, 81);
  auto* documentsFrame = new QGroupBox(this);
  place(documentsFrame, kDocumentsFrame, 182, 15, 190, 48);
  // Validate is also where showInstructions and confirmWritten put the focus.
  validate_ = button(kValidate, QString(), 98, 34, 57);
  captioned_[5] = validate_;
  captioned_[6] = button(kQuit, QString(), 98, 47, 57);
  // Each language by its own name, whichever is chosen.
  english_ = button(kEnglish, QStringLiteral("ENG"), 100, 21, 28);
  russian_ = button(kRussian, QStringLiteral("РУС"), 127, 21, 28);
  auto* languageFrame = new QGroupBox(this);
  place(languageFrame, kLanguageFrame, 94, 15, 66, 48);
  // The font comes from runMainWindow's TitleFont, which is made before this window and destroyed
  // after it.
  auto* title = whiteLabel(QStringLiteral("Prodex"), kTitle, 140, 2, 147, 15);
  title->setFont(titleFont);
  whiteLabel(QStringLiteral("ver. 3"), kVersion, 287, 5, 50, 10);
  progress_ = new QProgressBar(this);
  place(progress_, kProgressBar, 6, 241, 378, 10);
  progress_->setWindowTitle(QStringLiteral("CustomControl_1"));
  // stepProgress raises the bar by kProgressStep and clamps it at this maximum.
  progress_->setRange(0, kProgressMaximum);
  progress_->setValue(0);
  progress_->setTextVisible(false);

  // The frames only draw a line; the buttons inside must stay clickable.
  documentsFrame->lower();
  languageFrame->lower();

  // Checkable and in an exclusive group, the two language buttons show the current language.
  // setLanguage also sets both states directly.
  for (QPushButton* b : {english_, russian_}) b->setCheckable(true);
  auto* languages = new QButtonGroup(this);
  languages->setExclusive(true);
  languages->addButton(english_);
  languages->addButton(russian_);
  english_->setChecked(true);

  // Offered below the panel while it lists a run's findings; the panel
  // gives up the room, so the button covers none of the findings.
  openCopy_ = new QPushButton(this);
  openCopy_->setObjectName(QStringLiteral("openCopy"));
  openCopy_->setAutoDefault(false);
  openCopy_->hide();
  connect(openCopy_, &QPushButton::clicked, this, [this] {
    // The click does nothing if openDocument_ is empty. The default action opens the copy with the
    // desktop's handler for local files.
    if (openDocument_) openDocument_(copyPath_);
  });
  openDocument_ = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

  // Above the language buttons, where the title leaves room.
  throughServer_ = new QCheckBox(this);
  place(throughServer_, kThroughServer, 6, 4, 130, 10);
  {
    // Scoped, so the settings object lives only for these two reads.
    const QSettings settings = windowSettings();
    serverAddress_ = settings.value(kServerKey).toString();
    serverTokenFile_ = settings.value(kTokenFileKey).toString();
  }
  // Ticked only when an address is remembered; the tooltip shows that address.
  throughServer_->setChecked(!serverAddress_.isEmpty());
  throughServer_->setToolTip(serverAddress_);
  // Connected to clicked, not toggled, so only the user's click asks for an address. setServer's
  // own setChecked does not come back here.
  connect(throughServer_, &QCheckBox::clicked, this, [this](bool on) { askServer(on); });
#ifndef PRODEX_HAVE_REMOTE
  throughServer_->hide();
#endif

  // These run last, once every control they touch exists.
  installFocusKeeper(this);
  applyLanguageCaptions();
  showInstructions();
}

MainWindow::~MainWindow() {
  // The translator is a member, so it is taken out of the application before it is destroyed with
  // the window.
  if (qtRussianInstalled_) QCoreApplication::removeTranslator(&qtRussian_);
}

QString MainWindow::panelText() const {
  return panel_->toPlainText();
}

void MainWindow::setPanelText(const QString& text) {
  panel_->setPlainText(withLineFeeds(text));
}

void MainWindow::showStatus(const std::string& text) {
  setPanelText(fromCp1251(text));
}

void MainWindow::stepProgress() {
  // Clamped, so a step taken one short of the maximum lands on the maximum. repaint draws at once,
  // not when the event loop next runs, so the bar moves while the run holds the thread.
  progress_->setValue(qMin(progress_->value() + kProgressStep, progress_->maximum()));
  redrawMainWindow();
  emit progressStepped(progress_->value());
}

void MainWindow::resetProgress() {
  progress_->setValue(0);
}

void MainWindow::redrawMainWindow() {
  repaint();
}

void MainWindow::showInstructions() {
  setPanelText(wordsText(state_.options.language, Words::Instructions));
  // The focus goes to Validate. activateWindow is skipped while the window is hidden, as during
  // construction.
  validate_->setFocus(Qt::OtherFocusReason);
  if (isVisible()) activateWindow();
}

void MainWindow::showMessage(const std::string& text) {
  showMessageDialog(this, fromCp1251(text), units_);
}

void MainWindow::showErrorBox(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), withLineFeeds(fromCp1251(text)), QMessageBox::Ok,
                  this);
  box.exec();
}

void MainWindow::setBusy(bool busy) {
  // Override cursors stack, so the guard pushes and pops exactly once for each busy period.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void MainWindow::applyLanguageCaptions() {
  // The instructions label is the one caption that is not a button; every other id must name a
  // QPushButton child.
  for (const Caption& c : kCaptions) {
    const QString text = wordsText(state_.options.language, c.words);
    if (c.id == kInstructionsLabel)
      instructionsLabel_->setText(text);
    else
      findChild<QPushButton*>(idName(c.id))->setText(text);
  }
  throughServer_->setText(wordsText(state_.options.language, Words::CaptionThroughServer));
}

void MainWindow::setServer(const QString& address, const QString& tokenFile) {
  serverAddress_ = address.trimmed();
  // The token file is dropped along with the address. Both values are written even when empty,
  // which forgets the remembered server.
  serverTokenFile_ = serverAddress_.isEmpty() ? QString() : tokenFile;
  QSettings settings = windowSettings();
  settings.setValue(kServerKey, serverAddress_);
  settings.setValue(kTokenFileKey, serverTokenFile_);
  throughServer_->setChecked(!serverAddress_.isEmpty());
  throughServer_->setToolTip(serverAddress_);
}

// Ticked: the address, offered as last given; untick or no address: this
// computer's office again.
void MainWindow::askServer(bool on) {
  if (!on) {
    // Unticking forgets the address and the token file together.
    setServer({});
    return;
  }
  bool given = false;
  const QString address = QInputDialog::getText(this, wordsText(state_.options.language, Words::CaptionThroughServer),
                                                wordsText(state_.options.language, Words::ServerAddressAsk),
                                                QLineEdit::Normal, serverAddress_, &given);
  // Only an accepted answer that starts with http after trimming is kept. Cancel or any other
  // text, such as "server:8080", clears the server and unticks the box; the old token file is
  // carried over.
  setServer(given && address.trimmed().startsWith(QStringLiteral("http")) ? address : QString(), serverTokenFile_);
}

void MainWindow::showTechnologyAreas() {
  setPanelText(fromCp1251(technologyAreaListing(state_.options.language)));
  panel_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showWeaponExpertise() {
  setPanelText(fromCp1251(weaponExpertiseExplanation(state_.options.language)));
  panel_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::command(int id) {
  // A click that gets past the input filter during a run still does nothing.
  if (running_) return;
  // Every command first takes down the findings, even a command that changes nothing else.
  leaveFindings();
  switch (id) {
    case kProposalTemplate: proposalTemplate(); break;
    case kFormatting: writeGuide(kFormattingGuide); break;
    case kPreparation: writeGuide(kPreparationGuide); break;
    case kValidate: validate(); break;
    // Quit goes through close(), so closeEvent's deferral during a run applies.
    case kQuit: close(); break;
    case kTechnologyArea: showTechnologyAreas(); break;
    case kWeaponExpertise: showWeaponExpertise(); break;
    case kEnglish: setLanguage(Language::English); break;
    case kRussian: setLanguage(Language::Russian); break;
    default: break;
  }
}

void MainWindow::setLanguage(Language language) {
  state_.options.language = language;
  english_->setChecked(language == Language::English);
  russian_->setChecked(language == Language::Russian);
  // Qt's own dialogs (file dialogs, error box) follow the language too.
  if (language == Language::Russian && !qtRussianInstalled_) {
    if (qtRussian_.isEmpty())
      (void)qtRussian_.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!qtRussian_.isEmpty()) qtRussianInstalled_ = QCoreApplication::installTranslator(&qtRussian_);
  } else if (language == Language::English && qtRussianInstalled_) {
    QCoreApplication::removeTranslator(&qtRussian_);
    qtRussianInstalled_ = false;
  }
  applyLanguageCaptions();
  showInstructions();
}

#ifdef PRODEX_HAVE_EMBEDDED
void MainWindow::confirmWritten(bool written, const QString& path, const QString& why) {
  // The message names only the file when the path has a file part, else the whole path.
  const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
  const QString text = written ? name + wordsText(state_.options.language, Words::DocumentSaved)
                               : notWrittenText(state_.options.language, name, why);
  showMessageDialog(this, text, units_);
  validate_->setFocus(Qt::OtherFocusReason);
  activateWindow();
}
#endif

void MainWindow::proposalTemplate() {
  // The current directory is put back afterwards, whatever the dialog changed.
  const QString saved = QDir::currentPath();
  const FileRequest request{QStringLiteral("Enter Form Filename"), saved, QStringLiteral("Word DOC (*.doc)"),
                            QStringLiteral("doc")};
  const std::optional<QString> path = dialogs_.saveFile(this, request);
  if (path) {
#ifdef PRODEX_HAVE_EMBEDDED
    // The save dialog asked before a file was chosen over an existing one.
    const auto written = writeEmbeddedDocument(EmbeddedDocument::Template, state_.options.language,
                                               QFile::encodeName(*path).toStdString(), true);
    confirmWritten(written.ok(), *path, QString::fromUtf8(written.detail));
#else
    showMessageDialog(this, missingDocumentsText(state_.options.language), units_);
#endif
  }
  QDir::setCurrent(saved);
}

void MainWindow::writeGuide(int which) {
  const QString saved = QDir::currentPath();
#ifdef PRODEX_HAVE_EMBEDDED
  // Any value other than the formatting guide writes the preparation guide.
  const EmbeddedDocument doc = which == kFormattingGuide ? EmbeddedDocument::Formatting : EmbeddedDocument::Preparation;
  const QString name = QString::fromStdString(embeddedFileName(doc, state_.options.language));
  // The guides have fixed names: an earlier guide of that name is replaced.
  const auto written = writeEmbeddedDocument(doc, state_.options.language, QFile::encodeName(name).toStdString(), true);
  // The name is bare, so the guide is written into the current directory.
  confirmWritten(written.ok(), name, QString::fromUtf8(written.detail));
#else
  (void)which;
  showMessageDialog(this, missingDocumentsText(state_.options.language), units_);
#endif
  QDir::setCurrent(saved);
}

void MainWindow::validate() {
  const QString saved = QDir::currentPath();
  const FileRequest request{QStringLiteral("Select Form"), saved, QStringLiteral("Word DOC (*.doc *.docx)"),
                            QStringLiteral("doc")};
  const std::optional<QString> path = dialogs_.openFile(this, request);
  if (path) runValidation(*path);
  QDir::setCurrent(saved);
}

void MainWindow::runValidation(const QString& path) {
  // running_ is set before the filter goes on, so the filter drops input from the very first
  // event.
  running_ = true;
  // Installed on the whole application, so input to any child of this window is seen before it is
  // delivered.
  qApp->installEventFilter(this);
  setBusy(true);
  // The word processor is made once, on the first local run, and kept. Server runs never make one,
  // and a null factory leaves it null.
  if (serverAddress_.isEmpty() && !wordProcessor_ && makeWordProcessor_) wordProcessor_ = makeWordProcessor_();
  // Reset first, so a run that throws leaves a default result behind.
  lastRun_ = RunResult{};
  try {
    if (!serverAddress_.isEmpty())
      lastRun_ = runThroughServer(QFile::encodeName(path).toStdString());
    else
      lastRun_ = runProposal(wordProcessor_.get(), state_.options, *this, QFile::encodeName(path).toStdString());
  } catch (const std::exception& e) {
    // The window must come back whatever a backend does (the run has closed
    // its document).
    resetProgress();
    // The cursor comes back before the error box, so the box does not show a wait cursor.
    setBusy(false);
    showErrorBox(toCp1251(wordsText(state_.options.language, Words::RunStopped) + QString::fromUtf8(e.what())));
    showInstructions();
  }
  // After an exception this call finds busy_ already false and does nothing.
  setBusy(false);
  // Clicks and keys that arrived while the run worked are dropped here, not
  // carried out afterwards.
  QCoreApplication::processEvents();
  // The filter comes off only after the pending input has been dropped.
  qApp->removeEventFilter(this);
  running_ = false;
  // Findings replace the instructions only when the run checked its file and found at least one
  // error or warning; 0 errors and 2 warnings still shows them.
  if (checkedItsFile(lastRun_) && lastRun_.errorCount + lastRun_.warningCount > 0) showFindings(lastRun_);
  // A close asked for during the run is carried out now that the run is over.
  if (closeAfterRun_) close();
}

// The run made by the service, told as a local run tells it. The service
// sends no steps: the bar stands still until the answer comes.
RunResult MainWindow::runThroughServer(const std::string& path) {
  const Language L = state_.options.language;
#ifdef PRODEX_HAVE_REMOTE
  // The file's path stands in the panel while the service works.
  showStatus(utf8ToCp1251(path));
  ServerAccess access{serverAddress_.toStdString(), {}};
  if (!serverTokenFile_.isEmpty()) {
    TokenResult token = readTokenFile(QFile::encodeName(serverTokenFile_).toStdString());
    // An unreadable token file stops the run before any request is sent. The failure is told as a
    // failed run, with the file named in the detail.
    if (!token) {
      RunResult r;
      r.trouble = RunTrouble::Failed;
      r.troubleDetail = "the token file " + serverTokenFile_.toStdString() + ": " + token.detail();
      showErrorBox(toCp1251(wordsText(L, Words::ServerRunFailed) + QString::fromStdString(r.troubleDetail) +
                            wordsText(L, Words::ServerNothingWritten)));
      showInstructions();
      return r;
    }
    access.token = token.take();
  }
  RunResult r = prodex::runThroughServer(access, state_.options, path);
  // The bar is cleared as soon as the answer arrives, before any message is shown.
  resetProgress();
  if (r.trouble != RunTrouble::None) {
    // Nothing was written: the copy and the mark come only with a result.
    showErrorBox(toCp1251(wordsText(L, Words::ServerRunFailed) + QString::fromUtf8(r.troubleDetail) +
                          wordsText(L, Words::ServerNothingWritten)));
  } else if (r.openFailure != OpenFailure::None) {
    showErrorBox(cannotOpenText(L));
  } else {
    // The service's message tells what it wrote; what was written here may differ.
    std::string message = r.message;
    // When the service checked the file but the copy was not written here, the reason is added to
    // the service's message.
    if (r.outcome == RunOutcome::Checked && !r.copySaved)
      message += toCp1251(wordsText(L, Words::ServerCopyNotWritten) + QString::fromUtf8(r.copyWrite.detail));
    // A mark failure is added only when it was due, marking is on, and the message does not
    // already contain that detail, so the same reason is not told twice.
    if (r.markDue && state_.options.markFile && !r.markSaved &&
        message.find(utf8ToCp1251(r.markWrite.detail)) == std::string::npos)
      message += toCp1251(wordsText(L, Words::ServerMarkNotWritten) + QString::fromUtf8(r.markWrite.detail));
    showMessage(message);
  }
  showInstructions();
  return r;
#else
  (void)path;
  showErrorBox(noWordProcessorText(L));
  return RunResult{};
#endif
}

// The findings with where each points, and the marked copy to open.
void MainWindow::showFindings(const RunResult& run) {
  const Language L = state_.options.language;
  const QString copyPath = QFile::decodeName(QByteArray::fromStdString(run.copyPath));
  const bool copySaved = run.copySaved;
  QString text = wordsText(L, Words::ErrorCount) + QString::number(run.errorCount) + wordsText(L, Words::WarningCount) +
                 QString::number(run.warningCount) + QLatin1Char('\n');
  // The copy's path is listed only when the copy was saved.
  if (copySaved) text += wordsText(L, Words::MarkedCopyAt) + copyPath + QLatin1Char('\n');
  text += QString::fromStdString(findingsListText(L, run.findings));
  setPanelText(text);
  // The list starts at its top, not wherever the last text was scrolled to.
  panel_->verticalScrollBar()->setValue(0);
  findingsShown_ = true;
  copyPath_ = copyPath;
  // Without a saved copy the button stays hidden and the panel keeps its full height.
  if (!copySaved) return;
  openCopy_->setText(wordsText(L, Words::OpenMarkedCopy));
  // As wide as its words need in this font, the style's margins included.
  QStyleOptionButton option;
  option.initFrom(openCopy_);
  option.text = openCopy_->text();
  const QSize needed = openCopy_->style()->sizeFromContents(
      QStyle::CT_PushButton, &option, openCopy_->fontMetrics().size(Qt::TextShowMnemonic, option.text), openCopy_);
  // At least 90 units wide, which is 135 pixels at 96 dpi, or the text's needed width plus 4 units
  // when that is wider.
  const int width = std::max(units_.x(90), needed.width() + units_.x(4));
  const QRect panel = units_.rect(6, 65, 378, 175);
  panel_->setGeometry(units_.rect(6, 65, 378, 160));
  // right() is left + width - 1, so adding 1 and taking away the width lines the button's right
  // edge up with the full panel's right edge. The top, at 226 units, sits one unit below the
  // shortened panel, which ends at 65 + 160 = 225.
  openCopy_->setGeometry(panel.right() + 1 - width, units_.rect(6, 226, 1, 12).top(), width, units_.y(12));
  openCopy_->show();
}

// A command brings the instructions back, as before the run.
void MainWindow::leaveFindings() {
  // Does nothing unless findings are on show, so ordinary commands keep their own panel text.
  if (!findingsShown_) return;
  findingsShown_ = false;
  openCopy_->hide();
  panel_->setGeometry(units_.rect(6, 65, 378, 175));
  showInstructions();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Input is dropped only during a run, and only for this window and widgets inside it. A dialog
  // opened during the run is a window of its own, so it stays usable.
  if (running_ && isUserInput(event->type()) && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w == this || w->window() == this) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A close request during a run (the session ending) waits for the run,
  // whose document must be closed first.
  if (running_) {
    // The ignored event keeps the window open; runValidation calls close() again once the run has
    // ended.
    closeAfterRun_ = true;
    event->ignore();
    return;
  }
  event->accept();
  // closed is what ends runMainWindow's loop, and it is emitted only when a close is accepted.
  emit closed();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Esc does not close the window; only Quit, the close box and Alt+F4 do.
  if (event->key() == Qt::Key_Escape) {
    // Accepted and not passed on, so Esc neither closes nor reaches the parent.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

int runMainWindow(WordProcessorFactory wordProcessor, FileDialogs& dialogs,
                  const std::function<void(MainWindow&)>& shown) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Made before the window, in the enclosing scope, so the title font outlives the window.
  TitleFont titleFont(screen ? qRound(screen->logicalDotsPerInchY()) : 96);
  {
    MainWindow window(std::move(wordProcessor), dialogs, titleFont.font());
    QEventLoop loop;
    // Queued, so the loop quits from its own dispatch after closeEvent has returned.
    QObject::connect(&window, &MainWindow::closed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    centreOnScreen(&window);
    window.show();
    window.activateWindow();
    window.showInstructions();
    // shown lets a caller act on the visible window. If it closes the window, the loop is never
    // entered.
    if (shown) shown(window);
    if (window.isVisible()) loop.exec();
  }
  // The window is destroyed at the end of the block, before the title font.
  return 0;
}

}  // namespace prodex::app
