// The least a program can do when started on a terminal: write one line (its argument), then
// wait to be ended. compare_with_hexedit.py starts it as it starts the others, so its start is
// the part of every start figure that no program goes below on that machine: the script's
// fork, the exec, the pseudo-terminal and the script's reading of it.
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc == 2 && write(STDOUT_FILENO, argv[1], std::strlen(argv[1])) < 0) return 1;
  pause();
  return 0;
}
