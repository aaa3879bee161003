// The run-time error model: every error has a number and a description.
#pragma once

#include <exception>
#include <string>

namespace vorlent {

// The numbers the game can raise; file errors carry the loader's own.
enum class ErrorNumber : int {
  Overflow = 6,
  OutOfMemory = 7,
  IndexOutOfRange = 9,
  FileNotFound = 53,
  FileAccess = 75,
};

// Standard description of an error number ("Overflow" for 6, ...).
const char* ErrorDescription(ErrorNumber number);

// A run-time error. It ends the run unless a routine's own handler takes it.
class RunError : public std::exception {
 public:
  explicit RunError(ErrorNumber number);
  RunError(ErrorNumber number, std::string description);

  ErrorNumber number() const { return number_; }
  int code() const { return static_cast<int>(number_); }
  const std::string& description() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  ErrorNumber number_;
  std::string description_;
};

// Raises the error with its standard description.
[[noreturn]] void ThrowRunError(ErrorNumber number);

// The toolkit's report of an error nothing handled: "Run-time error 6: Overflow".
std::string UnhandledErrorReport(const RunError& error);

}  // namespace vorlent
