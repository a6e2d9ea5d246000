// A first look at Lattix: prints the library version.
#include <lattix/lattix.h>

#include <cstdio>

int main() {
  std::printf("Lattix %s\n", Lattix::GetVersionString());
  return 0;
}
