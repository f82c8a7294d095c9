#include <cstdio>

int main() {
  std::puts("The calculator's window is not built yet.");
  return 0;
}
