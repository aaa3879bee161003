#include "shell/frm_main.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

#include "shell/frm_about.h"
#include "shell/qt_platform.h"
#include "shell/twips.h"
#include "shell/widgets.h"
#include "shell/window_place.h"

namespace vorlent {

namespace {

const QColor kMenuStrip(128, 128, 255);

// One menu label with its outline, inside the strip.
ButtonLabel* AddMenuButton(const char* name, const char* outline_name, const QString& text, int left_twips,
                           QWidget* strip) {
  auto* label = new ButtonLabel(text, strip);
  label->setObjectName(name);
  label->setGeometry(TwipRect(left_twips, 60, 1335, 255));
  auto* outline = new ShapeWidget(ShapeWidget::Kind::kRectangle, kButtonOutline, strip);
  outline->setObjectName(outline_name);
  outline->setGeometry(label->geometry());
  return label;
}

}  // namespace

FrmMain::FrmMain(World& world, Platform& platform, std::string app_path)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      app_path_(std::move(app_path)),
      run_(world, platform, FrameCount) {
  setObjectName("frmMain");
  setWindowTitle("AI_Test");
  setFixedSize(Px(9600), Px(7095));

  auto* picMenu = new QWidget(this);
  picMenu->setObjectName("picMenu");
  picMenu->setGeometry(0, 0, Px(9600), Px(375));
  SetColours(*picMenu, kMenuStrip, Qt::black);

  ButtonLabel* mnuNewTest = AddMenuButton("mnuNewTest", "shpBtn0", "NewTest", 120, picMenu);
  ButtonLabel* mnuAbout = AddMenuButton("mnuAbout", "shpBtn2", "About", 1560, picMenu);
  ButtonLabel* mnuExit = AddMenuButton("mnuExit", "shpBtn4", "Exit", 8160, picMenu);
  connect(mnuNewTest, &ButtonLabel::clicked, this, &FrmMain::NewTestClick);
  connect(mnuAbout, &ButtonLabel::clicked, this, &FrmMain::AboutClick);
  // Any button, on the press: nothing of the program runs after it.
  connect(mnuExit, &ButtonLabel::pressed, this, [] { EndProcessNow(EXIT_SUCCESS); });

  auto* lnSep = new ShapeWidget(ShapeWidget::Kind::kLine, Qt::black, picMenu);
  lnSep->setObjectName("lnSep");
  lnSep->setGeometry(0, Px(360), Px(9600), 1);

  txtTimval_ = new QLineEdit(this);
  txtTimval_->setObjectName("txtTimval");
  txtTimval_->setGeometry(TwipRect(2040, 2520, 5295, 285));
  txtTimval_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // It shows the figure; typing into it would only garble it until the next
  // tick.
  txtTimval_->setReadOnly(true);

  tmrCheck_ = new QTimer(this);
  tmrCheck_->setObjectName("tmrCheck");
  tmrCheck_->setInterval(1000);
  // A coarse timer may fire 5% early or late, and the figure would be as far
  // off: it is the frames of one second.
  tmrCheck_->setTimerType(Qt::PreciseTimer);
  connect(tmrCheck_, &QTimer::timeout, this, &FrmMain::TickCheck);
  tmrCheck_->start();
}

FrmMain::~FrmMain() = default;

void FrmMain::Load() {
  MoveToScreenCentre(*this);  // right where there is no frame
  show();
  CentreOnceFramed(*this);
}

void FrmMain::closeEvent(QCloseEvent* event) {
  event->accept();
  EndProcessNow(EXIT_SUCCESS);
}

void FrmMain::TickCheck() {
  txtTimval_->setText(QString::number(FrameCount));
  FrameCount = 0;
}

// The test run shows its own boxes; a platform that must not exit leaves
// why the program ended in run_.ended.
void FrmMain::NewTestClick() { RunTest(run_, DefaultMapPath(app_path_)); }

void FrmMain::AboutClick() {
  if (!about_) about_ = std::make_unique<FrmAbout>();
  // The main window's dialog for the window manager: kept above it and
  // minimised only with it.
  about_->winId();
  if (about_->windowHandle() != nullptr) about_->windowHandle()->setTransientParent(windowHandle());
  about_->exec();
}

}  // namespace vorlent
