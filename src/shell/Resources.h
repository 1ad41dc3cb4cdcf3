#pragma once

// Registers the program's pictures, icons and help page (kept in a static library).
void initBrivoResources();
