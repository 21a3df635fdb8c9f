// varno: command-line front end over the core (check, export, info, ...).
#include <cstdio>
#include <cstring>
#include <string>

#include "common/version.h"

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--version") == 0)) {
    std::printf("varno %s\n", varno::ProgramVersionText().c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: varno <command> FILE [options]\n");
  return 2;
}
