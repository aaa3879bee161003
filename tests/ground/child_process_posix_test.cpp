// The one runner of other programs on POSIX, on small shell scripts: what
// compare --run needs of it (the child waited for, not its pipes; a group of
// its own that an interrupt reaches; the end of stderr kept) and what check
// needs (a time limit, a stop flag, many children from many threads, the
// start of stderr kept).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ground/child_output.h"
#include "ground/child_process.h"

namespace vorlent {
namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

ChildRun Shell(const std::string& script, ChildLimits limits = {}) {
  if (limits.max_out == 0) limits.max_out = 1 << 20;
  return RunChild({"sh", "-c", script}, limits);
}

TEST(RunChild, WaitsForTheChildNotForWhatItLeftHoldingItsOutput) {
  const auto start = steady_clock::now();
  const ChildRun run = Shell("sleep 30 & echo done");
  EXPECT_LT(steady_clock::now() - start, seconds(10));
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "done\n");
  EXPECT_FALSE(run.timed_out || run.stopped || run.interrupted);
}

TEST(RunChild, EndsTheChildAtItsTimeLimitOrOnceStopIsSet) {
  ChildLimits late;
  late.timeout = std::chrono::milliseconds(300);
  auto start = steady_clock::now();
  const ChildRun timed = Shell("echo begun; sleep 30", late);
  EXPECT_LT(steady_clock::now() - start, seconds(10));
  EXPECT_TRUE(timed.timed_out);
  EXPECT_EQ(timed.signal, SIGKILL);
  EXPECT_EQ(timed.out, "begun\n");
  EXPECT_FALSE(timed.interrupted);

  std::atomic<bool> stop{false};
  ChildLimits stoppable;
  stoppable.stop = &stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop.store(true);
  });
  start = steady_clock::now();
  const ChildRun stopped = Shell("sleep 30", stoppable);
  stopper.join();
  EXPECT_LT(steady_clock::now() - start, seconds(10));
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(stopped.timed_out || stopped.interrupted);
}

TEST(RunChild, OutputBeyondItsLimitEndsTheChildAndStderrKeepsTheEndAskedFor) {
  ChildLimits small;
  small.max_out = 1000;
  const ChildRun flood = RunChild({"sh", "-c", "while :; do echo xxxxxxxxxxxxxxxx; done"}, small);
  EXPECT_EQ(flood.error, "it wrote more than 1000 bytes");
  EXPECT_LE(flood.out.size(), 1000u);

  const std::string lines = "i=0; while [ $i -lt 20000 ]; do i=$((i+1)); echo line$i >&2; done";
  ChildLimits head;
  head.err_kept = ErrKept::kHead;
  const ChildRun first = Shell(lines, head);
  const ChildRun last = Shell(lines);
  for (const ChildRun* run : {&first, &last}) {
    EXPECT_EQ(run->status, 0);
    EXPECT_GT(run->err_bytes, 150'000u);
  }
  EXPECT_EQ(first.err.rfind("line1\nline2\n", 0), 0u);
  EXPECT_EQ(first.err.size(), kKeptErrorHeadBytes);
  EXPECT_TRUE(last.err.ends_with("line19999\nline20000\n"));
  EXPECT_LE(last.err.size(), 2 * kKeptErrorTailBytes);
}

TEST(RunChild, ManyChildrenAtOnceEachGetTheirOwnOutput) {
  constexpr int kChildren = 12;
  std::vector<ChildRun> runs(kChildren);
  std::vector<std::thread> threads;
  const auto start = steady_clock::now();
  for (int k = 0; k < kChildren; ++k)
    threads.emplace_back([&runs, k] { runs[k] = Shell("sleep 0.5; echo child" + std::to_string(k)); });
  for (std::thread& t : threads) t.join();
  // Side by side, not one after another.
  EXPECT_LT(steady_clock::now() - start, seconds(kChildren / 2));
  for (int k = 0; k < kChildren; ++k) EXPECT_EQ(runs[k].out, "child" + std::to_string(k) + "\n");
}

// Each child leads a group of its own, so that the terminal's Ctrl-C (sent
// to this program's group) reaches it once, handed on by this program, with
// whatever the child started.
TEST(RunChild, EachChildLeadsItsOwnGroupAndAnInterruptIsHandedToEvery) {
  const ChildRun group = Shell("echo $$; cut -d' ' -f5 /proc/$$/stat");
  const std::string pid = group.out.substr(0, group.out.find('\n'));
  EXPECT_EQ(group.out, pid + "\n" + pid + "\n");
  EXPECT_NE(pid, std::to_string(::getpgrp()));

  constexpr int kChildren = 3;
  std::vector<ChildRun> runs(kChildren);
  std::vector<std::thread> threads;
  const auto start = steady_clock::now();
  // The shell waits on a child of its own: the whole group must get it.
  for (int k = 0; k < kChildren; ++k) threads.emplace_back([&runs, k] { runs[k] = Shell("sleep 30; echo late"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  PassInterruptToChildren(SIGTERM);
  for (std::thread& t : threads) t.join();
  EXPECT_LT(steady_clock::now() - start, seconds(10));
  for (const ChildRun& run : runs) {
    EXPECT_TRUE(run.interrupted);
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace vorlent
