#pragma once
// The models a run may name, in the order `all` lists them, with the names
// the command line and the output columns use.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class model_id : uint8_t { erbs, erbs_driesse, orgill_hollands, boland, louche, disc, dirint, engerer2 };
inline constexpr int model_count = 8;

struct model_info {
  model_id id;
  const char* name;    // as --model takes it: "erbs-driesse"
  const char* column;  // as the output's columns begin: "erbs_driesse"
  const char* source;  // the paper
  const char* inputs;  // what it reads besides the global and the sun
};

const model_info& info_of(model_id id);
const model_info* model_named(std::string_view name);

// "disc", "erbs-driesse,dirint" or "all". False with a message that does
// not name the option ("'foo' is not a model: erbs, ..."), so that each
// caller can put its own name for it in front.
bool parse_model_list(std::string_view text, std::vector<model_id>& models, std::string& message);
bool parse_model_list(const std::vector<std::string>& names, std::vector<model_id>& models, std::string& message);

// True when the list names the model.
bool names_model(const std::vector<model_id>& models, model_id id);

// "erbs, erbs-driesse, ..., engerer2"
std::string model_names();
