// The four kinds of entry the calendar shows, each with its mark and its colour on the blue of the
// frame, shared by the grid, the legend and the agendas.
#pragma once

namespace zem {

enum class Kind { appointment, task, late, birthday };
char mark_of(Kind kind);
int colour_of(Kind kind);

}  // namespace zem
