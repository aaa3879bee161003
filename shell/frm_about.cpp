#include "shell/frm_about.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include "shell/twips.h"
#include "shell/widgets.h"
#include "shell/window_place.h"

namespace vorlent {

namespace {

const QColor kTitleDark(0, 0, 128);
const QColor kTitleLight(0, 0, 192);
const char* const kCredits =
    "Tank AI test bench\n"
    "Times frames and routes\n"
    "See README.md";

QLabel* MakeText(const QString& text, const QColor& colour, const QRect& place, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(place);
  label->setFont(TahomaFont(11.25));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setAutoFillBackground(false);  // transparent, so the two tones overlap
  return label;
}

}  // namespace

FrmAbout::FrmAbout()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("frmAbout");
  setWindowTitle("About");
  setFixedSize(Px(4860), Px(2190));
  SetColours(*this, Qt::white, Qt::black);
  // A modal dialog, never a tool window: a window manager then offers no
  // minimise button, so it cannot vanish while it blocks its owner, and it
  // stays out of the task bar as its owner's dialog (see FrmMain::AboutClick).
  setAttribute(Qt::WA_X11NetWmWindowTypeDialog);
  setWindowModality(Qt::ApplicationModal);

  picMatrix_ = new QLabel(this);
  picMatrix_->setObjectName("picMatrix");
  picMatrix_->setGeometry(TwipRect(240, 240, 495, 495));
  picMatrix_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetColours(*picMatrix_, Qt::black, Qt::black);

  const std::array<QImage, kMatrixFrames> frames = MatrixFrames();
  for (int i = 0; i < kMatrixFrames; ++i) mtr_[i] = QPixmap::fromImage(frames[i]);

  // The light copies are made first so the dark ones lie over them.
  MakeText("Vorlent 1.0", kTitleLight, TwipRect(975, 255, 3015, 255), this)->setObjectName("lbl1");
  MakeText("Vorlent 1.0", kTitleDark, TwipRect(960, 240, 3015, 255), this)->setObjectName("lbl0");
  QLabel* light = MakeText(kCredits, kTitleLight, TwipRect(975, 615, 3840, 1080), this);
  light->setObjectName("lbl3");
  light->setWordWrap(true);
  QLabel* dark = MakeText(kCredits, kTitleDark, TwipRect(960, 600, 3735, 1095), this);
  dark->setObjectName("lbl2");
  dark->setWordWrap(true);

  auto* ok = new ButtonLabel("OK", this);
  ok->setObjectName("cmdOK");
  ok->setGeometry(TwipRect(3360, 1800, 1335, 255));
  auto* outline = new ShapeWidget(ShapeWidget::Kind::kRectangle, kButtonOutline, this);
  outline->setObjectName("shpBtn0");
  outline->setGeometry(ok->geometry());
  connect(ok, &ButtonLabel::clicked, this, &QDialog::accept);

  tmrMtr_ = new QTimer(this);
  tmrMtr_->setObjectName("tmrMtr");
  tmrMtr_->setInterval(100);
  connect(tmrMtr_, &QTimer::timeout, this, &FrmAbout::TickMtr);
  tmrMtr_->start();

  MoveToScreenCentre(*this);  // right where there is no frame
}

void FrmAbout::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_before_) return;  // later openings keep the place it has
  shown_before_ = true;
  CentreOnceFramed(*this);
}

void FrmAbout::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  QTimer::singleShot(0, this, [this] {
    if (!isVisible()) return;
    QWindow* owner = windowHandle() != nullptr ? windowHandle()->transientParent() : nullptr;
    if (owner != nullptr) owner->setWindowStates(owner->windowStates() & ~Qt::WindowMinimized);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
  });
}

void FrmAbout::TickMtr() {
  AnimIndex = static_cast<std::int16_t>(AnimIndex + 1);
  if (AnimIndex == kMatrixFrames) AnimIndex = 0;
  picMatrix_->setPixmap(mtr_[AnimIndex]);
}

}  // namespace vorlent
