// The one error type of the desk suite. Every failure of the layer and of the programs is raised as
// a console::Error and ends the program through the error ending (lifecycle.h).
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace console {

// Error codes with the numbers users know from the messages.
enum class ErrorCode : int {
  illegal_function_call = 5,
  device_timeout = 24,
  device_fault = 25,
  out_of_paper = 27,
  field_overflow = 50,
  bad_file_number = 52,
  file_not_found = 53,
  bad_file_mode = 54,
  file_already_open = 55,
  device_io_error = 57,
  disk_full = 61,
  bad_record_number = 63,
  bad_file_name = 64,
  too_many_files = 67,
  permission_denied = 70,
  path_file_access_error = 75,
  path_not_found = 76,
  // Not errors of the table but endings that take the same path.
  break_key = 1000,  // Ctrl+C during a line entry: "*Break*"
  stop = 1001,       // stop_program: "STOP"
};

// The message of a code, exactly as the error ending shows it.
std::string_view error_message(ErrorCode code);

// The place in the source a failure was raised from, filled in by the compiler at the call.
struct SourcePlace {
  const char* file = "";
  unsigned line = 0;
  static constexpr SourcePlace here(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

class Error : public std::exception {
 public:
  Error(ErrorCode code, SourcePlace where) : code_(code), where_(where) {}
  ErrorCode code() const { return code_; }
  std::string_view message() const { return error_message(code_); }
  const SourcePlace& where() const { return where_; }
  // The failing place as two groups of four upper-case hex digits, "1A2B:0C07": a hash of the
  // source file name and the line number.
  std::string address() const;
  const char* what() const noexcept override { return error_message(code_).data(); }

 private:
  ErrorCode code_;
  SourcePlace where_;
};

[[noreturn]] void raise(ErrorCode code, SourcePlace where = SourcePlace::here());

// Thrown to end a program without the error ending: the end of a test's key script, a hand-off in
// a test, or a termination signal. Carries the exit status.
struct ProgramEnd {
  int status;
};

}  // namespace console
