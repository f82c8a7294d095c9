#pragma once
// Start-up: fills the working copies of the built-in palettes and glyph
// tables and the font metric table. Call once, before the text screen is
// made and before the display thread starts.
void load_display_tables();
