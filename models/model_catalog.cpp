#include "models/model_catalog.h"

namespace {

constexpr model_info catalog[model_count] = {
    {model_id::erbs, "erbs", "erbs", "Erbs, Klein & Duffie 1982, as the calculator computes it",
     "the calculator's own sun (minutes, its date series)"},
    {model_id::erbs_driesse, "erbs-driesse", "erbs_driesse", "Driesse, Jensen & Perez 2024", "-"},
    {model_id::orgill_hollands, "orgill-hollands", "orgill_hollands", "Orgill & Hollands 1977", "-"},
    {model_id::boland, "boland", "boland", "Boland, Ridley & Brown 2008",
     "--interval (the 15-minute fit below 60 minutes, the hourly one from 60)"},
    {model_id::louche, "louche", "louche", "Louche, Notton, Poggi & Simonnot 1991", "-"},
    {model_id::disc, "disc", "disc", "Maxwell 1987", "pressure (--pressure-column, else --elevation)"},
    {model_id::dirint, "dirint", "dirint", "Perez, Ineichen, Maxwell, Seals & Zelenka 1992",
     "pressure, dew point (--dew-point-column), the readings before and after"},
    {model_id::engerer2, "engerer2", "engerer2", "Bright & Engerer 2019",
     "clear-sky global (--clear-sky-column, else Threlkeld-Jordan), --interval"},
};

bool add_model(std::string_view name, std::vector<model_id>& models, std::string& message) {
  const model_info* m = model_named(name);
  if (m == nullptr) {
    message = "'" + std::string(name.substr(0, 40)) + "' is not a model: " + model_names() + " or all";
    return false;
  }
  for (model_id id : models)
    if (id == m->id) {
      message = "'" + std::string(name) + "' is named twice";
      return false;
    }
  models.push_back(m->id);
  return true;
}

}  // namespace

const model_info& info_of(model_id id) { return catalog[static_cast<int>(id)]; }

const model_info* model_named(std::string_view name) {
  for (const model_info& m : catalog)
    if (name == m.name) return &m;
  return nullptr;
}

bool parse_model_list(const std::vector<std::string>& names, std::vector<model_id>& models, std::string& message) {
  models.clear();
  if (names.size() == 1 && names[0] == "all") {
    for (const model_info& m : catalog) models.push_back(m.id);
    return true;
  }
  for (const std::string& name : names) {
    if (name == "all") {
      message = "'all' names every model; it stands alone";
      return false;
    }
    if (name.empty()) {
      message = "a model's name is empty";
      return false;
    }
    if (!add_model(name, models, message)) return false;
  }
  if (models.empty()) {
    message = "no model named";
    return false;
  }
  return true;
}

bool parse_model_list(std::string_view text, std::vector<model_id>& models, std::string& message) {
  std::vector<std::string> names;
  size_t at = 0;
  for (;;) {
    const size_t comma = text.find(',', at);
    names.emplace_back(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return parse_model_list(names, models, message);
}

bool names_model(const std::vector<model_id>& models, model_id id) {
  for (model_id m : models)
    if (m == id) return true;
  return false;
}

std::string model_names() {
  std::string names;
  for (const model_info& m : catalog) names += (names.empty() ? "" : ", ") + std::string(m.name);
  return names;
}
