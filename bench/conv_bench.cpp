// zemconv at the scale of a large export: 100,000 vCards and 200,000 CSV rows imported into an
// empty folder by the real program, with its time and its peak memory beside the file's size. The
// book takes 9,999 of them; every further person is checked against the whole book and refused.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/bench.h"

namespace zem::bench {
namespace {

namespace fs = std::filesystem;

std::string six_digits(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", number);
  return text;
}

std::string cards(int count) {
  std::string out;
  for (int k = 1; k <= count; ++k) {
    const std::string number = six_digits(k);
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:L" + number + ";Ann;;;\r\nFN:Ann L" + number +
           "\r\nORG:Example Trading\r\nTEL;TYPE=WORK:555-" + number + "\r\nEMAIL:ann" + number +
           "@example.com\r\nNOTE:met at the fair\r\nEND:VCARD\r\n";
  }
  return out;
}

std::string rows(int count) {
  std::string out = "first_name,last_name\r\n";
  for (int k = 1; k <= count; ++k) out += "F,L" + six_digits(k) + "\r\n";
  return out;
}

struct Run {
  double ms = 0;
  double peak_mb = 0;
};

// Runs zemconv with the arguments in the folder, its output thrown away.
Run run_zemconv(const fs::path& folder, const std::string& format, const std::string& file) {
  const std::string program = std::string(build_dir()) + "/zemconv";
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (::chdir(folder.c_str()) != 0 || null < 0) ::_exit(127);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(program.c_str(), "zemconv", "import", format.c_str(), file.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  Run run{milliseconds_since(start), static_cast<double>(usage.ru_maxrss) / 1024};
  // 1: people were refused, as the book holds 9,999 at most.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) throw std::runtime_error("zemconv failed");
  return run;
}

void report_import(const std::string& what, const std::string& format, const std::string& text) {
  char pattern[] = "/tmp/zem-conv-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  const fs::path folder = pattern;
  std::ofstream(folder / "in.txt", std::ios::binary) << text;
  const Run run = run_zemconv(folder, format, "in.txt");
  fs::remove_all(folder);
  const double file_mb = static_cast<double>(text.size()) / (1024 * 1024);
  report("zemconv import of " + what, run.ms, "ms", "target under 2,000 ms for 100,000 cards");
  char reference[80];
  std::snprintf(reference, sizeof reference, "the file is %.1f MB; target within a few times that",
                file_mb);
  report("zemconv peak memory importing " + what, run.peak_mb, "MB", reference);
}

ZEM_BENCHMARK(zemconv_import) {
  report_import("100,000 vCards", "vcard", cards(100'000));
  report_import("200,000 CSV rows", "csv", rows(200'000));
}

}  // namespace
}  // namespace zem::bench
