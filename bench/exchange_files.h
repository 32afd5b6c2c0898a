// The exchange files that zemconv's benchmarks import, alone and beside its peers.
#pragma once

#include <cstdio>
#include <string>

namespace zem::bench {

// The number as six digits with leading zeros.
inline std::string six_digits(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", number);
  return text;
}

// So many vCards 3.0 of people with a name, a company, a work phone, an e-mail address and a note,
// each last name told apart by its number.
inline std::string vcards(int count) {
  std::string out;
  for (int k = 1; k <= count; ++k) {
    const std::string number = six_digits(k);
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:L" + number + ";Ann;;;\r\nFN:Ann L" + number +
           "\r\nORG:Example Trading\r\nTEL;TYPE=WORK:555-" + number + "\r\nEMAIL:ann" + number +
           "@example.com\r\nNOTE:met at the fair\r\nEND:VCARD\r\n";
  }
  return out;
}

}  // namespace zem::bench
