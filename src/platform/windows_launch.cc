#include "platform/windows_launch.h"

#include "core/ascii.h"

namespace piyomaru {

std::string quoteWindowsArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(argument);
  // Backslashes are literal except in a run that ends at a quote: such a run
  // is written twice, and the quote once more, escaped.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') quoted.append(backslashes + 1, '\\');
    quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows: a run at the end is doubled too.
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

std::string windowsCommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i == 0) {
      line = "\"" + argv[0] + "\"";
    } else {
      line += ' ';
      line += quoteWindowsArgument(argv[i]);
    }
  }
  return line;
}

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool hasDrive(std::string_view name) {
  const char letter = asciiLower(name.empty() ? '\0' : name[0]);
  return name.size() >= 2 && letter >= 'a' && letter <= 'z' && name[1] == ':';
}

// The directories of a PATH value, in order; a ';' inside quotes is part of a name.
std::vector<std::string> pathDirectories(std::string_view pathVariable) {
  std::vector<std::string> directories;
  std::string directory;
  bool quoted = false;
  for (char c : pathVariable) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      if (!directory.empty()) directories.push_back(directory);
      directory.clear();
    } else {
      directory += c;
    }
  }
  if (!directory.empty()) directories.push_back(directory);
  return directories;
}

}  // namespace

std::vector<std::string> windowsProgramCandidates(std::string_view name, std::string_view pathVariable) {
  std::vector<std::string> candidates;
  if (name.empty()) return candidates;
  std::size_t nameStart = hasDrive(name) ? 2 : 0;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (isSeparator(name[i])) nameStart = i + 1;
  const bool hasExtension = name.find('.', nameStart) != std::string_view::npos;
  static const char* const kExtensions[] = {".com", ".exe", ".bat", ".cmd"};

  auto tryIn = [&](const std::string& directory) {
    std::string base = directory;
    if (!base.empty() && !isSeparator(base.back())) base += '\\';
    base += name;
    if (hasExtension) {
      candidates.push_back(base);
    } else {
      for (const char* extension : kExtensions) candidates.push_back(base + extension);
    }
  };
  tryIn("");
  if (nameStart == 0)
    for (const std::string& directory : pathDirectories(pathVariable)) tryIn(directory);
  return candidates;
}

bool isWindowsBatchFile(std::string_view path) {
  if (path.size() < 4) return false;
  const std::string_view extension = path.substr(path.size() - 4);
  return equalIgnoringAsciiCase(extension, ".bat") || equalIgnoringAsciiCase(extension, ".cmd");
}

char batchNameHazard(std::string_view path) {
  const std::size_t at = path.find_first_of("%^&|<>!\"");
  return at == std::string_view::npos ? '\0' : path[at];
}

std::string batchCommandLine(std::string_view comspec, std::string_view program,
                             const std::vector<std::string>& arguments) {
  // With /s, cmd.exe drops the first and the last quote of what follows /c
  // and runs the rest as written: the program's name stays in quotes.
  std::string line = "\"" + std::string(comspec) + "\" /d /s /c \"\"" + std::string(program) + "\"";
  for (const std::string& argument : arguments) line += " " + argument;
  line += '"';
  return line;
}

}  // namespace piyomaru
