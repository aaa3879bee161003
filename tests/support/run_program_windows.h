// Starting a child on Windows, for RunProgram (run_program.h): its
// standard output and error go to files, its standard input is NUL.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vorlent::testing {

// `arg` as the C runtime's parser of a command line reads it back.
inline std::string QuotedArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != arg.end() && *it == '\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      out.append(backslashes * 2, '\\');
      break;
    }
    if (*it == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    out += *it;
  }
  return out + "\"";
}

inline HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs argv[0] with the given arguments. A run that outlives `timeout` is
// ended and reported as timed out. A non-empty `working_dir` is the
// child's current folder. An exit code of an NTSTATUS error (a crash, an
// interrupt: 0xC0000000 and up) is reported as `signal`, with status -1.
// With a non-zero `interrupt_after` the child gets a Ctrl-Break once it has
// run that long: a console's Ctrl-C cannot be sent to one process alone.
// `interrupted` tells whether the event could be sent.
inline ProgramResult RunCaptured(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                                 const std::string& working_dir, std::chrono::milliseconds interrupt_after,
                                 bool* interrupted = nullptr) {
  TempDir dir;
  const std::string out_path = (dir.path() / "out").string(), err_path = (dir.path() / "err").string();
  ProgramResult result;
  std::string line;
  for (const std::string& a : argv) line += (line.empty() ? "" : " ") + QuotedArgument(a);
  const HANDLE in = InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = InheritableFile(out_path, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = InheritableFile(err_path, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child{};
  const DWORD flags = interrupt_after.count() > 0 ? CREATE_NEW_PROCESS_GROUP : 0;
  const BOOL started = CreateProcessA(argv[0].c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                      working_dir.empty() ? nullptr : working_dir.c_str(), &startup, &child);
  for (HANDLE h : {in, out, err}) CloseHandle(h);
  if (!started) {
    result.err = "cannot start " + argv[0];
    return result;
  }
  if (interrupt_after.count() > 0 &&
      WaitForSingleObject(child.hProcess, static_cast<DWORD>(interrupt_after.count())) == WAIT_TIMEOUT) {
    const bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.dwProcessId) != 0;
    if (interrupted != nullptr) *interrupted = sent;
    if (!sent) TerminateProcess(child.hProcess, 1);  // nothing to wait for
  }
  if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_TIMEOUT) {
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
    result.timed_out = true;
  }
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  if (!result.timed_out) {
    if (code >= 0xC0000000u) {
      result.signal = static_cast<int>(code);
    } else {
      result.status = static_cast<int>(code);
    }
  }
  result.out = ReadWhole(out_path);
  result.err = ReadWhole(err_path);
  return result;
}

}  // namespace vorlent::testing
