// Who the program is on the desktop, handed to the platform before it starts.
#pragma once

// Registers the app id and the window icon with the platform. Called by
// main() (and the window tests' probe) before screen::run_platform().
void register_identity();
