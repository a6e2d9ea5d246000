// Links only the installed shared library through the public headers.
#include <lattix/lattix.h>

#include <cstdio>
#include <cstring>

int main() {
  const char* v = Lattix::GetVersionString();
  if (v == nullptr || std::strlen(v) == 0) return 1;
  std::printf("consumer linked Lattix %s\n", v);
  return 0;
}
