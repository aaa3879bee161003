// The platform of the headless bench: its yield serves the one-second
// figure (print FrameCount, clear it) the way the main window's timer does,
// message boxes go to stderr, no key is ever down.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "world/platform.h"

namespace vorlent {

enum class FigureFormat { kText, kJson };

// Set from a signal handler: the bench stops at the next yield.
extern volatile std::sig_atomic_t g_bench_stop_requested;

class BenchPlatform : public Platform {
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

  // Cheap unless a second is due: one clock read and one flag test. Throws
  // ProgramEnded{kExitOk} when the time is up or a stop was asked, and
  // ProgramEnded{kExitOutputFailed} when a figure could not be written (a
  // reader that has gone away): write_error() then holds the errno value.
  void Yield() override;
  void MessageBox(std::string_view text) override;
  std::uint16_t GetAsyncKeyState(std::int32_t virtual_key) override;
  [[noreturn]] void EndProgram(int status, const RunError* cause) override;

  // The figures served so far, one per second.
  const std::vector<std::int32_t>& figures() const { return figures_; }
  int write_error() const { return write_error_; }

 private:
  void ServeFigure(Clock::time_point now);

  std::int32_t& frame_count_;
  int seconds_limit_;
  FigureFormat format_;
  std::FILE* out_;
  std::FILE* err_;
  bool ticking_ = false;
  Clock::time_point next_tick_;
  Clock::time_point deadline_ = Clock::time_point::max();
  Clock::time_point next_event_;  // the earlier of the next tick and the deadline
  int write_error_ = 0;
  std::vector<std::int32_t> figures_;
};

}  // namespace vorlent
