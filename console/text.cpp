// Text slicing and comparison, and the conversions between single-precision numbers and their
// printed and typed forms.
#include "console/text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "console/error.h"

namespace console {

namespace {

constexpr int significant_digits = 7;

// A number as the printed form sees it: value = digits × 10^exponent, digits without trailing
// zeros.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

// The value as single precision; beyond the single-precision range it is clamped, and NaN, which
// no reading or arithmetic of the programs produces, is taken as 0.
float to_single(double value) {
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(
      std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The positive value rounded half up to 7 significant digits. The exact decimal expansion of the
// value is printed first, so the half-up decision looks at the true remainder.
DecimalDigits round_to_significant(float positive) {
  char expansion[160];
  std::snprintf(expansion, sizeof expansion, "%.120e", static_cast<double>(positive));
  std::string mantissa(1, expansion[0]);
  mantissa.append(expansion + 2, significant_digits - 1);
  int exponent = std::atoi(std::strchr(expansion, 'e') + 1) - (significant_digits - 1);
  std::int64_t scaled = std::atoll(mantissa.c_str());
  if (expansion[significant_digits + 1] >= '5') ++scaled;
  if (scaled == 10'000'000) {
    scaled /= 10;
    ++exponent;
  }
  while (scaled % 10 == 0) {
    scaled /= 10;
    ++exponent;
  }
  return {std::to_string(scaled), exponent};
}

std::string plain_form(const DecimalDigits& number) {
  const int length = static_cast<int>(number.digits.size());
  const int whole_places = number.exponent + length;
  if (whole_places <= 0) return "." + std::string(-whole_places, '0') + number.digits;
  if (length <= whole_places) return number.digits + std::string(whole_places - length, '0');
  return number.digits.substr(0, whole_places) + "." + number.digits.substr(whole_places);
}

std::string exponent_form(const DecimalDigits& number) {
  std::string text = number.digits.substr(0, 1);
  if (number.digits.size() > 1) text += "." + number.digits.substr(1);
  const int power = number.exponent + static_cast<int>(number.digits.size()) - 1;
  // Single precision keeps every power within two digits.
  const int size = std::abs(power);
  text += power < 0 ? "E-" : "E+";
  text += static_cast<char>('0' + size / 10 % 10);
  text += static_cast<char>('0' + size % 10);
  return text;
}

// Walks a typed number; blanks are skipped wherever they stand.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  // The next character that is not a blank, without taking it; 0 at the end of the text.
  char peek() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void take() { ++pos_; }
  bool take_if(char wanted) {
    if (peek() != wanted) return false;
    take();
    return true;
  }
  std::string take_digits() {
    std::string digits;
    while (is_digit(peek())) {
      digits += peek();
      take();
    }
    return digits;
  }

 private:
  static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  std::size_t pos_ = 0;
};

int digit_value(char c, int base) {
  int value = base;  // not a digit
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

// "&H" hexadecimal, "&O" or a bare "&" octal; the scanner stands after the "&".
float read_based_number(NumberScanner& scanner) {
  int base = 8;
  if (scanner.take_if('H') || scanner.take_if('h')) {
    base = 16;
  } else if (!scanner.take_if('O')) {
    scanner.take_if('o');
  }
  double value = 0;
  for (int digit; (digit = digit_value(scanner.peek(), base)) >= 0; scanner.take()) {
    value = value * base + digit;
  }
  return to_single(value);
}

// The exponent after E or D, saturated far beyond the single-precision range; 0 without digits.
int read_exponent(NumberScanner& scanner) {
  const char letter = scanner.peek();
  if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return 0;
  scanner.take();
  const bool negative = scanner.take_if('-');
  if (!negative) scanner.take_if('+');
  int exponent = 0;
  for (char c : scanner.take_digits()) exponent = std::min(exponent * 10 + (c - '0'), 99'999);
  return negative ? -exponent : exponent;
}

// The decimal position of the first non-zero digit, to tell an overflow from an underflow.
int magnitude(const std::string& whole, const std::string& fraction, int exponent) {
  const auto first = whole.find_first_not_of('0');
  if (first != std::string::npos) return static_cast<int>(whole.size() - first) + exponent;
  return exponent - static_cast<int>(fraction.find_first_not_of('0'));
}

// A text that holds no more than a sign and up to seven digits before the first character that
// does not fit (every record number and count in the files) read at once: such a number is exact
// in single precision. Anything else (a point, an exponent, "&", more digits) is left to the full
// reading.
std::optional<float> plain_whole_number(std::string_view text) {
  bool signed_number = false;
  bool negative = false;
  int digits = 0;
  long value = 0;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c >= '0' && c <= '9') {
      if (++digits > 7) return std::nullopt;
      value = value * 10 + (c - '0');
    } else if ((c == '-' || c == '+') && digits == 0 && !signed_number) {
      signed_number = true;
      negative = c == '-';
    } else if (c == '.' || c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == '&') {
      return std::nullopt;
    } else {
      break;
    }
  }
  if (value == 0) return 0.0f;
  return static_cast<float>(negative ? -value : value);
}

float read_decimal_number(NumberScanner& scanner, bool negative) {
  const std::string whole = scanner.take_digits();
  std::string fraction;
  if (scanner.take_if('.')) fraction = scanner.take_digits();
  if (whole.empty() && fraction.empty()) return 0.0f;
  const int exponent = read_exponent(scanner);
  if ((whole + fraction).find_first_not_of('0') == std::string::npos) return 0.0f;

  const std::string plain = (negative ? "-" : "") + (whole.empty() ? "0" : whole) + "." +
                            (fraction.empty() ? "0" : fraction) + "e" + std::to_string(exponent);
  float value = 0.0f;
  auto [end, failure] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (failure == std::errc::result_out_of_range) {
    if (magnitude(whole, fraction, exponent) <= 0) return 0.0f;
    return negative ? -FLT_MAX : FLT_MAX;
  }
  return value;
}

}  // namespace

std::int64_t whole_number(double value) {
  constexpr double two_to_63 = 9223372036854775808.0;
  if (std::isnan(value)) return 0;
  if (value >= two_to_63) return INT64_MAX;
  if (value < -two_to_63) return INT64_MIN;
  double lower = std::floor(value);
  const double rest = value - lower;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(lower, 2.0) != 0.0)) lower += 1.0;
  return static_cast<std::int64_t>(lower);
}

std::string left_text(std::string_view text, std::int64_t n) {
  if (n < 0) raise(ErrorCode::illegal_function_call);
  return std::string(text.substr(0, static_cast<std::size_t>(n)));
}

std::string right_text(std::string_view text, std::int64_t n) {
  if (n < 0) raise(ErrorCode::illegal_function_call);
  const std::size_t count = std::min(static_cast<std::size_t>(n), text.size());
  return std::string(text.substr(text.size() - count));
}

std::string mid_text(std::string_view text, std::int64_t start, std::int64_t n) {
  if (start < 1 || n < 0) raise(ErrorCode::illegal_function_call);
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return "";
  return std::string(text.substr(from, static_cast<std::size_t>(n)));
}

std::string mid_text(std::string_view text, std::int64_t start) {
  if (start < 1) raise(ErrorCode::illegal_function_call);
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return "";
  return std::string(text.substr(from));
}

int char_code(std::string_view text) {
  if (text.empty()) raise(ErrorCode::illegal_function_call);
  return static_cast<unsigned char>(text[0]);
}

std::string char_of_code(std::int64_t code) {
  if (code < 0 || code > 255) raise(ErrorCode::illegal_function_call);
  return std::string(1, static_cast<char>(code));
}

int compare_text(std::string_view a, std::string_view b) {
  // string_view compares through char_traits<char>, which orders bytes as unsigned codes.
  const int order = a.compare(b);
  return (order > 0) - (order < 0);
}

int trimmed_length(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : static_cast<int>(last) + 1;
}

std::string text_of_number(double value) {
  const float single = to_single(value);
  if (single == 0.0f) return " 0";
  // Whole numbers of up to seven digits (every count and record number) are just their digits.
  if (std::fabs(single) <= 9999999.0f && single == std::trunc(single)) {
    return (single < 0 ? "-" : " ") + std::to_string(static_cast<long>(std::fabs(single)));
  }
  const DecimalDigits number = round_to_significant(std::fabs(single));
  const int whole_places = number.exponent + static_cast<int>(number.digits.size());
  const bool plain =
      std::abs(number.exponent) <= significant_digits && whole_places <= significant_digits;
  return (single < 0 ? "-" : " ") + (plain ? plain_form(number) : exponent_form(number));
}

float number_of_text(std::string_view text) {
  if (const auto whole = plain_whole_number(text)) return *whole;
  NumberScanner scanner(text);
  if (scanner.take_if('&')) return read_based_number(scanner);
  const bool negative = scanner.take_if('-');
  if (!negative) scanner.take_if('+');
  return read_decimal_number(scanner, negative);
}

std::string formatted_number(std::string_view format, double value) {
  const auto places = static_cast<std::size_t>(std::count(format.begin(), format.end(), '#'));
  if (places == 0) raise(ErrorCode::illegal_function_call);
  const std::string digits = std::to_string(whole_number(value));
  if (digits.size() > places) return "%" + digits;
  return std::string(places - digits.size(), ' ') + digits;
}

}  // namespace console
