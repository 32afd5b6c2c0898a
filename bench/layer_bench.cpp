// The layer's own work: number texts both ways, and a sequential scan through the record files
// beside one plain read of the same file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "console/record_file.h"
#include "console/text.h"

namespace zem::bench {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Numbers as the programs meet them: counts, record numbers, dates, money, fractions, and a few
// in exponent form.
std::vector<double> sample_numbers() {
  // Each pass adds six numbers, so 6000 come back in all, with zero among them several times from
  // the pass where i is 0.
  std::vector<double> numbers;
  for (int i = 0; i < 1000; ++i) {
    numbers.push_back(i);
    numbers.push_back(-i * 37);
    numbers.push_back(910305 + i);
    numbers.push_back(i / 8.0);
    numbers.push_back(i * 12345.678);
    numbers.push_back(i * 1e-9);
  }
  return numbers;
}

// With 1,800,000 calls in 0.09 seconds this gives "20.0 million per second".
std::string per_second(double calls, double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f million per second", calls / seconds / 1e6);
  return text;
}

ZEM_BENCHMARK(number_texts) {
  const std::vector<double> numbers = sample_numbers();
  constexpr int rounds = 300;
  // The lengths are summed and looked at after the loops, so the calls have a result that is used
  // and cannot be dropped as dead work.
  std::size_t characters = 0;
  auto start = Clock::now();
  for (int round = 0; round < rounds; ++round) {
    for (double number : numbers) characters += console::text_of_number(number).size();
  }
  double seconds = seconds_since(start);
  double calls = static_cast<double>(numbers.size()) * rounds;
  report("text_of_number", seconds / calls * 1e9, "ns per call", per_second(calls, seconds));

  // The texts are made before the clock is set again, so formatting them is not part of the
  // parsing figure.
  std::vector<std::string> texts;
  for (double number : numbers) texts.push_back(console::text_of_number(number));
  texts.insert(texts.end(), {"&H1F", "&O777", " 12 34", "1.5E+3", "-.25", "1D-2", "abc"});
  double sum = 0;
  start = Clock::now();
  for (int round = 0; round < rounds; ++round) {
    for (const std::string& text : texts) sum += console::number_of_text(text);
  }
  seconds = seconds_since(start);
  calls = static_cast<double>(texts.size()) * rounds;
  report("number_of_text", seconds / calls * 1e9, "ns per call", per_second(calls, seconds));
  if (characters == 0 || sum == 0) std::printf("(no work was done)\n");
}

constexpr int scan_records = 100000;
constexpr int scan_record_length = 128;

// A file of records that all differ, in a fresh directory that is the current one while it lives.
class ScanFile {
 public:
  // The current directory is saved before anything changes it, because the destructor has to go
  // back there.
  ScanFile() : old_dir_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zem-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so pattern must be a writable string
    // and holds the real path only after this call.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    std::ofstream out("ZEMSCAN.FIL", std::ios::binary);
    std::string record(scan_record_length, ' ');
    for (int r = 1; r <= scan_records; ++r) {
      const std::string number = std::to_string(r);
      // One buffer serves all records. The numbers never get shorter as r grows, so each one fully
      // covers the one before, and the rest stays blank.
      record.replace(0, number.size(), number);
      out.write(record.data(), scan_record_length);
    }
  }
  ~ScanFile() {
    // The process steps out of the directory before it is deleted. The error_code form of
    // remove_all reports a failure without throwing, which a destructor must not do.
    std::filesystem::current_path(old_dir_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ScanFile(const ScanFile&) = delete;
  ScanFile& operator=(const ScanFile&) = delete;

 private:
  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
};

double best_of_three(double (*measure)()) {
  double best = measure();
  for (int run = 0; run < 2; ++run) best = std::min(best, measure());
  return best;
}

double scan_through_read_record() {
  console::open_record_file("ZEMSCAN.FIL", 1, scan_record_length);
  // The two widths, 8 and 120, add up to the record length of 128.
  console::declare_fields(1, {8, scan_record_length - 8});
  std::size_t seen = 0;
  const auto start = Clock::now();
  for (int r = 1; r <= scan_records; ++r) {
    console::read_record(1, r);
    // Every record starts with a digit in its first column, so each record read adds one and the
    // total must equal scan_records.
    seen += console::field(1, 0)[0] == ' ' ? 0 : 1;
  }
  const double seconds = seconds_since(start);
  console::close_file(1);
  if (seen != scan_records) throw std::runtime_error("the scan read wrong records");
  return seconds;
}

double plain_read() {
  const auto start = Clock::now();
  const int fd = ::open("ZEMSCAN.FIL", O_RDONLY);
  std::vector<char> content(static_cast<std::size_t>(scan_records) * scan_record_length);
  std::size_t done = 0;
  // A read may deliver less than asked, so each one continues at done. End of file, an error or a
  // failed open ends the loop early, and the size check below then throws.
  for (ssize_t n; done < content.size() &&
                  (n = ::read(fd, content.data() + done, content.size() - done)) > 0;) {
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  const double seconds = seconds_since(start);
  if (done != content.size()) throw std::runtime_error("the plain read came up short");
  return seconds;
}

ZEM_BENCHMARK(record_scan) {
  // Both measurements open the file by its bare name, so this object must outlive them.
  const ScanFile file;
  const double plain = best_of_three(plain_read);
  const double scan = best_of_three(scan_through_read_record);
  char reference[128];
  std::snprintf(reference, sizeof reference,
                "one plain read of the file %.2f ms, %.1fx; target within 10x", plain * 1e3,
                scan / plain);
  // The record count and length are spelled out in this name and have to change together with the
  // two constants.
  report("read_record scan of 100000 records of 128 bytes", scan * 1e3, "ms", reference);
}

}  // namespace
}  // namespace zem::bench
