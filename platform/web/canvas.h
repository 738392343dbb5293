// The updater's pass for the web backend: the rows drawn since the last pass,
// through the palette, onto the canvas.
#pragma once

namespace screen::web {

// The canvas as a newly opened screen shows it: every row to be shown afresh.
void reset_canvas();

// Shows the changed rows, one canvas call per run of adjacent rows, and
// clears their marks.
void show_changed_rows();

}  // namespace screen::web
