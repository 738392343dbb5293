// The updater's pass for the web backend: the rows drawn since the last pass,
// through the palette, onto the canvas.
#pragma once

namespace screen::web {

// Shows the changed rows, one canvas call per run of adjacent rows, and
// gives the page each text row whose characters changed; clears the marks.
void show_changed_rows();

}  // namespace screen::web
