/*
 * Turns the command table into the text of a completion script for one shell. Each option value
 * and operand is first sorted into what can be completed there (files, fixed words, command names
 * or nothing), and the shell's generator then writes that kind in its own syntax. The generators
 * share the word lists but not the quoting, since fish escapes a quote differently from bash and
 * zsh. The table must hold at least one entry: the first is taken as the program itself, the rest
 * as subcommands.
 */
#include "tools/completion_script.h"

#include <string_view>

namespace velotrak {

namespace {

// What may stand where a value or an operand is completed.
enum class Completes { nothing, files, words, commands };

// Choices win over the value's name: an option with choices completes those words even if its
// value is called FILE. A value of any other name, such as N, completes nothing.
Completes value_of(const OptionEntry& option) {
  if (!option.choices.empty()) return Completes::words;
  if (option.value == "FILE" || option.value == "NAME") return Completes::files;
  return Completes::nothing;
}

// COMMAND is searched for inside the text because the operands carry brackets, as in "[COMMAND]".
// Whatever else takes operands counts as taking files. The kind words is never returned here.
Completes operands_of(const CommandEntry& command) {
  if (command.max_operands == 0) return Completes::nothing;
  if (command.operands.find("COMMAND") != std::string_view::npos) return Completes::commands;
  return Completes::files;
}

// The words are parted by single blanks, so a word that itself holds a blank would later be
// offered as two.
std::string words(std::span<const std::string_view> list) {
  std::string text;
  for (const std::string_view word : list) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

// Leaves out the first entry, the program. On an empty table subspan(1) would be out of range.
std::string command_names(CommandTable commands) {
  std::string text;
  for (const CommandEntry* command : commands.subspan(1)) {
    if (!text.empty()) text += ' ';
    text += command->name;
  }
  return text;
}

// A text in single quotes for a POSIX shell (bash, zsh).
std::string sh_quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    // A single-quoted POSIX string cannot hold a quote, so the string is closed, an escaped quote
    // added and the string opened again: it's becomes 'it'\''s'.
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// A text in single quotes for fish, which escapes with a backslash.
std::string fish_quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    // Within fish's single quotes the backslash escapes itself too, so both characters get one:
    // it's becomes 'it\'s'.
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// A description inside zsh's [...] or after a colon: brackets and colons
// escaped.
std::string zsh_description(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // The backslash is escaped as well, or one in the text would swallow the character after it.
    // Quoting for the shell comes on top of this, in the caller.
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The operands' name in the usage without its brackets and dots: FILE of
// "[FILE]", TRACK of "TRACK...".
std::string operand_label(const CommandEntry& command) {
  std::string label;
  // Blanks stay, so "[NAME [VALUE]]" gives "NAME VALUE".
  for (const char c : command.operands) {
    if (c != '[' && c != ']' && c != '.') label += c;
  }
  return label;
}

// ------------------------------------------------------------------- bash

// A word list for compgen -W, which expands each word again: every byte but
// letters, digits and the harmless - _ . / : = , escaped by a backslash.
std::string compgen_words(std::string_view list) {
  std::string out;
  for (const char c : list) {
    // The blank counts as plain because it parts the words of the list; escaping it would join
    // them into one. A word such as a$b becomes a\$b and survives the second expansion.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '/' || c == ':' || c == '=' ||
                       c == ',' || c == ' ';
    if (!plain) out += '\\';
    out += c;
  }
  return out;
}

// Gives one bash statement without an ending, so that the caller can put "; return ;;" or a line
// end after it. The choices matter for words only, the table for commands only.
std::string bash_reply(Completes completes, std::string_view choices, CommandTable commands) {
  switch (completes) {
    // compopt tells bash that the replies are file names, so that it quotes them and marks folders
    // with a slash.
    case Completes::files:
      // One name a line, so that a name with blanks stays one word.
      return "compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")";
    case Completes::words:
      return "COMPREPLY=($(compgen -W " + sh_quoted(compgen_words(choices)) + " -- \"$cur\"))";
    case Completes::commands:
      return "COMPREPLY=($(compgen -W " + sh_quoted(compgen_words(command_names(commands))) +
             " -- \"$cur\"))";
    case Completes::nothing:
      break;
  }
  return "COMPREPLY=()";
}

std::string option_names(const CommandEntry& command) {
  std::string text;
  for (const OptionEntry& option : command.options) {
    if (!text.empty()) text += ' ';
    text += option.name;
    // A short name of 0 means that the option has none; otherwise both forms are offered, as in
    // "--name -n".
    if (option.short_name != 0) {
      text += " -";
      text += option.short_name;
    }
  }
  return text;
}

std::string bash_script(CommandTable commands) {
  // For --name=val bash sees the words --name, = and val. While val is typed, the previous word is
  // the =, so the option is fetched from two words back. Right after the = the current word is
  // emptied, so that all values are offered. The command stays empty while the first word is still
  // being typed, which leads to the '' branch at the end.
  std::string s =
      "# bash completion for velotrak, made from its command table\n"
      "_velotrak() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  # --name=value: bash takes the = for a word of its own.\n"
      "  if [[ $cur == = ]]; then cur=; fi\n"
      "  if [[ $prev == = ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}; fi\n"
      "  local command=\n"
      "  (( COMP_CWORD > 1 )) && command=${COMP_WORDS[1]}\n"
      "  case $command in\n";
  for (const CommandEntry* command : commands.subspan(1)) {
    s += "    " + std::string(command->name) + ")\n";
    std::string values;
    for (const OptionEntry& option : command->options) {
      // An option without a value gets no branch, so the word after it is completed like any
      // other.
      if (option.value.empty()) continue;
      // The return keeps the option's value from being overwritten by the option or operand
      // completion that follows in the same branch.
      values += "        " + std::string(option.name) + ") " +
                bash_reply(value_of(option), words(option.choices), commands) + "; return ;;\n";
    }
    if (!values.empty()) s += "      case $prev in\n" + values + "      esac\n";
    s += "      if [[ $cur == -* ]]; then\n";
    s += "        COMPREPLY=($(compgen -W " + sh_quoted(compgen_words(option_names(*command))) +
         " -- \"$cur\"))\n";
    s += "      else\n";
    // An empty list of choices will do, since operands_of never answers words.
    s += "        " + bash_reply(operands_of(*command), "", commands) + "\n";
    s += "      fi ;;\n";
  }
  // The first word may be a subcommand or one of the program's own options, so both go into one
  // list and compgen keeps those that fit.
  s += "    '') COMPREPLY=($(compgen -W " +
       sh_quoted(compgen_words(command_names(commands) + " " + option_names(*commands.front()))) +
       " -- \"$cur\")) ;;\n";
  s += "    *) COMPREPLY=() ;;\n";
  s += "  esac\n";
  s += "}\n";
  s += "complete -F _velotrak velotrak\n";
  return s;
}

// -------------------------------------------------------------------- zsh

std::string zsh_option(const OptionEntry& option, CommandTable commands) {
  // The pieces stand in separate quotes without a blank between them, which the shell joins into
  // one word. An option --unit with value U, choices km and mi and help H gives
  // '--unit=[H]'':U:(km mi)'. With a short name the braces must stay outside the quotes, or zsh
  // would not expand them into the two forms.
  std::string argument;
  const std::string description = "[" + zsh_description(option.help) + "]";
  if (option.short_name != 0) {
    // Either form, and the option only once.
    argument = "'(-" + std::string(1, option.short_name) + " " + std::string(option.name) + ")'{-" +
               std::string(1, option.short_name) + "," + std::string(option.name) + "}" +
               sh_quoted(description);
  } else {
    argument =
        sh_quoted(std::string(option.name) + (option.value.empty() ? "" : "=") + description);
  }
  if (option.value.empty()) return argument;
  std::string action;
  switch (value_of(option)) {
    case Completes::words:
      action = "(" + words(option.choices) + ")";
      break;
    case Completes::files:
      action = "_files";
      break;
    case Completes::commands:
      action = "(" + command_names(commands) + ")";
      break;
    // A lone blank tells _arguments that a value is needed but that no matches can be offered.
    case Completes::nothing:
      action = " ";
      break;
  }
  return argument + sh_quoted(":" + std::string(option.value) + ":" + action);
}

std::string zsh_script(CommandTable commands) {
  std::string s =
      "#compdef velotrak\n"
      "# zsh completion for velotrak, made from its command table\n"
      "_velotrak() {\n"
      "  local curcontext=$curcontext state line\n"
      "  _arguments -C \\\n";
  for (const OptionEntry& option : commands.front()->options) {
    s += "    " + zsh_option(option, commands) + " \\\n";
  }
  s += "    '1:command:->command' \\\n";
  // The two colons make zsh cut its words down to the operands, so that $words[1] below is the
  // subcommand.
  s += "    '*::argument:->argument'\n";
  s += "  case $state in\n";
  s += "    command)\n";
  s += "      local -a commands=(\n";
  for (const CommandEntry* command : commands.subspan(1)) {
    // _describe takes the text before the first colon as the name, so colons in the help need no
    // escape.
    s += "        " + sh_quoted(std::string(command->name) + ":" + std::string(command->help)) +
         "\n";
  }
  s += "      )\n";
  s += "      _describe command commands ;;\n";
  s += "    argument)\n";
  s += "      case $words[1] in\n";
  for (const CommandEntry* command : commands.subspan(1)) {
    s += "        " + std::string(command->name) + ")\n";
    s += "          _arguments";
    // The backslash and line end go before each specification, not after it, so that the last one
    // is followed directly by the closing ";;".
    for (const OptionEntry& option : command->options) {
      s += " \\\n            " + zsh_option(option, commands);
    }
    const std::string label = operand_label(*command);
    // Only a command with exactly one operand gets position 1: "[FILE]" gives '1:FILE:_files'.
    // With more, the star lets the completion repeat.
    const std::string position = command->max_operands == 1 ? "1" : "*";
    switch (operands_of(*command)) {
      case Completes::files:
        s += " \\\n            " + sh_quoted(position + ":" + label + ":_files");
        break;
      case Completes::commands:
        s += " \\\n            " +
             sh_quoted(position + ":" + label + ":(" + command_names(commands) + ")");
        break;
      case Completes::words:
      case Completes::nothing:
        break;
    }
    s += " ;;\n";
  }
  s += "      esac ;;\n";
  s += "  esac\n";
  s += "}\n";
  // zsh loads this file as the function on first use, so it must call the function just defined
  // for that first completion to work.
  s += "_velotrak \"$@\"\n";
  return s;
}

// ------------------------------------------------------------------- fish

std::string fish_option(const OptionEntry& option) {
  // fish wants the long name without its two dashes; a name shorter than two characters would make
  // substr throw.
  std::string flags = " -l " + std::string(option.name.substr(2));
  if (option.short_name != 0) flags += " -s " + std::string(1, option.short_name);
  if (!option.value.empty()) {
    switch (value_of(option)) {
      case Completes::words:
        flags += " -x -a " + fish_quoted(words(option.choices));
        break;
      case Completes::files:
        // -r demands a value, and -F brings back the file names that the script's opening -f turns
        // off.
        flags += " -r -F";
        break;
      case Completes::commands:
      case Completes::nothing:
        flags += " -x";
        break;
    }
  }
  return flags + " -d " + fish_quoted(option.help);
}

// The opening -f turns file names off for the whole program, and later lines allow them again
// where files fit. The condition on each line decides when it applies: before a subcommand is
// typed, or after a certain one.
std::string fish_script(CommandTable commands) {
  std::string s =
      "# fish completion for velotrak, made from its command table\n"
      "complete -c velotrak -f\n";
  for (const CommandEntry* command : commands.subspan(1)) {
    s += "complete -c velotrak -n __fish_use_subcommand -a " + std::string(command->name) + " -d " +
         fish_quoted(command->help) + "\n";
  }
  for (const OptionEntry& option : commands.front()->options) {
    s += "complete -c velotrak -n __fish_use_subcommand" + fish_option(option) + "\n";
  }
  for (const CommandEntry* command : commands.subspan(1)) {
    // The condition is a command with an argument, so it is quoted to reach -n as one word.
    const std::string when =
        " -n " + fish_quoted("__fish_seen_subcommand_from " + std::string(command->name));
    for (const OptionEntry& option : command->options) {
      s += "complete -c velotrak" + when + fish_option(option) + "\n";
    }
    switch (operands_of(*command)) {
      case Completes::files:
        s += "complete -c velotrak" + when + " -F\n";
        break;
      case Completes::commands:
        s +=
            "complete -c velotrak" + when + " -x -a " + fish_quoted(command_names(commands)) + "\n";
        break;
      case Completes::words:
      case Completes::nothing:
        break;
    }
  }
  return s;
}

}  // namespace

std::string completion_script(CompletionShell shell, CommandTable commands) {
  switch (shell) {
    case CompletionShell::bash:
      return bash_script(commands);
    case CompletionShell::zsh:
      return zsh_script(commands);
    case CompletionShell::fish:
      break;
  }
  // fish is returned after the switch, so that each path through the function gives a script.
  return fish_script(commands);
}

}  // namespace velotrak
