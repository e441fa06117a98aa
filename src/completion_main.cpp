// A tool of the build: writes the completion script of one shell (bash,
// zsh, fish) for velotrak's command table on standard output, so that the
// installed completions always match the commands. Not installed.
#include <string>
#include <string_view>

#include "host/write_fully.h"
#include "tools/command_table.h"
#include "tools/completion_script.h"

int main(int argc, char** argv) {
  using namespace velotrak;
  const std::string_view shell = argc == 2 ? argv[1] : "";
  CompletionShell which;
  if (shell == "bash") {
    which = CompletionShell::bash;
  } else if (shell == "zsh") {
    which = CompletionShell::zsh;
  } else if (shell == "fish") {
    which = CompletionShell::fish;
  } else {
    write_fully(2, "usage: velotrak_completion bash|zsh|fish\n");
    return 2;
  }
  return write_fully(1, completion_script(which, command_table())).error == 0 ? 0 : 1;
}
