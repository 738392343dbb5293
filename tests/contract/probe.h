// The contract suite's program: one picture of every drawing and text call,
// a panel of the held keys and a log of the typed ones, all on the screen, so
// each backend is judged by what it shows. Its layout is shared with the rig
// (the headless world), which reads the panel back.
#pragma once

namespace probe {

// The game flow handed to run_platform(): opens the screen (or reports the
// failure at OPEN_LINE), draws, then serves keys until it takes a "q".
int probe_main();

// The source line of open_screen()'s runtime error report.
extern const int OPEN_LINE;

// The scan code whose key, while held, lets the probe take the typed keys:
// Right Shift, which queues nothing of its own and is no other case's key.
constexpr int GATE = 54;

// The held-key panel: one CELL x CELL square per scan code, 16 a row, from
// (PANEL_X, PANEL_Y); a held key's square is white, a released one's is
// black with a grey dot at its centre.
constexpr int PANEL_X = 512;
constexpr int PANEL_Y = 336;
constexpr int PANEL_CELL = 8;

// The text row the log of taken keys starts on.
constexpr int LOG_ROW = 44;

}  // namespace probe
