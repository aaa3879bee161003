// The platform of the headless bench: the headless platform whose yield
// serves the one-second figure (print FrameCount, clear it) the way the main
// window's timer does; message boxes go to `err`, no key is ever down.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "world/headless_platform.h"

namespace vorlent {

enum class FigureFormat { kText, kJson };

// Set from a signal handler: the bench stops at the next yield.
extern volatile std::sig_atomic_t g_bench_stop_requested;

class BenchPlatform : public HeadlessPlatform {
 public:
  using Clock = std::chrono::steady_clock;

  // `frame_count` is the loop's counter; `seconds_limit` 0 runs until a stop
  // is requested, otherwise the run stops at the first yield once that many
  // seconds of wall time have passed since StartTicking. Figures go to
  // `out`, boxes to `err`.
  BenchPlatform(std::int32_t& frame_count, int seconds_limit, FigureFormat format, std::FILE* out, std::FILE* err);

  // Starts the one-second rhythm; until then a yield serves nothing (the
  // map's load yields too, and its time is no part of any figure).
  void StartTicking();

  // Cheap unless a second is due: one clock read and one flag test. Ends
  // the program (asked to) when the time is up or a stop was asked, and also
  // when a figure could not be written (a reader that has gone away):
  // write_error() then holds the errno value.
  void Yield() override;

  // Called after each figure with the number served so far (sweep's
  // progress line); once a second, so it costs the frame loop nothing.
  void OnFigure(std::function<void(std::size_t)> listener) { on_figure_ = std::move(listener); }

  // The figures served so far, one per second.
  const std::vector<std::int32_t>& figures() const { return figures_; }
  int write_error() const { return write_error_; }

 private:
  void ServeFigure(Clock::time_point now);

  std::int32_t& frame_count_;
  int seconds_limit_;
  FigureFormat format_;
  std::FILE* out_;
  bool ticking_ = false;
  Clock::time_point next_tick_;
  Clock::time_point deadline_ = Clock::time_point::max();
  Clock::time_point next_event_;  // the earlier of the next tick and the deadline
  int write_error_ = 0;
  std::vector<std::int32_t> figures_;
  std::function<void(std::size_t)> on_figure_;
};

}  // namespace vorlent
