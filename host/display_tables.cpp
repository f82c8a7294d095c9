/*
 * Runs three independent loaders; none reads what another has filled.
 */
#include "host/display_tables.h"

#include "host/font_metrics.h"
#include "host/glyph_tables.h"
#include "host/palette_tables.h"

void load_display_tables() {
  load_font_metrics();
  load_palettes();
  load_glyph_tables();
}
