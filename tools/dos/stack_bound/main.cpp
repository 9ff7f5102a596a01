// kelvaro-stack-bound: the most stack KELVARO.COM's calls can take from each
// of its roots, against the room each root's stack has.
//
//   kelvaro-stack-bound --objdump OBJDUMP --statements FILE
//                       --root SYMBOL:ROOM [--root ...] OBJECT...
//
// Each compiled object needs its call graph beside it (X.cpp.o, X.cpp.ci from
// -fcallgraph-info=su); an assembly object (X.S.o) gives its relocations only.
// Prints each root's bound and deepest path; exits 1 when one is over its room,
// 2 when a bound cannot be found.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/dos/stack_bound/call_graph.h"
#include "tools/dos/stack_bound/worst_path.h"

namespace {

using kelvaro::stack_bound::GraphError;

// Reads the file in binary mode, so its bytes come back unchanged; a file that cannot be opened
// throws GraphError, which main turns into exit code 2.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw GraphError("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs objdump -r through the shell and collects its whole output.
std::string Relocations(const std::string& objdump, const std::string& object) {
  const std::string command = "'" + objdump + "' -r '" + object + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw GraphError("cannot run " + command);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  // A nonzero close status, for example from an objdump that failed or was not found, throws.
  if (pclose(pipe) != 0) throw GraphError(command + " failed");
  return text;
}

// Source lines, each file read once.
class Sources {
 public:
  std::string Line(const std::string& file, int line) {
    auto it = files_.find(file);
    if (it == files_.end()) {
      std::vector<std::string> lines;
      std::istringstream in(ReadText(file));
      for (std::string text; std::getline(in, text);) lines.push_back(text);
      it = files_.emplace(file, std::move(lines)).first;
    }
    if (line < 1 || static_cast<std::size_t>(line) > it->second.size()) {
      throw GraphError(file + " has no line " + std::to_string(line));
    }
    return it->second[static_cast<std::size_t>(line - 1)];
  }

 private:
  std::map<std::string, std::vector<std::string>> files_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string objdump = "objdump";
  std::string statements_file;
  std::vector<std::pair<std::string, unsigned long>> roots;
  std::vector<std::string> objects;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      // An option given as the last argument has no value, so it falls to the "--" branch and is
      // reported as unknown.
      const bool has_value = i + 1 < argc;
      if (arg == "--objdump" && has_value) {
        objdump = argv[++i];
      } else if (arg == "--statements" && has_value) {
        statements_file = argv[++i];
      } else if (arg == "--root" && has_value) {
        const std::string root = argv[++i];
        // The last colon splits the argument, so the symbol may itself hold colons: "main:4096"
        // gives main and 4096. A room that is not a number makes stoul throw, which exits with 2.
        const auto colon = root.rfind(':');
        if (colon == std::string::npos) throw GraphError("--root needs SYMBOL:ROOM: " + root);
        roots.emplace_back(root.substr(0, colon), std::stoul(root.substr(colon + 1)));
      } else if (arg.starts_with("--")) {
        throw GraphError("unknown option " + arg);
      } else {
        objects.push_back(arg);
      }
    }
    // --objdump is optional; without it, the objdump found on PATH is used.
    if (statements_file.empty() || roots.empty() || objects.empty()) {
      throw GraphError(
          "usage: kelvaro-stack-bound --objdump OBJDUMP --statements FILE --root SYMBOL:ROOM "
          "OBJECT...");
    }

    kelvaro::stack_bound::CallGraph graph;
    for (const std::string& object : objects) {
      const std::string relocations = Relocations(objdump, object);
      // An assembly object adds only its relocations, so the function addresses it takes are still
      // recorded.
      if (object.ends_with(".S.o")) {
        graph.AddUnit(object, "", relocations);
        continue;
      }
      // Drops the ".o": X.cpp.o becomes X.cpp.ci.
      const std::string call_graph = object.substr(0, object.size() - 2) + ".ci";
      std::ifstream probe(call_graph);
      if (!probe) {
        throw GraphError(object + " has no call graph beside it (" + call_graph +
                         "): compile it with -fcallgraph-info=su, and not through a cache that "
                         "does not keep that file");
      }
      graph.AddUnit(object, ReadText(call_graph), relocations);
    }
    const auto statements = kelvaro::stack_bound::Statements::Parse(ReadText(statements_file));

    Sources sources;
    // The callback gives Worst the source lines it asks for, through the one cache.
    const kelvaro::stack_bound::SourceLine source_line =
        [&sources](const std::string& file, int line) { return sources.Line(file, line); };
    bool over = false;
    // Every root is checked even after one is over its room, so all bounds are printed.
    for (const auto& [root, room] : roots) {
      const auto worst = kelvaro::stack_bound::Worst(graph, statements, root, source_line);
      std::cout << root << ": " << worst.bytes << " bytes of stack at most, room " << room
                << "; deepest:";
      for (const std::string& name : worst.path) std::cout << "\n    " << name;
      if (!worst.implicit.empty()) {
        std::cout << "\n  and, anywhere on it, " << worst.implicit;
      }
      std::cout << "\n";
      // A bound equal to the room passes; only more bytes than the room fails.
      if (worst.bytes > room) {
        std::cerr << "kelvaro-stack-bound: " << root << " may take " << worst.bytes
                  << " bytes of stack; its stack leaves " << room << "\n";
        over = true;
      }
    }
    return over ? 1 : 0;
  } catch (const std::exception& e) {
    std::cerr << "kelvaro-stack-bound: " << e.what() << "\n";
    // Any exception, including those from stoul, the JSON-free parsing above and GraphError, ends
    // with exit code 2.
    return 2;
  }
}
