// Writes the explore fuzzer's dictionary (libFuzzer's -dict): the command
// names from the interpreter's own table, and the pieces of syntax a script
// is made of. Built and run with the fuzz targets, so that the dictionary is
// never a second list of the commands.
// Usage: explore-dict OUTPUT

#include <cstdio>
#include <fstream>
#include <string_view>

#include "explore/interpreter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: explore-dict OUTPUT\n");
    return 2;
  }
  std::ofstream out(argv[1]);
  out << "# The explorer's command words and syntax, for libFuzzer's -dict.\n";
  for (const std::string_view name : explore::command_names()) {
    out << '"' << name << "\"\n\"" << name << " \"\n";
  }
  for (const char* syntax :
       {"..", "#", "\\x0a", "\\x00", "2147483647", "-2147483648"}) {
    out << '"' << syntax << "\"\n";
  }
  return out ? 0 : 1;
}
