// The lower rows of the month screen, on which the functions started from it also write: GO TO
// asks on the today row, and the printed agenda's notices cover it and the key rows below it.
#pragma once

namespace zem {

inline constexpr int today_row = 22;
inline constexpr int keys_row = 23;
inline constexpr int cursor_keys_row = 24;

}  // namespace zem
