// The mark and the colour of each kind of entry.
#include "zem/kinds.h"

namespace zem {

char mark_of(Kind kind) {
  switch (kind) {
    case Kind::appointment:
      return '\x04';  // a diamond
    case Kind::task:
      return '\xFB';  // a check mark
    case Kind::late:
      return '!';
    case Kind::birthday:
      return '\x03';  // a heart
  }
  return ' ';
}

int colour_of(Kind kind) {
  switch (kind) {
    case Kind::appointment:
      return 14;  // yellow
    case Kind::task:
      return 10;  // light green
    case Kind::late:
      return 12;  // light red
    case Kind::birthday:
      return 13;  // light magenta
  }
  return 15;
}

}  // namespace zem
