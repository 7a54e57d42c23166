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
#include <vector>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/compiled_reader.h"
#include "menuedit/document/menu_files.h"
#include "menuedit/document/menu_text.h"
#include "tools/listing.h"
#include "tools/run/run.h"

namespace {

using namespace document;

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE =
    "usage: menutool compile IN.KDS OUT.KDB   compile a menu text file as a save does\n"
    "       menutool rewrite IN.KDS OUT.KDS   read a menu text file and write it back\n"
    "       menutool check IN.KDS             exit 0 when the editor would load the file\n"
    "       menutool dump FILE                list a .KDB or .KDS file\n"
    "       menutool run FILE [-- COMMAND [ARGS...]]\n"
    "                                         run COMMAND (default $SHELL) in this terminal,\n"
    "                                         the mouse driving the menus of FILE (a .KDB, or\n"
    "                                         a .KDS as it compiles)\n"
    "       menutool -h | --help | -V | --version\n"
    "A FILE of - is standard input (or output), but for run.\n";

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
  if (messages.empty()) messages.emplace_back();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    std::cerr << "menutool: " << file;
    if (outcome.line > 0) std::cerr << ':' << outcome.line;
    std::cerr << ": " << messages[i];
    if (i == 0 && !outcome.reason.empty()) {
      std::cerr << (messages[i].empty() ? "" : ": ") << outcome.reason;
    }
    std::cerr << '\n';
  }
  return EXIT_FAILED;
}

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

Outcome save(MenuDocument& doc, std::string_view out, Format format) {
  if (out != STANDARD) {
    const std::filesystem::path path(out);
    return format == Format::compiled ? save_compiled_menu(doc, path) : save_menu_text(doc, path);
  }
  renumber_and_measure(doc);
  std::string bytes;
  if (format == Format::text) {
    bytes = write_menu_text(doc);
  } else if (Outcome compiled = write_compiled_menu(doc, bytes); !compiled.ok) {
    return compiled;
  }
  return write_standard_output(bytes);
}

int convert(std::string_view in, std::string_view out, Format format) {
  MenuDocument doc;
  const Outcome loaded = load(doc, in);
  if (!loaded.ok) return fail(input_name(in), loaded);
  const Outcome saved = save(doc, out, format);
  return saved.ok ? EXIT_SUCCESS : fail(output_name(out), saved, MSG_ABORT_SAVE);
}

int check(std::string_view in) {
  MenuDocument doc;
  const Outcome loaded = load(doc, in);
  return loaded.ok ? EXIT_SUCCESS : fail(input_name(in), loaded);
}

bool is_compiled_name(std::string_view name) {
  std::string extension = std::filesystem::path(name).extension().string();
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".KDB";
}

// Standard input may hold either file: a menu text file starts with its numbers.
bool looks_like_text(std::string_view bytes) {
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
    return fail(input_name(name), is_compiled_name(name)
                                      ? Outcome::failure({}, reason)
                                      : Outcome::failure({MSG_KDS_CANNOT_OPEN}, reason));
  }
  const CompiledReadResult compiled = read_compiled_menu(*bytes);
  const bool is_compiled =
      name == STANDARD ? compiled.file || !looks_like_text(*bytes) : is_compiled_name(name);
  if (is_compiled) {
    if (!compiled.file) return fail(input_name(name), Outcome::failure({}, compiled.error));
    return print(menutool::list_compiled(*compiled.file, bytes->size()));
  }
  MenuDocument doc;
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
  return outcome.ok ? read_compiled_menu(image) : CompiledReadResult{};
}

// run FILE [-- COMMAND [ARGS...]]: the command, or the user's shell. Standard input is the
// terminal here, so the file is read by its name only. A .KDB is run as it is; another file is
// a menu text file, run as the .KDB it compiles to.
int run(const std::vector<std::string_view>& args) {
  std::vector<std::string> command(args.begin() + std::min<size_t>(args.size(), 3), args.end());
  if (command.empty()) {
    const char* shell = std::getenv("SHELL");
    command.emplace_back(shell && *shell ? shell : "/bin/sh");
  }
  const std::string name(args[1]);
  std::string reason = "run takes the menu file by its name: standard input is the terminal";
  const std::optional<std::string> bytes =
      name == STANDARD ? std::nullopt : read_input(name, reason);
  if (!bytes) return fail(input_name(name), Outcome::failure({}, reason));
  if (!is_compiled_name(name)) {
    Outcome compiled;
    const CompiledReadResult result = compile_text(*bytes, compiled);
    if (!result.file) return fail(input_name(name), compiled);
    return runtime::run_with_menus(*result.file, command);
  }
  const CompiledReadResult compiled = read_compiled_menu(*bytes);
  if (!compiled.file) return fail(input_name(name), Outcome::failure({}, compiled.error));
  return runtime::run_with_menus(*compiled.file, command);
}

int usage_error() {
  std::cerr << USAGE;
  return EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::cout << USAGE;
    return EXIT_SUCCESS;
  }
  if (args.size() == 1 && (args[0] == "-V" || args[0] == "--version")) {
    std::cout << "menutool 1.30\n";
    return EXIT_SUCCESS;
  }
  if (args.size() == 3 && args[0] == "compile") return convert(argv[2], argv[3], Format::compiled);
  if (args.size() == 3 && args[0] == "rewrite") return convert(argv[2], argv[3], Format::text);
  if (args.size() == 2 && args[0] == "check") return check(argv[2]);
  if (args.size() == 2 && args[0] == "dump") return dump(argv[2]);
  if (args.size() >= 2 && args[0] == "run" &&
      (args.size() == 2 || (args[2] == "--" && args.size() > 3)))
    return run(args);
  return usage_error();
}
