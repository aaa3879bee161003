// The view window's status line and marks: the frame shown, the cell and
// tank pointed at, notes, and the last second's costs.
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <algorithm>

#include "ai/route_trace.h"
#include "app/view/frame_strip.h"
#include "app/view/frm_view.h"
#include "shell/route_palette.h"
#include "sim/frame_step.h"

namespace vorlent {

namespace {

constexpr int kNoteMs = 6000;  // how long a note stays in the status line

// Below 1000 the value is shown whole, from there on in microseconds with one decimal: 850 gives
// "850 ns", 12345 gives "12.3 µs".
QString Nanoseconds(double ns) {
  if (ns < 1000) return QString::number(ns, 'f', 0) + " ns";
  return QString::number(ns / 1000, 'f', 1) + " µs";
}

// Why the wave of `tank` does not show, when it does not.
QString WaveNote(const World& world, i16 tank) {
  // Tested before the grid, because "none yet" would promise a wave to a tank that the AI does not
  // trace.
  if (tank < kFirstTracedTank) {
    return ": not traced by the AI (it traces tanks " + QString::number(kFirstTracedTank) + " to " +
           QString::number(kTanks) + ")";
  }
  if (!world.RouteTable(tank).Grid.exists()) return ": none yet (traced in every frame from the first on)";
  return "";
}

// The tank's cell of a wave that has one, when no scan reached a cell beside
// it: the wave ran out of scans or of cells first.
QString WaveStopNote(const World& world, i16 tank) {
  // The range test comes first so that RouteTable is not asked for tank 0, which stands for no
  // wave.
  if (!world.RouteTable.InRange(tank) || !world.RouteTable(tank).Grid.exists()) return "";
  const ByteGrid& grid = world.RouteTable(tank).Grid;
  // Looks for the cell marked as the tank's. The first one found settles the answer, since both
  // outcomes below return from inside the loops.
  for (std::int32_t c = 1; c <= world.MapWidth; ++c) {
    for (std::int32_t r = 1; r <= world.MapHeight; ++r) {
      const std::uint8_t* code = grid.Find(c, r);
      if (code == nullptr || *code != kGridTank) continue;
      // Only the four cells sharing a side count as neighbours, not the diagonals. One that is the
      // target or holds a distance means the wave did arrive.
      for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const std::uint8_t* next = grid.Find(c + dc, r + dr);
        if (next != nullptr && (*next == kGridTarget || IsGridDistance(*next))) return "";
      }
      // The figure is the largest distance found in the grid: if that is 12, the note says the
      // wave stopped at 12 scans.
      return "  wave stopped at " + QString::number(LargestRouteDistance(grid)) + " scans before reaching tank " +
             QString::number(tank);
    }
  }
  return "";
}

// The tank at the pointer: its number, team and whether it is alive.
QString TankNote(const World& world, i16 tank) {
  // An invalid number adds nothing, so over a cell without a tank the line ends after the cell's
  // own text.
  if (!world.TankTable.InRange(tank)) return "";
  const Tank& t = world.TankTable(tank);
  return "; tank " + QString::number(tank) + " (team " + QString::number(t.Team) +
         (t.Alive != 0 ? "" : ", dead: respawn in " + QString::number(t.RespawnTimer) + " frames") + ")";
}

QString CellNote(const World& world, i16 wave_tank, int col, int row) {
  const std::uint8_t* tile = world.Map.Find(col, row);
  QString text = "column " + QString::number(col) + ", row " + QString::number(row) + ": tile " +
                 (tile != nullptr ? QString::number(*tile) : QString("none"));
  // Without a wave to read, the text ends with the tile; the same goes below for a cell that the
  // grid does not have.
  if (!world.RouteTable.InRange(wave_tank) || !world.RouteTable(wave_tank).Grid.exists()) return text;
  const std::uint8_t* code = world.RouteTable(wave_tank).Grid.Find(col, row);
  if (code == nullptr) return text;
  switch (*code) {
    case kGridWall: return text + ", a wall to the wave";
    case kGridOpen: return text + ", not reached";
    case kGridTank: return text + ", the tank's cell";
    case kGridTarget: return text + ", the target";
    // Any byte that is none of the four marks above is shown as a distance.
    default: return text + ", distance " + QString::number(*code);
  }
}

}  // namespace

// Only the position and the tank number are kept, not the text. ComposeStatus looks the cell up
// again each time, so the line follows the world while the pointer rests. Column 0 means no cell.
void FrmView::Hover(int col, int row, i16 tank) {
  hover_col_ = col;
  hover_row_ = row;
  hover_tank_ = tank;
  ComposeStatus();
}

void FrmView::UpdateMarks() {
  if (strip_ == nullptr) return;
  // Playing gives an empty badge; when stopped, a run-time error goes before "paused".
  const QString badge = playing_ ? QString() : session_.failure() ? "stopped: run-time error" : "paused";
  const std::string note =
      session_.failure() ? "run-time error " + std::to_string(session_.failure()->number) : std::string();
  strip_->Show(&view_->shown_world(), view_->shown_frame(), wave_tank_, note, badge);
}

// Needs the central widget and its layout in place, as the label is added at the layout's end.
void FrmView::CreateStatusLine() {
  // Under the picture rather than in a status bar: the frame shown and the
  // cell pointed at, then the last second's costs.
  status_ = new QLabel(centralWidget());
  status_->setObjectName("lblStatus");
  status_->setFocusPolicy(Qt::NoFocus);
  status_->setWordWrap(true);
  // Room for the four lines that ComposeStatus can fill: the frame, the cell, the last second and
  // the costs per frame. Chrome() counts this minimum height when it sizes the window.
  status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 4 + 4);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  centralWidget()->layout()->addWidget(status_);
  UpdateStatistics();
}

void FrmView::Note(const QString& note) {
  // A note is news: it goes after a few seconds.
  note_ = note;
  // Each note, an empty one too, gets a new number, and a timer clears only the note it was
  // started for. If note 1 is replaced by note 2 after 3 seconds, the first timer finds 2 instead
  // of 1 and leaves the newer note its full time.
  ++note_serial_;
  if (!note.isEmpty()) {
    QTimer::singleShot(kNoteMs, this, [this, serial = note_serial_] {
      if (serial == note_serial_) Note("");
    });
  }
  ComposeStatus();
}

// Builds the whole text from the fields on each call, so callers update their field first. Until
// CreateStatusLine has run there is no label and the call does nothing.
void FrmView::ComposeStatus() {
  if (status_ == nullptr) return;
  QString line = "frame " + QString::number(view_->shown_frame());
  if (session_.failure()) {
    line += "  stopped: run-time error " + QString::number(session_.failure()->number);
  } else if (!playing_) {
    line += "  paused";
  }
  if (wave_tank_ != 0)
    line += "  wave of tank " + QString::number(wave_tank_) + WaveNote(view_->shown_world(), wave_tank_) +
            WaveStopNote(view_->shown_world(), wave_tank_);
  // The zoom is shown as a whole percentage: 0.67 gives "67%".
  line += "  zoom " + QString::number(view_->zoom() * 100, 'f', 0) + "%" + (fit_ ? " (fit)" : "");
  if (!note_.isEmpty()) line += "  -  " + note_;
  line += "\n";
  line +=
      hover_col_ != 0
          ? CellNote(view_->shown_world(), wave_tank_, hover_col_, hover_row_) +
                TankNote(view_->shown_world(), hover_tank_)
          : QString("point at a cell for its column, row, tile and tank; drag to move, Ctrl+wheel to zoom; F1: keys");
  // The figures are the text stored by UpdateStatistics, so moving the mouse rewrites the line
  // without touching the measured second.
  status_->setText(line + "\n" + statistics_);
}

void FrmView::UpdateStatistics() {
  // The time really elapsed is used, as a timer can fire late: 250 ms of running in 1.25 s is
  // 20.0%. The lower bound of 1 ns keeps the divisions below from dividing by zero.
  const double elapsed_ns = std::max<double>(static_cast<double>(second_.nsecsElapsed()), 1.0);
  second_.restart();
  const PhaseCosts costs = session_.TakePhaseCosts();
  const WorldView::PaintCost paint = view_->TakePaintCost();
  QString text = "last second: " + QString::number(frames_in_second_) + " frames, running " +
                 QString::number(100.0 * static_cast<double>(step_ns_) / elapsed_ns, 'f', 1) + "%, painting " +
                 QString::number(100.0 * static_cast<double>(paint.ns) / elapsed_ns, 'f', 1) + "% (" +
                 QString::number(paint.pictures) + " pictures)";
  // A second without frames, as when paused, has no average; the test also keeps the divisor from
  // being zero.
  if (costs.frames > 0) {
    text += "\nper frame:";
    for (int k = 0; k < kViewPhases; ++k) {
      text +=
          QString(" ") + kFramePhaseNames[static_cast<std::size_t>(k)] + " " +
          Nanoseconds(static_cast<double>(costs.ns[static_cast<std::size_t>(k)]) / static_cast<double>(costs.frames));
    }
  }
  statistics_ = text;
  // Cleared together with the restart of `second_` above, so that frames and time cover the same
  // span.
  frames_in_second_ = 0;
  step_ns_ = 0;
  ComposeStatus();
}

QString FrmView::status_text() const { return status_->text(); }

QString FrmView::error_text() const { return error_->text(); }

}  // namespace vorlent
