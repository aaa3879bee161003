#include "app/check/check_suite.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vorlent {

namespace {

// A printed state of the largest map `run` holds is well below this.
constexpr std::size_t kMaxRunOutput = std::size_t{1} << 30;
// Long enough for this program's own interrupt handler to have run.
constexpr std::chrono::milliseconds kInterruptSeen{200};

// What the workers share: the next run to start, the runs of each case so
// far and the results judged.
struct SuiteState {
  const std::vector<CheckCase>& cases;
  const SuitePlan& plan;
  const std::atomic<bool>& stop;
  std::atomic<std::size_t> next{0};
  std::vector<std::vector<TracerRun>> runs;  // by case, then tracer
  std::vector<std::atomic<std::size_t>> runs_done;
  std::mutex mutex;
  std::condition_variable judged;
  std::vector<CaseResult> results;
  std::vector<bool> ready;
  std::size_t workers_left = 0;

  SuiteState(const std::vector<CheckCase>& c, const SuitePlan& p, const std::atomic<bool>& s)
      : cases(c), plan(p), stop(s), runs(c.size()), runs_done(c.size()), results(c.size()), ready(c.size(), false) {
    for (auto& r : runs) r.resize(p.tracers.size());
  }

  void Work() {
    const std::size_t tracers = plan.tracers.size();
    ChildLimits limits;
    limits.max_out = kMaxRunOutput;
    limits.timeout = plan.judge.timeout;
    limits.stop = &stop;
    limits.err_kept = ErrKept::kHead;  // run says why it refused first
    for (std::size_t item; !stop.load() && (item = next.fetch_add(1)) < cases.size() * tracers;) {
      const std::size_t k = item / tracers, t = item % tracers;
      TracerRun& run = runs[k][t];
      run.tracer = plan.tracers[t];
      run.child = RunChild(RunArguments(plan.program, cases[k], run.tracer), limits);
      // On Windows the console's Ctrl-C reaches the runs and this program
      // together, the runs perhaps first (on POSIX it reaches them from
      // this program's handler): a run it ended is one the suite did not
      // finish once that handler has seen it.
      if (run.child.interrupted && !stop.load()) std::this_thread::sleep_for(kInterruptSeen);
      if (stop.load()) run.child.stopped = true;
      if (runs_done[k].fetch_add(1) + 1 != tracers) continue;
      // The last run of the case judges it, and its outputs go.
      CaseResult result = JudgeCase(cases[k], runs[k], plan.judge);
      std::vector<TracerRun>().swap(runs[k]);
      const std::lock_guard<std::mutex> lock(mutex);
      results[k] = std::move(result);
      ready[k] = true;
      judged.notify_one();
    }
    const std::lock_guard<std::mutex> lock(mutex);
    --workers_left;
    judged.notify_one();
  }
};

}  // namespace

std::vector<std::string> RunArguments(const std::string& program, const CheckCase& c, const std::string& tracer) {
  std::vector<std::string> argv{program, "run"};
  if (!tracer.empty()) argv.insert(argv.end(), {"--tracer", tracer});
  // After "--" a scenario whose name starts with a dash is no option.
  argv.insert(argv.end(), {"--", c.scenario});
  return argv;
}

std::vector<CaseResult> RunSuite(const std::vector<CheckCase>& cases, const SuitePlan& plan,
                                 const std::atomic<bool>& stop,
                                 const std::function<void(std::size_t, const CaseResult&)>& report) {
  SuiteState state(cases, plan, stop);
  const std::size_t items = cases.size() * plan.tracers.size();
  const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(std::max(plan.jobs, 1)), items);
  state.workers_left = workers;
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < workers; ++w) threads.emplace_back([&state] { state.Work(); });
  std::size_t reported = 0;
  {
    std::unique_lock<std::mutex> lock(state.mutex);
    while (reported < cases.size()) {
      state.judged.wait(lock, [&] { return state.ready[reported] || state.workers_left == 0; });
      if (!state.ready[reported]) break;  // every worker has stopped: the rest did not finish
      // The report writes; the workers go on judging meanwhile.
      const std::size_t k = reported++;
      lock.unlock();
      report(k, state.results[k]);
      lock.lock();
    }
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t k = reported; k < cases.size(); ++k) {
    if (!state.ready[k]) state.results[k] = CaseResult{};  // skipped
    report(k, state.results[k]);
  }
  return std::move(state.results);
}

}  // namespace vorlent
