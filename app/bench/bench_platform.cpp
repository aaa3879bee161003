#include "app/bench/bench_platform.h"

#include <algorithm>
#include <cerrno>

namespace vorlent {

volatile std::sig_atomic_t g_bench_stop_requested = 0;

namespace {

constexpr std::chrono::seconds kTickInterval{1};

}  // namespace

BenchPlatform::BenchPlatform(std::int32_t& frame_count, int seconds_limit, FigureFormat format, std::FILE* out,
                             std::FILE* err)
    : HeadlessPlatform(err), frame_count_(frame_count), seconds_limit_(seconds_limit), format_(format), out_(out) {
  // An hour of figures up front keeps the first hour free of allocation;
  // a longer run grows the table as its seconds actually pass.
  figures_.reserve(seconds_limit > 0 && seconds_limit < 3600 ? static_cast<std::size_t>(seconds_limit) : 3600);
}

void BenchPlatform::StartTicking() {
  ticking_ = true;
  const Clock::time_point now = Clock::now();
  next_tick_ = now + kTickInterval;
  if (seconds_limit_ > 0) deadline_ = now + std::chrono::seconds(seconds_limit_);
  next_event_ = std::min(next_tick_, deadline_);
}

void BenchPlatform::Yield() {
  if (!ticking_) return;
  if (g_bench_stop_requested) EndProgram(nullptr);
  const Clock::time_point now = Clock::now();
  if (now < next_event_) return;
  if (now >= next_tick_) ServeFigure(now);
  // Wall time, not ticks: a frame longer than a second still stops the run
  // at the first yield after the limit.
  if (now >= deadline_) EndProgram(nullptr);
  next_event_ = std::min(next_tick_, deadline_);
}

void BenchPlatform::ServeFigure(Clock::time_point now) {
  const std::int32_t figure = frame_count_;
  frame_count_ = 0;
  figures_.push_back(figure);
  const int written = format_ == FigureFormat::kJson ? std::fprintf(out_, "{\"second\": %zu, \"frames\": %d}\n",
                                                                    figures_.size(), static_cast<int>(figure))
                                                     : std::fprintf(out_, "%d\n", static_cast<int>(figure));
  // A figure nobody receives (a closed pipe, a full disk) ends the run.
  if (written < 0 || std::fflush(out_) != 0) {
    write_error_ = errno != 0 ? errno : EIO;
    EndProgram(nullptr);
  }
  if (on_figure_) on_figure_(figures_.size());
  // Like a window timer: keep the one-second rhythm, but after a long stall
  // start afresh instead of serving the missed seconds back to back.
  next_tick_ += kTickInterval;
  if (next_tick_ <= now) next_tick_ = now + kTickInterval;
}

}  // namespace vorlent
