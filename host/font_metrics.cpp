/*
 * Fills a table indexed by font number and answers bounds-checked lookups from it.
 */
#include "host/font_metrics.h"

#include <initializer_list>

font_metric font_metrics[font_metric_count];

void load_font_metrics() {
  for (font_metric& m : font_metrics) m = {0, 0};
  for (int32_t height : {8, 14, 16}) {
    font_metrics[height] = {8, height};
    font_metrics[height + 1] = {16, height};
  }
}

font_metric font_cell_size(int32_t font) {
  // Font 10 passes this check and still yields 0 by 0, its cleared entry.
  if (font < 0 || font >= font_metric_count) return {0, 0};
  return font_metrics[font];
}
