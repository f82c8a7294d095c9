#pragma once
// Runs the built irradiance-split as a user runs it: arguments, a text on
// standard input, and what comes back on standard output and error.
#include <string>
#include <vector>

struct split_result {
  int status = -1;  // exit status; -1 after a signal or when it could not start
  int signal = 0;   // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// Standard input is a file holding `input`.
split_result run_split(const std::vector<std::string>& args, const std::string& input = "");

// Standard input is a pipe that `input` is written into while the program
// runs, as from another program.
split_result run_split_piped(const std::vector<std::string>& args, const std::string& input);

// Standard output is the descriptor given (out is then empty).
split_result run_split_into(const std::vector<std::string>& args, int out_fd);

// A scratch folder of the test's own, removed with everything in it.
struct scratch_dir {
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  std::string file(const std::string& name) const { return path + "/" + name; }
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  std::vector<std::string> names() const;  // what the folder holds, sorted
  std::string path;
};

// The output lines of a run, each without its line end.
std::vector<std::string> lines_of(const std::string& text);
// The cells of an output line that quotes none of them.
std::vector<std::string> cells_of(const std::string& line, char sep = ',');
