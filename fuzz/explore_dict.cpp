// Writes the explore fuzzer's dictionary (libFuzzer's -dict): the command
// names from the interpreter's own table, and the pieces of syntax a script
// is made of; with `lesson`, also the lesson fuzzer's: the question words
// from the lesson's own table, the store names and a lesson's line marks.
// Built and run with the fuzz targets, so that the dictionary is never a
// second list of the commands or the questions.
// Usage: explore-dict OUTPUT [lesson]

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "explore/interpreter.h"
#include "explore/lesson.h"
#include "explore/store_table.h"

int main(int argc, char** argv) {
  const bool lesson = argc == 3 && std::string(argv[2]) == "lesson";
  if (argc != 2 && !lesson) {
    (void)std::fprintf(stderr, "usage: explore-dict OUTPUT [lesson]\n");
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
  if (lesson) {
    for (const explore::QuestionWord& q : explore::question_words()) {
      out << "\"#? " << q.name << " \"\n";
    }
    for (const explore::StoreRow& row : explore::store_table()) {
      out << "\" " << row.name << " \"\n";
    }
    for (const char* syntax : {"#?", "##", "# ", " all ", ": ", "\\x0a#? "}) {
      out << '"' << syntax << "\"\n";
    }
  }
  return out ? 0 : 1;
}
