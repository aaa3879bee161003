// `ai_test bench --pin CPU`: the bench's one thread stays on one CPU, so the
// scheduler does not move it between caches and clock domains mid-run.
#pragma once

#include <string>

namespace vorlent {

// Binds the calling thread to `cpu`. False with the reason in `error` when
// the CPU does not exist or this process may not run on it.
bool PinToCpu(int cpu, std::string& error);

}  // namespace vorlent
