#pragma once
// Cell size in pixels per font number. Fonts 8, 14 and 16 are 8 pixels wide
// and 8, 14 and 16 high; 9, 15 and 17 are the same fonts doubled
// horizontally. Any other number has no metrics (0 by 0).
#include <cstdint>

struct font_metric {
  int32_t cell_width;
  int32_t cell_height;
};

constexpr int font_metric_count = 18;   // font numbers 0..17
extern font_metric font_metrics[font_metric_count];

void load_font_metrics();
// {0, 0} for a font number that is not in the table.
font_metric font_cell_size(int32_t font);
