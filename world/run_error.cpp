/*
 * Supplies the text of run-time errors: a RunError built from a number alone takes the standard
 * description, one given its own text keeps that, and the report prints either after the code.
 */
#include "world/run_error.h"

#include <utility>

namespace vorlent {

const char* ErrorDescription(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::Overflow: return "Overflow";
    case ErrorNumber::OutOfMemory: return "Out of memory";
    case ErrorNumber::IndexOutOfRange: return "Index out of range";
    case ErrorNumber::FileNotFound: return "File not found";
    case ErrorNumber::FileAccess: return "Path/File access error";
  }
  // Reached only by a value cast from an integer that matches no enumerator.
  return "Unknown error";
}

RunError::RunError(ErrorNumber number) : number_(number), description_(ErrorDescription(number)) {}

RunError::RunError(ErrorNumber number, std::string description)
    : number_(number), description_(std::move(description)) {}

void ThrowRunError(ErrorNumber number) { throw RunError(number); }

std::string UnhandledErrorReport(const RunError& error) {
  return "Run-time error " + std::to_string(error.code()) + ": " + error.description();
}

}  // namespace vorlent
