// menutool: the command line of the menu files.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/compiled_reader.h"
#include "menuedit/document/decompile.h"
#include "menuedit/document/menu_files.h"
#include "menuedit/document/menu_text.h"
#include "tools/listing.h"
#include "tools/run/run.h"

namespace {

using namespace document;

// A command that failed on its file exits with 1 and a wrong command line with 2, while `run`
// hands back whatever run_with_menus returns.
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// The commands, as the usage shows them: their operands, one word each but for run's, and
// what they do, a line for each line of it.
struct Command {
  const char* name;
  // These words are parsed as well as printed: for every command but `run`, wrong_operands takes
  // one argument for each word, so an edit here changes what the command line accepts.
  const char* operands;
  const char* what;
};

// The usage lists the commands in this order. A new entry needs its own line in perform too, which
// takes a name it does not test for to be `run`.
constexpr Command COMMANDS[] = {
    {"compile", "IN.KDS OUT.KDB", "compile a menu text file as a save does"},
    {"decompile", "IN.KDB OUT.KDS", "rebuild the menu text file of a compiled one"},
    {"rewrite", "IN.KDS OUT.KDS", "read a menu text file and write it back"},
    {"check", "IN.KDS", "exit 0 when the editor would load the file"},
    {"dump", "FILE", "list a .KDB or .KDS file"},
    {"run", "FILE [-- COMMAND [ARGS...]]",
     "run COMMAND (default $SHELL) in this terminal,\n"
     "the mouse driving the menus of FILE (a .KDB,\n"
     "or a .KDS as it compiles)"},
};

// Printed after the usage for -h and --help only; a wrong command line gets the usage without it.
constexpr const char* HELP =
    "A FILE of - is standard input (or output), but for run.\n"
    "\n"
    "menutool run reads these settings (as mtest and menuedit do, where they have them):\n"
    "  NORVANE_HOST_MOUSE  terminal (the default), auto (the first mouse of\n"
    "                  mtest --list-mice), an input device (/dev/input/eventN) or a\n"
    "                  recording of one (a file or FIFO of evemu-record's text)\n"
    "  NORVANE_HOST_MOUSE_GRAB  1 (the default) keeps the device from the desktop, 0 shares it\n"
    "  NORVANE_VIDEO   color or mono: the menus in their colours or as on a monochrome\n"
    "                  adapter (mono when NO_COLOR is set)\n"
    "  COLORTERM       truecolor or 24bit for the exact colours of the PC\n"
    "  LC_ALL, LC_CTYPE, LANG  a UTF-8 locale draws the box characters of the menus,\n"
    "                  another their ASCII likenesses\n"
    "  TERM            this terminal's type (COMMAND gets TERM=xterm-256color)\n"
    "  NORVANE_WHEEL_LINES  the Up or Down keys a step of the wheel types for a\n"
    "                  COMMAND on its alternate screen that does not read the mouse\n"
    "                  (0 to 100, 3 unless set)\n"
    "  SHELL           the COMMAND when none is given (else /bin/sh)\n";

// Where what a command does starts: two blanks after "usage: menutool decompile IN.KDB OUT.KDS".
constexpr std::size_t WHAT_COLUMN = 43;
// Both leads are seven characters wide, so the commands stand under one another whichever lead a
// line gets.
constexpr std::string_view USAGE_FIRST = "usage: ";
constexpr std::string_view USAGE_NEXT = "       ";

// A command's lines of the usage.
std::string usage_of(const Command& command, std::string_view lead) {
  std::string text = std::string(lead) + "menutool " + command.name + " " + command.operands;
  std::string_view what = command.what;
  for (bool first = true; !what.empty(); first = false) {
    // "usage: menutool check IN.KDS" has 28 characters and is padded to the column. The `run` line
    // reaches 47, past the column, so its description starts on the next line, and so does each
    // later line of a description.
    if (first && text.size() < WHAT_COLUMN) {
      text.resize(WHAT_COLUMN, ' ');
    } else {
      text += "\n" + std::string(WHAT_COLUMN, ' ');
    }
    const std::size_t end = what.find('\n');
    text += what.substr(0, end);
    // The last line needs its own case: npos + 1 wraps round to 0, and substr(0) would give the
    // same line again without end.
    what = end == std::string_view::npos ? "" : what.substr(end + 1);
  }
  return text + "\n";
}

std::string usage() {
  std::string text;
  for (const Command& command : COMMANDS) {
    // The text is empty for the first command alone, which is how only that one gets the "usage: "
    // lead.
    text += usage_of(command, text.empty() ? USAGE_FIRST : USAGE_NEXT);
  }
  return text + std::string(USAGE_NEXT) + "menutool -h | --help | -V | --version\n";
}

// "-" names the standard streams.
constexpr std::string_view STANDARD = "-";

std::string input_name(std::string_view operand) {
  return operand == STANDARD ? "standard input" : std::string(operand);
}
std::string output_name(std::string_view operand) {
  return operand == STANDARD ? "standard output" : std::string(operand);
}

// The usual form, "menutool: FILE: what went wrong", a line for each of the editor's
// messages: the line of a damaged file after FILE, the reason after the first message.
int fail(const std::string& file, const Outcome& outcome, const char* then = nullptr) {
  std::vector<std::string> messages = outcome.messages;
  if (then) messages.emplace_back(then);
  // Without a message the loop below would not run and the reason would be lost. The empty one
  // gives it a single pass, which prints "menutool: FILE: reason".
  if (messages.empty()) messages.emplace_back();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    std::cerr << "menutool: " << file;
    if (outcome.line > 0) std::cerr << ':' << outcome.line;
    std::cerr << ": " << messages[i];
    if (i == 0 && !outcome.reason.empty()) {
      // The reason joins the first message only. With the messages A and B and the reason R the
      // lines end in "A: R" and "B"; an empty first message drops the colon between the two.
      std::cerr << (messages[i].empty() ? "" : ": ") << outcome.reason;
    }
    std::cerr << '\n';
  }
  return EXIT_FAILED;
}

// A pipe or terminal may take only part of the bytes at once, so the loop drops what was written
// and goes on with the rest. A call that a signal interrupted is made again, and another error
// ends the loop with the system's text for it as the reason.
Outcome write_standard_output(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return Outcome::failure({}, std::generic_category().message(errno));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// The bytes of a file, or of standard input for "-".
std::optional<std::string> read_input(std::string_view in, std::string& reason) {
  if (in == STANDARD) return read_all(STDIN_FILENO, reason);
  return read_regular_file(std::string(in), reason);
}

Outcome load(MenuDocument& doc, std::string_view in) {
  if (in == STANDARD) return load_menu_text(doc, STDIN_FILENO);
  return load_menu_text(doc, std::filesystem::path(in));
}

enum class Format { compiled, text };

// A named file is left to the save functions of the library. For standard output the steps are
// done here: number and measure the document, build the bytes, then write them.
Outcome save(MenuDocument& doc, std::string_view out, Format format) {
  if (out != STANDARD) {
    const std::filesystem::path path(out);
    return format == Format::compiled ? save_compiled_menu(doc, path) : save_menu_text(doc, path);
  }
  renumber_and_measure(doc);
  std::string bytes;
  if (format == Format::text) {
    // The whole output is built in memory first, so a document that does not compile puts nothing
    // on standard output.
    bytes = write_menu_text(doc);
  } else if (Outcome compiled = write_compiled_menu(doc, bytes); !compiled.ok) {
    return compiled;
  }
  return write_standard_output(bytes);
}

// Serves both `compile` and `rewrite`, which differ only in the format. A failure to load is
// reported under the input's name, one to save under the output's, with the aborted save as its
// last message.
int convert(std::string_view in, std::string_view out, Format format) {
  MenuDocument doc;
  const Outcome loaded = load(doc, in);
  if (!loaded.ok) return fail(input_name(in), loaded);
  const Outcome saved = save(doc, out, format);
  return saved.ok ? EXIT_SUCCESS : fail(output_name(out), saved, MSG_ABORT_SAVE);
}

// The document is loaded only for its outcome and then dropped; success prints nothing.
int check(std::string_view in) {
  MenuDocument doc;
  const Outcome loaded = load(doc, in);
  return loaded.ok ? EXIT_SUCCESS : fail(input_name(in), loaded);
}

// The compiled file of `in`, read and checked, or nothing once the failure is said.
std::optional<std::pair<std::string, CompiledFile>> read_compiled(std::string_view in) {
  std::string reason;
  std::optional<std::string> bytes = read_input(in, reason);
  if (!bytes) {
    fail(input_name(in), Outcome::failure({}, reason));
    return std::nullopt;
  }
  CompiledReadResult compiled = read_compiled_menu(*bytes);
  if (!compiled.file) {
    fail(input_name(in), Outcome::failure({}, compiled.error));
    return std::nullopt;
  }
  return std::pair(std::move(*bytes), std::move(*compiled.file));
}

int decompile(std::string_view in, std::string_view out) {
  const auto compiled = read_compiled(in);
  if (!compiled) return EXIT_FAILED;
  MenuDocument doc;
  const Decompiled decompiled = decompile_menu(compiled->second, compiled->first, doc);
  if (!decompiled.outcome.ok) return fail(input_name(in), decompiled.outcome);
  const Outcome saved = save(doc, out, Format::text);
  if (!saved.ok) return fail(output_name(out), saved, MSG_ABORT_SAVE);
  // The notes come only after a successful save and go to standard error, so they do not mix with
  // a menu text written to standard output. They leave the exit status at 0.
  for (const std::string& note : decompiled.made_up) {
    std::cerr << "menutool: " << input_name(in) << ": " << note << '\n';
  }
  return EXIT_SUCCESS;
}

bool is_compiled_name(std::string_view name) {
  std::string extension = std::filesystem::path(name).extension().string();
  // The case of the extension does not matter: "menu.kdb" gives ".KDB". The cast to unsigned char
  // is needed because toupper is undefined for the negative values a plain char can hold.
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".KDB";
}

// Standard input may hold either file: a menu text file starts with its numbers.
bool looks_like_text(std::string_view bytes) {
  // Empty input counts as text, so dump leaves it to the text reader to judge. The test for empty
  // must also come first, since the others read bytes[0].
  return bytes.empty() || std::isspace(static_cast<unsigned char>(bytes[0])) ||
         std::isdigit(static_cast<unsigned char>(bytes[0])) || bytes[0] == '-' || bytes[0] == '+';
}

int print(const std::string& listing) {
  const Outcome written = write_standard_output(listing);
  return written.ok ? EXIT_SUCCESS : fail(output_name(STANDARD), written);
}

int dump(std::string_view name) {
  std::string reason;
  const std::optional<std::string> bytes = read_input(name, reason);
  if (!bytes) {
    // Only a name ending in .KDB gets the bare reason. Other names, and standard input, get the
    // message about a menu text file before it.
    return fail(input_name(name), is_compiled_name(name)
                                      ? Outcome::failure({}, reason)
                                      : Outcome::failure({MSG_KDS_CANNOT_OPEN}, reason));
  }
  // Tried on text files as well, because for standard input the result helps to decide the format.
  const CompiledReadResult compiled = read_compiled_menu(*bytes);
  // A named file goes by its extension alone. Standard input is compiled when it parses as such,
  // or when it does not begin like text: damaged bytes starting with 0x00 get the compiled
  // reader's error, while damaged ones starting with "1" go on to the text reader.
  const bool is_compiled =
      name == STANDARD ? compiled.file || !looks_like_text(*bytes) : is_compiled_name(name);
  if (is_compiled) {
    if (!compiled.file) return fail(input_name(name), Outcome::failure({}, compiled.error));
    return print(menutool::list_compiled(*compiled.file, bytes->size()));
  }
  MenuDocument doc;
  // Parsed from the bytes already held, since standard input cannot be read a second time.
  const Outcome loaded = read_menu_text(doc, *bytes);
  if (!loaded.ok) return fail(input_name(name), loaded);
  return print(menutool::list_document(doc));
}

// The compiled file a menu text file compiles to, as a save writes it.
CompiledReadResult compile_text(std::string_view bytes, Outcome& outcome) {
  MenuDocument doc;
  outcome = read_menu_text(doc, bytes);
  std::string image;
  if (outcome.ok) {
    renumber_and_measure(doc);
    outcome = write_compiled_menu(doc, image);
  }
  // The image is read back through the reader that .KDB files go through, so `run` has the same
  // kind of CompiledFile from either format. When a step failed the result is empty and `outcome`
  // says why.
  return outcome.ok ? read_compiled_menu(image) : CompiledReadResult{};
}

// run FILE [-- COMMAND [ARGS...]]: the command, or the user's shell. Standard input is the
// terminal here, so the file is read by its name only. A .KDB is run as it is; another file is
// a menu text file, run as the .KDB it compiles to.
int run(const std::vector<std::string_view>& args) {
  // The arguments are "run", FILE, "--" and then the command, so three are skipped. "run A.KDB"
  // has only two, and the min keeps the start from passing the end; the command is then empty and
  // the shell takes its place.
  std::vector<std::string> command(args.begin() + std::min<size_t>(args.size(), 3), args.end());
  if (command.empty()) {
    const char* shell = std::getenv("SHELL");
    // A SHELL that is set but empty counts as unset.
    command.emplace_back(shell && *shell ? shell : "/bin/sh");
  }
  if (args[1] == STANDARD) {
    return fail(input_name(STANDARD),
                Outcome::failure(
                    {}, "run takes the menu file by its name: standard input is the terminal"));
  }
  if (!is_compiled_name(args[1])) {
    std::string reason;
    const std::optional<std::string> bytes = read_input(args[1], reason);
    if (!bytes) return fail(input_name(args[1]), Outcome::failure({MSG_KDS_CANNOT_OPEN}, reason));
    Outcome compiled;
    const CompiledReadResult result = compile_text(*bytes, compiled);
    if (!result.file) return fail(input_name(args[1]), compiled);
    return runtime::run_with_menus(*result.file, command);
  }
  const auto compiled = read_compiled(args[1]);
  if (!compiled) return EXIT_FAILED;
  return runtime::run_with_menus(compiled->second, command);
}

// What is wrong with the command line, then the usage of its command, or all of it.
int usage_error(const std::string& wrong, const Command* command = nullptr) {
  std::cerr << "menutool: " << wrong << '\n'
            << (command ? usage_of(*command, USAGE_FIRST) : usage());
  return EXIT_USAGE;
}

std::string quoted(std::string_view argument) {
  return "\"" + std::string(argument) + "\"";
}

// The operands of a command that takes a fixed number of them, by the names the usage
// gives them.
std::vector<std::string_view> operand_names(const Command& command) {
  // "IN.KDS OUT.KDB" gives the two names "IN.KDS" and "OUT.KDB". They are views into the literals
  // of COMMANDS, so they stay valid after the return.
  std::vector<std::string_view> names;
  for (std::string_view rest = command.operands; !rest.empty();) {
    const std::size_t end = rest.find(' ');
    names.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
  }
  return names;
}

// What is wrong with `args` for `command`, or nothing.
std::optional<std::string> wrong_operands(const Command& command,
                                          const std::vector<std::string_view>& args) {
  const std::string name = command.name;
  // `run` is checked apart because its operands hold optional parts, and the words of "FILE [--
  // COMMAND [ARGS...]]" do not count its arguments.
  if (name == "run") {
    if (args.size() < 2) return "run: FILE is missing";
    if (args.size() > 2 && args[2] != "--") {
      return "run: unexpected argument " + quoted(args[2]) + " (the command comes after --)";
    }
    // Three arguments get this far only when the third is "--", with nothing after it.
    if (args.size() == 3) return "run: the command after -- is missing";
    return std::nullopt;
  }
  const std::vector<std::string_view> names = operand_names(command);
  // args[0] is the command itself, so the subtraction cannot wrap below zero. For "compile A.KDS"
  // one operand is there and two are wanted, and names[1] makes it "compile: OUT.KDB is missing".
  if (args.size() - 1 < names.size()) {
    return name + ": " + std::string(names[args.size() - 1]) + " is missing";
  }
  if (args.size() - 1 > names.size()) {
    // The first argument too many is named: with two operands wanted, that is args[3].
    return name + ": unexpected argument " + quoted(args[names.size() + 1]);
  }
  return std::nullopt;
}

// The arguments are indexed without a check of their number, so wrong_operands must have passed
// them first.
int perform(const std::string_view name, const std::vector<std::string_view>& args) {
  if (name == "compile") return convert(args[1], args[2], Format::compiled);
  if (name == "decompile") return decompile(args[1], args[2]);
  if (name == "rewrite") return convert(args[1], args[2], Format::text);
  if (name == "check") return check(args[1]);
  if (name == "dump") return dump(args[1]);
  return run(args);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return usage_error("no command given");
  const std::string_view first = args[0];
  const bool help = first == "-h" || first == "--help";
  // These options are tested before the commands are looked up and stand alone: any further
  // argument is an error.
  if (help || first == "-V" || first == "--version") {
    if (args.size() > 1) return usage_error("unexpected argument " + quoted(args[1]));
    std::cout << (help ? usage() + "\n" + HELP : "menutool 1.30\n");
    return EXIT_SUCCESS;
  }
  const auto command = std::find_if(std::begin(COMMANDS), std::end(COMMANDS),
                                    [&](const Command& c) { return first == c.name; });
  if (command == std::end(COMMANDS)) {
    return usage_error(
        (first.starts_with("-") && first != STANDARD ? "unknown option " : "unknown command ") +
        quoted(first));
  }
  if (const auto wrong = wrong_operands(*command, args)) return usage_error(*wrong, command);
  return perform(first, args);
}
