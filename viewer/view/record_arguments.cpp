// Stands for the external program in tests: writes its arguments, one a line, to the
// file KX_RECORD_ARGUMENTS names (written under a temporary name, then renamed, so a
// reader never sees half of it).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* out = std::getenv("KX_RECORD_ARGUMENTS");
  if (out == nullptr) return 2;
  const std::string partial = std::string(out) + ".part";
  FILE* f = std::fopen(partial.c_str(), "w");
  if (f == nullptr) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fclose(f);
  return std::rename(partial.c_str(), out) == 0 ? 0 : 1;
}
