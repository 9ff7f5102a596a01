// The most stack a call of one function can take, over every path of calls
// the compiled code may make from it: each function's frame (its return
// address included) added along the path.
//
// A call through a pointer is read where it is written. A call by a name
// virtual functions have (`transport->ExecCmdApi(irp)`, or `WriteConsole(...)`
// inside a class) reaches the virtual functions of that name, of any class;
// any other (a function pointer's call, `print(text)`, `gSource.gFiller()`)
// reaches every function whose address is taken outside a vtable. What the graph cannot show is
// stated: the functions only an interrupt or the start-up code enters, and the stack each assembly
// function the compiled code calls takes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/dos/stack_bound/call_graph.h"

namespace kelvaro::stack_bound {

struct Statements {
  // Functions only an interrupt enters, or the start-up code calls: never
  // the target of a call through a pointer.
  std::vector<std::string> entered;
  // Calls through a pointer the program never makes although the types
  // allow them: the caller's symbol, then the target's.
  std::vector<std::pair<std::string, std::string>> never;
  // Targets of calls through a pointer that only the given callers make:
  // the target's symbol, then the callers'.
  std::map<std::string, std::vector<std::string>> only;
  // Functions the compiler may call from any function without a call in
  // the graph (a structure's copy through memcpy): the deepest of them is
  // added once to every bound, as they call nothing that could add more.
  std::vector<std::string> implicit;
  // Assembly functions the compiled code calls, with the bytes of stack each
  // takes (its return address included).
  std::map<std::string, std::uint32_t> assembly;

  // Read from a file's text: "entered SYMBOL...", "never CALLER TARGET",
  // "only TARGET CALLER...", "implicit SYMBOL...", "assembly SYMBOL BYTES";
  // "#" starts a comment.
  static Statements Parse(const std::string& text);
};

// A source file's line (from 1), or GraphError when it cannot be read.
using SourceLine = std::function<std::string(const std::string& file, int line)>;

struct WorstPath {
  std::uint32_t bytes = 0;
  std::vector<std::string> path;  // the functions' names, the root first
  std::string implicit;           // the implicit call added, if any
};

// Throws GraphError on a path that cannot be bounded: recursion, a frame of
// unbounded size, a call into a function no unit defines and no statement
// gives.
WorstPath Worst(const CallGraph& graph, const Statements& statements, const std::string& root,
                const SourceLine& source_line);

// The name a call through a pointer is made by: the identifier before the
// call's parenthesis at `column` (from 1) of `line`; empty when there is none
// (`(*handler)()`).
std::string CalledNameAt(const std::string& line, int column);

}  // namespace kelvaro::stack_bound
