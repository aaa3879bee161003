#include "app/bench/bench_platform.h"

namespace vorlent {

volatile std::sig_atomic_t g_bench_stop_requested = 0;

namespace {

constexpr std::chrono::seconds kTickInterval{1};

}  // namespace

BenchPlatform::BenchPlatform(std::int32_t& frame_count, int seconds_limit, FigureFormat format, std::FILE* out,
                             std::FILE* err)
    : HeadlessPlatform(err), frame_count_(frame_count), seconds_limit_(seconds_limit), format_(format), out_(out) {
  figures_.reserve(seconds_limit > 0 ? static_cast<std::size_t>(seconds_limit) : 3600);
}

void BenchPlatform::StartTicking() {
  ticking_ = true;
  next_tick_ = Clock::now() + kTickInterval;
}

void BenchPlatform::Yield() {
  if (!ticking_) return;
  if (g_bench_stop_requested) EndProgram(nullptr);
  const Clock::time_point now = Clock::now();
  if (now < next_tick_) return;
  ServeFigure(now);
  if (seconds_limit_ > 0 && static_cast<int>(figures_.size()) >= seconds_limit_) {
    EndProgram(nullptr);
  }
}

void BenchPlatform::ServeFigure(Clock::time_point now) {
  const std::int32_t figure = frame_count_;
  frame_count_ = 0;
  figures_.push_back(figure);
  if (format_ == FigureFormat::kJson) {
    std::fprintf(out_, "{\"second\": %zu, \"frames\": %d}\n", figures_.size(), static_cast<int>(figure));
  } else {
    std::fprintf(out_, "%d\n", static_cast<int>(figure));
  }
  std::fflush(out_);
  // Like a window timer: keep the one-second rhythm, but after a long stall
  // start afresh instead of serving the missed seconds back to back.
  next_tick_ += kTickInterval;
  if (next_tick_ <= now) next_tick_ = now + kTickInterval;
}

}  // namespace vorlent
