// Runs a random sequence of string operations against a plain std::string
// model: every variable and every live temporary must keep its contents,
// and the storage must keep its invariants (list in address order, heap_used
// behind every text, stack entries matching their strings). After the
// clean-up the stack is back at its base and the heap is empty again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/number_text.h"
#include "runtime/string_storage.h"
#include "tests/fuzz/fuzz_setup.h"

namespace {

struct byte_reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool more() const { return pos < size; }
  uint8_t next() { return pos < size ? data[pos++] : 0; }
};

struct modelled {
  managed_string* s;
  std::string text;
  bool temp;  // may be consumed by an operation
};

constexpr int variable_count = 4;
constexpr size_t pool_limit = 48;
constexpr int32_t length_limit = 1 << 14;

std::string contents(const managed_string* s) {
  return std::string(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "string model mismatch: %s\n", what);
  std::abort();
}

int32_t model_find(int32_t start, const std::string& s, const std::string& t, bool given) {
  if (!given) start = 1;
  if (s.empty()) return 0;
  if (start <= 0) {
    start = 1;
    if (t.empty()) return 0;
  }
  if (start > static_cast<int32_t>(s.size())) return 0;
  if (t.empty()) return start;
  const size_t p = s.find(t, static_cast<size_t>(start - 1));
  return p == std::string::npos ? 0 : static_cast<int32_t>(p) + 1;
}

// Literal texts live here for the whole input: literals are never copied.
std::vector<std::string>* literal_texts;

struct session {
  std::vector<modelled> variables;
  std::vector<modelled> pool;  // live temporaries

  modelled take(size_t i) {
    modelled m = pool[i];
    pool.erase(pool.begin() + static_cast<ptrdiff_t>(i));
    return m;
  }

  void add_temp(managed_string* s, std::string text) {
    if (!s->is_temp) fail("a new string is not a temporary");
    pool.push_back({s, std::move(text), true});
  }

  std::string bytes(byte_reader& in) {
    const size_t n = in.next() % 24;
    std::string t;
    for (size_t k = 0; k < n && in.more(); ++k) t.push_back(static_cast<char>(in.next() % 4 + 'a'));
    return t;
  }

  // Removes entries whose record was consumed by the last operation.
  void consumed(const modelled& m, managed_string* result) {
    if (!m.temp || m.s == result) return;
    for (size_t i = 0; i < pool.size(); ++i)
      if (pool[i].s == m.s) {
        pool.erase(pool.begin() + static_cast<ptrdiff_t>(i));
        return;
      }
  }

  void step(byte_reader& in) {
    const uint8_t op = in.next() % 11;
    const size_t pick = in.next();
    modelled& var = variables[pick % variable_count];
    switch (op) {
      case 0: {
        literal_texts->push_back(bytes(in));
        const std::string& t = literal_texts->back();
        add_temp(string_from_text(t.data(), static_cast<int32_t>(t.size())), t);
        break;
      }
      case 1: {
        const std::string t = bytes(in);
        managed_string* s = string_new_temp(static_cast<uint32_t>(t.size()), true);
        if (!t.empty()) std::memcpy(s->text, t.data(), t.size());
        add_temp(s, t);
        break;
      }
      case 2: {  // concatenation of two temporaries, or of a variable and one
        if (pool.empty()) break;
        const modelled a = (in.next() & 1) ? var : pool[in.next() % pool.size()];
        const modelled b = pool[in.next() % pool.size()];
        if (a.text.size() + b.text.size() > static_cast<size_t>(length_limit)) break;
        managed_string* r = string_concat(a.s, b.s);
        const std::string expected = a.text + b.text;
        if (contents(r) != expected) fail("concatenation");
        if (a.text.empty() || b.text.empty()) {
          if (r != (b.text.empty() ? a.s : b.s)) fail("empty operand not returned as is");
          break;
        }
        consumed(a, r);
        if (b.s != a.s) consumed(b, r);
        add_temp(r, expected);
        break;
      }
      case 3:
      case 4: {  // left / right of a temporary or of a variable
        const bool from_pool = !pool.empty() && (in.next() & 1);
        const modelled m = from_pool ? pool[in.next() % pool.size()] : var;
        const int32_t n = static_cast<int8_t>(in.next()) / 4;
        managed_string* r = op == 3 ? string_left(m.s, n) : string_right(m.s, n);
        int32_t k = n < 0 ? 0 : n;
        if (k > static_cast<int32_t>(m.text.size())) k = static_cast<int32_t>(m.text.size());
        const std::string expected =
            op == 3 ? m.text.substr(0, static_cast<size_t>(k)) : m.text.substr(m.text.size() - static_cast<size_t>(k));
        if (contents(r) != expected) fail("left or right");
        if (r == m.s) {
          if (m.temp)
            for (modelled& p : pool)
              if (p.s == r) p.text = expected;
          break;
        }
        consumed(m, r);
        add_temp(r, expected);
        break;
      }
      case 5: {  // assignment of a temporary, another variable or a constant
        const uint8_t kind = in.next() % 3;
        if (kind == 0 && !pool.empty()) {
          const modelled src = take(in.next() % pool.size());
          string_assign(var.s, src.s);
          var.text = src.text;
        } else if (kind == 1) {
          const modelled& other = variables[in.next() % variable_count];
          const std::string t = other.text;
          string_assign(var.s, other.s);
          var.text = t;
        } else {
          managed_string* c = (in.next() & 1) ? empty_string : one_space_string;
          string_assign(var.s, c);
          var.text = contents(c);
        }
        if (contents(var.s) != var.text) fail("assignment");
        break;
      }
      case 6: {  // search and comparison consume nothing
        if (pool.empty()) break;
        const modelled& t = pool[in.next() % pool.size()];
        const int32_t start = static_cast<int8_t>(in.next()) / 8;
        const bool given = in.next() & 1;
        if (string_find(start, var.s, t.s, given) != model_find(start, var.text, t.text, given)) fail("find");
        if (string_equal(var.s, t.s) != (var.text == t.text ? -1 : 0)) fail("equal");
        break;
      }
      case 7: {  // a variable released and made anew
        string_free(var.s);
        var.s = string_new_temp(0, false);
        var.text.clear();
        break;
      }
      case 8: {  // statement clean-up
        release_temp_strings(base, 0);
        pool.clear();
        if (temp_string_count() != base) fail("stack not back at its base");
        break;
      }
      case 9: {
        float value;
        uint8_t raw[4] = {in.next(), in.next(), in.next(), in.next()};
        std::memcpy(&value, raw, sizeof value);
        managed_string* s = format_single(value);
        add_temp(s, contents(s));
        break;
      }
      case 10:
        string_heap_compact(in.next());
        break;
    }
    if (pool.size() > pool_limit) {
      release_temp_strings(base, 0);
      pool.clear();
    }
  }

  void verify() const {
    if (const char* fault = string_storage_fault()) fail(fault);
    for (const modelled& v : variables)
      if (contents(v.s) != v.text) fail("variable contents");
    for (const modelled& p : pool)
      if (contents(p.s) != p.text) fail("temporary contents");
  }

  uint32_t base = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepare_fuzz_process();
  std::vector<std::string> literals;
  literals.reserve(size + 1);  // literal texts must not move while wrapped
  literal_texts = &literals;

  session run;
  run.base = temp_string_count();
  for (int i = 0; i < variable_count; ++i) run.variables.push_back({string_new_temp(0, false), "", false});
  byte_reader in{data, size};
  while (in.more()) {
    run.step(in);
    run.verify();
  }
  release_temp_strings(run.base, 0);
  if (temp_string_count() != run.base) fail("stack not back at its base at the end");
  for (modelled& v : run.variables) string_free(v.s);
  if (string_storage.string_list.count != 0 || string_storage.heap_used != 0) fail("heap not empty at the end");
  if (const char* fault = string_storage_fault()) fail(fault);
  return 0;
}
