#include "shell/frm_main.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QTimer>
#include <new>

#include "shell/app_path.h"
#include "shell/frm_about.h"
#include "shell/qt_platform.h"
#include "shell/twips.h"
#include "shell/widgets.h"
#include "shell/window_place.h"
#include "sim/frame_step.h"
#include "world/map_loader.h"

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
      world_(world),
      platform_(platform),
      app_path_(std::move(app_path)) {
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
  connect(mnuExit, &ButtonLabel::pressed, this, [] { EndProcessNow(kExitOk); });

  auto* lnSep = new ShapeWidget(ShapeWidget::Kind::kLine, Qt::black, picMenu);
  lnSep->setObjectName("lnSep");
  lnSep->setGeometry(0, Px(360), Px(9600), 1);

  txtTimval_ = new QLineEdit(this);
  txtTimval_->setObjectName("txtTimval");
  txtTimval_->setGeometry(TwipRect(2040, 2520, 5295, 285));
  txtTimval_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  tmrCheck_ = new QTimer(this);
  tmrCheck_->setObjectName("tmrCheck");
  tmrCheck_->setInterval(1000);
  connect(tmrCheck_, &QTimer::timeout, this, &FrmMain::TickCheck);
  tmrCheck_->start();
}

FrmMain::~FrmMain() = default;

void FrmMain::Load() {
  MoveToScreenCentre(*this);
  show();
}

void FrmMain::closeEvent(QCloseEvent* event) {
  event->accept();
  EndProcessNow(kExitOk);
}

void FrmMain::TickCheck() {
  txtTimval_->setText(QString::number(FrameCount));
  FrameCount = 0;
}

void FrmMain::NewTestClick() {
  try {
    RunTest(DefaultMapPath(app_path_));
  } catch (const ProgramEnded& end) {
    // Only a platform that must not exit gets here; its run is over.
    ended_ = end;
    running_ = false;
  }
}

void FrmMain::RunTest(const std::string& path) {
  if (running_) {
    // A click during a run reloads the map into the same world and lets the
    // running loop go on, rather than nesting a second loop in its yield:
    // the same outcome without the stack growing by a run per click.
    if (!LoadMap(world_, platform_, path)) platform_.MessageBox(kCannotStartMessage);
    return;
  }
  if (!LoadMap(world_, platform_, path)) {
    platform_.MessageBox(kCannotStartMessage);
    return;
  }
  // A click served inside the load's yields may have started a run already,
  // or the program may have ended there; this click then has nothing to do.
  if (running_ || ended_) return;
  running_ = true;
  try {
    GameLoop(world_, platform_, FrameCount);
  } catch (const RunError& error) {
    // Nothing handles it: the standard report, then the program ends.
    platform_.MessageBox(UnhandledErrorReport(error));
    platform_.EndProgram(kExitRunError, &error);
  } catch (const std::bad_alloc&) {
    const RunError error(ErrorNumber::OutOfMemory);
    platform_.MessageBox(UnhandledErrorReport(error));
    platform_.EndProgram(kExitRunError, &error);
  }
}

void FrmMain::AboutClick() {
  if (!about_) about_ = std::make_unique<FrmAbout>();
  about_->exec();
}

}  // namespace vorlent
