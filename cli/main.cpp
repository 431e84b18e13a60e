#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(stderr, "rastelle-cli: not ready\n");
  return 1;
}
