// The DOS program's call graph, as GCC writes it with -fcallgraph-info=su:
// one file per compiled unit, each function with its frame and the calls it
// makes, and beside it the unit's relocations (objdump -r), which tell which
// functions have their address taken and so may be called through a pointer:
// those in a vtable, and the others.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::stack_bound {

class GraphError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Function {
  std::string symbol;  // the name the linker knows (mangled)
  std::string name;    // as a reader knows it (GCC's label: the signature)
  std::string unit;    // the call graph file it came from
  std::uint32_t frame = 0;
  bool bounded = true;  // a frame of fixed or bounded size
  // Where each call through a pointer is written: "file:line:column", the
  // column that of the call's opening parenthesis.
  std::vector<std::string> pointer_calls;
  // Its address is in a vtable (a virtual function, called by its name
  // through an object), or elsewhere (a function pointer's value).
  bool in_vtable = false;
  bool pointer_taken = false;
  // The calls as written in the unit: GCC's node titles, which for a
  // function local to its unit carry the source file's path before a colon.
  std::vector<std::string> callees;
};

class CallGraph {
 public:
  // One compiled unit: its call graph file's text and its relocations as
  // objdump -r prints them. `unit` names it in messages.
  void AddUnit(const std::string& unit, std::string_view call_graph, std::string_view relocations);

  const std::vector<Function>& functions() const { return functions_; }
  // The function a call of `callee` from `caller` reaches: the unit's own
  // definition first, then one with that name in any unit (an inline function
  // each unit may define gives the largest copy). Constructors and
  // destructors called by their complete-object name (C1, D1) reach the base
  // object definition (C2, D2) GCC emits and aliases. -1 when none.
  int Resolve(const Function& caller, const std::string& callee) const;
  int Find(const std::string& symbol) const;
  // Whether any unit takes the address of `symbol` (a function of the
  // graph, or one written in assembly).
  bool Taken(const std::string& symbol) const { return taken_.contains(symbol); }

 private:
  int FindIn(const std::string& unit, const std::string& title) const;
  static void Take(Function& f, bool vtable);

  std::vector<Function> functions_;
  std::map<std::pair<std::string, std::string>, int> by_unit_title_;
  std::multimap<std::string, int> by_symbol_;
  // Addresses taken of functions other units define: symbol, and whether the
  // address is in a vtable.
  std::multimap<std::string, bool> references_;
  std::set<std::string> taken_;
};

// The symbol of a GCC node title: a function local to its unit is titled
// "path/file.cpp:_ZN..."; an external one by its symbol alone.
std::string SymbolOfTitle(const std::string& title);

}  // namespace kelvaro::stack_bound
