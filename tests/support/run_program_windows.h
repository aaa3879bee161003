// Starting a child on Windows, for RunProgram (run_program.h): its
// standard output and error go to files, its standard input is NUL.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ground/command_line_word.h"
#include "tests/support/temp_dir.h"

namespace vorlent::testing {

// The handle is inheritable so that a child can take it as a standard stream. Sharing both ways
// lets the file be opened elsewhere while this handle or the child's copy is still open.
inline HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// RunProgram's child with CreateProcess. A crash's or an interrupt's exit
// code (an NTSTATUS error, 0xC0000000 and up) is reported as `signal`,
// with status -1. The interrupt is a Ctrl-Break: a console's Ctrl-C cannot
// be sent to one process alone.
inline ProgramResult RunCaptured(const std::vector<std::string>& argv, const ChildSetUp& setup) {
  TempDir dir;
  const std::string out_path = (dir.path() / "out").string(), err_path = (dir.path() / "err").string();
  ProgramResult result;
  std::string line = CommandLineOf(argv);
  HANDLE in = INVALID_HANDLE_VALUE, input_write = INVALID_HANDLE_VALUE;
  if (setup.input != nullptr) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&in, &input_write, &inherit, 0)) return result;
    // The child must not inherit the write end: holding it, it would keep its own stdin open and
    // never see the end of the input.
    SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
  } else {
    in = InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
  }
  const HANDLE out = InheritableFile(out_path, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = InheritableFile(err_path, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child{};
  // A Ctrl-Break goes to a process group, so the child gets its own, whose id is the child's
  // process id.
  const DWORD flags = setup.interrupt_after.count() > 0 ? CREATE_NEW_PROCESS_GROUP : 0;
  const BOOL started =
      CreateProcessA(argv[0].c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                     setup.working_dir.empty() ? nullptr : setup.working_dir.c_str(), &startup, &child);
  // The child has its own copies by now. With the parent's read end closed, a write to a child
  // that has exited fails instead of blocking.
  for (HANDLE h : {in, out, err}) CloseHandle(h);
  if (setup.input != nullptr) {
    for (std::size_t at = 0; started && at < setup.input->size();) {
      DWORD n = 0;
      // At most 1 MiB a write: 2,500,000 bytes go as 1,048,576 twice, then 402,848.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(setup.input->size() - at, 1 << 20));
      if (!WriteFile(input_write, setup.input->data() + at, chunk, &n, nullptr) || n == 0) break;
      at += n;
    }
    CloseHandle(input_write);
  }
  if (!started) {
    result.err = "cannot start " + argv[0];
    return result;
  }
  // A child that ends before the interrupt is due gets none, and `interrupted` keeps the caller's
  // value.
  if (setup.interrupt_after.count() > 0 &&
      WaitForSingleObject(child.hProcess, static_cast<DWORD>(setup.interrupt_after.count())) == WAIT_TIMEOUT) {
    const bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.dwProcessId) != 0;
    if (setup.interrupted != nullptr) *setup.interrupted = sent;
    if (!sent) TerminateProcess(child.hProcess, 1);  // nothing to wait for
  }
  // The timeout counts from here, not from the start: with an interrupt after 2 s and a timeout of
  // 22 s, the kill comes at about 24 s.
  if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(setup.timeout.count())) == WAIT_TIMEOUT) {
    TerminateProcess(child.hProcess, 1);
    // TerminateProcess only begins the end; the output files are read after it is complete.
    WaitForSingleObject(child.hProcess, INFINITE);
    result.timed_out = true;
  }
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  if (!result.timed_out) {
    if (code >= 0xC0000000u) {
      // The cast makes these codes negative: 0xC0000005 becomes -1073741819, so test for non-zero.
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
