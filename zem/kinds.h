// The four kinds of entry the calendar shows, each with its mark and its colour on the blue of the
// frame, shared by the grid, the legend and the agendas.
#pragma once

namespace zem {

enum class Kind { appointment, task, late, birthday };
char mark_of(Kind kind);
// The mark before an occurrence of a repeating appointment in the agendas: an up-down arrow.
inline constexpr char repeats_mark = '\x12';
int colour_of(Kind kind);

}  // namespace zem
