#include <cstdio>
#include <cstring>

#include "version.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("varkel-editor %s\n", VARKEL_EDITOR_VERSION);
    return 0;
  }
  std::printf("varkel-editor: the editor is not built yet\n");
  return 0;
}
