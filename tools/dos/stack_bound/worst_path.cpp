/*
 * Computes the deepest stack a call of one root function can use, through a memoised depth-first
 * search over the call graph. Worst finds the root and passes it to Search. For each function,
 * Visit stores its frame plus its deepest callee, and remembers which callee gave that total, in
 * memo_. From follows those links to build the path and then adds the deepest implicit function
 * once. Targets works out the targets of calls through pointers by reading the source line the
 * call sits on, filtered by the entered, never and only statements that Statements::Parse reads.
 */
#include "tools/dos/stack_bound/worst_path.h"

#include <cctype>
#include <optional>
#include <sstream>

namespace kelvaro::stack_bound {
namespace {

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Whether the function is a virtual function named `name`: its label is
// "... Class::name(...)", or a thunk's mangled symbol holds the length-
// prefixed name.
bool IsNamed(const Function& f, const std::string& name) {
  // Example: for name "Run", a label like "Foo::Run(int)" matches, and so does a thunk symbol
  // containing "3Run", the name's length followed by the name.
  return f.name.find("::" + name + "(") != std::string::npos ||
         (f.symbol.starts_with("_ZTh") &&
          f.symbol.find(std::to_string(name.size()) + name) != std::string::npos);
}

class Search {
 public:
  Search(const CallGraph& graph, const Statements& statements, const SourceLine& source_line)
      : graph_(graph), statements_(statements), source_line_(source_line) {}

  WorstPath From(int root) {
    const Node& node = Visit(root);
    WorstPath worst{node.bytes, {}, {}};
    // The walk stops at next == -1, which a leaf has and so does a function whose deepest step is
    // an assembly function; that assembly name is pushed after its caller.
    for (int at = root; at >= 0; at = memo_.at(at).next) {
      worst.path.push_back(Function(at).name);
      if (memo_.at(at).next_assembly) worst.path.push_back(*memo_.at(at).next_assembly);
    }
    // Implicit functions are visited like any other, so they too throw on recursion or an
    // unbounded frame; only the single deepest one is added to the total.
    std::uint32_t deepest_implicit = 0;
    for (const std::string& symbol : statements_.implicit) {
      const int index = graph_.Find(symbol);
      if (index < 0) continue;  // not in this program
      if (const std::uint32_t bytes = Visit(index).bytes; bytes > deepest_implicit) {
        deepest_implicit = bytes;
        worst.implicit = Function(index).name;
      }
    }
    worst.bytes += deepest_implicit;
    return worst;
  }

 private:
  struct Node {
    std::uint32_t bytes = 0;
    int next = -1;
    std::optional<std::string> next_assembly;
  };

  const stack_bound::Function& Function(int index) const {
    return graph_.functions()[static_cast<std::size_t>(index)];
  }

  bool Entered(const stack_bound::Function& f) const {
    for (const std::string& symbol : statements_.entered) {
      if (f.symbol == symbol) return true;
    }
    return false;
  }

  // A target with an only list may be called solely by the callers listed; a target with no
  // statement at all is allowed from any caller.
  bool Never(const stack_bound::Function& caller, const std::string& target) const {
    for (const auto& [from, to] : statements_.never) {
      if (caller.symbol == from && target == to) return true;
    }
    if (const auto it = statements_.only.find(target); it != statements_.only.end()) {
      for (const std::string& from : it->second) {
        if (caller.symbol == from) return false;
      }
      return true;
    }
    return false;
  }

  struct Reach {
    std::vector<int> functions;
    std::vector<std::string> assembly;
  };

  // The functions a call through a pointer written at `at` may reach.
  Reach Targets(const stack_bound::Function& caller, const std::string& at) {
    const auto column_colon = at.rfind(':');
    const auto line_colon = at.rfind(':', column_colon - 1);
    if (column_colon == std::string::npos || line_colon == std::string::npos) {
      throw GraphError(caller.name + " calls through a pointer at " + at +
                       ", which is not file:line:column");
    }
    const std::string file = at.substr(0, line_colon);
    const int line = std::stoi(at.substr(line_colon + 1, column_colon - line_colon - 1));
    const int column = std::stoi(at.substr(column_colon + 1));
    const std::string text = source_line_(file, line);
    // The column counts from 1, and the character there must be the call's '(' for the location to
    // still match the source text.
    if (column < 1 || static_cast<std::size_t>(column) > text.size() ||
        text[static_cast<std::size_t>(column - 1)] != '(') {
      throw GraphError(caller.name + " calls through a pointer at " + at +
                       ", where the source holds no call's parenthesis (changed since the build?)");
    }
    const std::string called = CalledNameAt(text, column);

    // A name virtual functions have is a virtual call (a function pointer
    // member is never given a virtual function's name); any other call
    // through a pointer reaches what a function pointer may hold.
    std::vector<int> virtuals;
    Reach pointed;
    const auto& functions = graph_.functions();
    for (std::size_t i = 0; i < functions.size(); ++i) {
      const stack_bound::Function& f = functions[i];
      if (Entered(f) || Never(caller, f.symbol)) continue;
      if (f.in_vtable && !called.empty() && IsNamed(f, called)) {
        virtuals.push_back(static_cast<int>(i));
      }
      if (f.pointer_taken) pointed.functions.push_back(static_cast<int>(i));
    }
    // Once any virtual function matches the name, only those are targets; address-taken functions
    // and assembly functions are used just when none match.
    if (!virtuals.empty()) return {virtuals, {}};
    for (const auto& [symbol, bytes] : statements_.assembly) {
      if (graph_.Taken(symbol) && !Never(caller, symbol)) pointed.assembly.push_back(symbol);
    }
    // A call that can reach nothing known is one this reading got wrong.
    if (pointed.functions.empty() && pointed.assembly.empty()) {
      throw GraphError(caller.name + " calls " + (called.empty() ? "a pointer" : called) + " at " +
                       at + ", and no function it may reach is known");
    }
    return pointed;
  }

  const Node& Visit(int index) {
    // A finished function sits in memo_ and never on open_, so a function shared by many callers
    // is worked out once.
    if (const auto it = memo_.find(index); it != memo_.end()) return it->second;
    const stack_bound::Function& f = Function(index);
    // Example: if A calls B and B calls A, the second visit of A finds it on open_ and reports "A
    // > B > A".
    for (std::size_t i = 0; i < open_.size(); ++i) {
      if (open_[i] != index) continue;
      std::string cycle;
      for (std::size_t j = i; j < open_.size(); ++j) cycle += Function(open_[j]).name + " > ";
      throw GraphError("recursion, which no bound covers: " + cycle + f.name);
    }
    if (!f.bounded) throw GraphError(f.name + " (" + f.unit + ") has a frame of unbounded size");
    open_.push_back(index);

    // The node starts as the function's own frame. A candidate replaces it only when strictly
    // larger, so on a tie the first callee considered stays on the path.
    Node node{f.frame, -1, std::nullopt};
    auto consider = [&](int callee) {
      const std::uint32_t through = f.frame + Visit(callee).bytes;
      if (through > node.bytes) node = {through, callee, std::nullopt};
    };
    auto consider_assembly = [&](const std::string& symbol) {
      const std::uint32_t through = f.frame + statements_.assembly.at(symbol);
      if (through > node.bytes) node = {through, -1, symbol};
    };
    for (const std::string& callee : f.callees) {
      // A named callee is looked for first in the graph and then among the assembly statements;
      // when it is in neither, the bound cannot be computed.
      if (const int found = graph_.Resolve(f, callee); found >= 0) {
        consider(found);
      } else if (statements_.assembly.contains(SymbolOfTitle(callee))) {
        consider_assembly(SymbolOfTitle(callee));
      } else {
        throw GraphError(f.name + " (" + f.unit + ") calls " + callee +
                         ", which no unit defines and no statement gives");
      }
    }
    for (const std::string& at : f.pointer_calls) {
      const Reach reach = Targets(f, at);
      for (int target : reach.functions) consider(target);
      for (const std::string& symbol : reach.assembly) consider_assembly(symbol);
    }
    // The function leaves open_ before its result is stored, so later visits from other callers
    // read memo_ and raise no false recursion.
    open_.pop_back();
    return memo_[index] = node;
  }

  const CallGraph& graph_;
  const Statements& statements_;
  const SourceLine& source_line_;
  std::map<int, Node> memo_;
  std::vector<int> open_;
};

}  // namespace

std::string CalledNameAt(const std::string& line, int column) {
  // GCC places the call at its opening parenthesis; blanks may stand
  // between it and the name.
  if (column < 1 || static_cast<std::size_t>(column) > line.size()) return "";
  // Example: for "p->Run (x)" with column 8 on the '(', the walk skips the blank, stops at '>',
  // and returns "Run". For "(*handler)()" the character before the call's '(' is ')', so the
  // result is empty.
  auto at = static_cast<std::size_t>(column - 1);
  while (at > 0 && line[at - 1] == ' ') --at;
  const std::size_t end = at;
  while (at > 0 && IsNameChar(line[at - 1])) --at;
  return line.substr(at, end - at);
}

Statements Statements::Parse(const std::string& text) {
  Statements statements;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Everything from '#' on is cut off before the line is split into words, so a line holding
    // only a comment is skipped like a blank one.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind)) continue;
    std::vector<std::string> rest;
    for (std::string word; words >> word;) rest.push_back(word);
    // Each kind needs its own count of words; a known kind with the wrong count falls through to
    // the error that names the line.
    if (kind == "entered" && !rest.empty()) {
      statements.entered.insert(statements.entered.end(), rest.begin(), rest.end());
    } else if (kind == "implicit" && !rest.empty()) {
      statements.implicit.insert(statements.implicit.end(), rest.begin(), rest.end());
    } else if (kind == "only" && rest.size() >= 2) {
      // Several "only" lines for the same target add their callers to one shared list.
      auto& callers = statements.only[rest[0]];
      callers.insert(callers.end(), rest.begin() + 1, rest.end());
    } else if (kind == "never" && rest.size() == 2) {
      statements.never.emplace_back(rest[0], rest[1]);
    } else if (kind == "assembly" && rest.size() == 2 &&
               rest[1].find_first_not_of("0123456789") == std::string::npos) {
      statements.assembly[rest[0]] = static_cast<std::uint32_t>(std::stoul(rest[1]));
    } else {
      throw GraphError("statement line " + std::to_string(number) + " is not understood: " + line);
    }
  }
  return statements;
}

WorstPath Worst(const CallGraph& graph, const Statements& statements, const std::string& root,
                const SourceLine& source_line) {
  const int index = graph.Find(root);
  if (index < 0) throw GraphError("no unit defines " + root);
  // Each call builds a new Search, so memo_ and open_ start empty for every root.
  return Search(graph, statements, source_line).From(index);
}

}  // namespace kelvaro::stack_bound
