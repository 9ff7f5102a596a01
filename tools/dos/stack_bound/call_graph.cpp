#include "tools/dos/stack_bound/call_graph.h"

#include <regex>
#include <sstream>

namespace kelvaro::stack_bound {
namespace {

// The placeholder GCC calls for every call through a pointer.
constexpr std::string_view kIndirect = "__indirect_call";

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in{std::string(text)};
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A relocation's value, "sym", "sym+0x8" or ".text.sym" (a function in a
// section of its own, named through the section's symbol).
std::string RelocatedSymbol(std::string value) {
  if (const auto plus = value.find_first_of("+-", 1); plus != std::string::npos) {
    value.erase(plus);
  }
  constexpr std::string_view kText = ".text.";
  if (value.starts_with(kText)) value.erase(0, kText.size());
  return value;
}

}  // namespace

std::string SymbolOfTitle(const std::string& title) {
  const auto colon = title.rfind(':');
  std::string symbol = colon == std::string::npos ? title : title.substr(colon + 1);
  // "*name": an assembler name the C library's headers give (sscanf's).
  if (symbol.starts_with('*')) symbol.erase(0, 1);
  return symbol;
}

void CallGraph::AddUnit(const std::string& unit, std::string_view call_graph,
                        std::string_view relocations) {
  static const std::regex kNode(R"re(^node: \{ title: "([^"]+)" label: "([^"]*)")re");
  static const std::regex kFrame(R"re(\\n([0-9]+) bytes \(([a-z,]+)\))re");
  static const std::regex kEdge(
      R"re(^edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)" label: "([^"]*)")re");
  const std::size_t first = functions_.size();
  struct Edge {
    std::string source, target, at;
  };
  std::vector<Edge> edges;
  for (const std::string& line : Lines(call_graph)) {
    std::smatch m;
    if (std::regex_search(line, m, kNode)) {
      std::smatch frame;
      const std::string label = m[2];
      // A node without a frame is a function the unit only calls.
      if (!std::regex_search(label, frame, kFrame)) continue;
      Function f;
      f.symbol = SymbolOfTitle(m[1]);
      f.name = label.substr(0, label.find("\\n"));
      // GCC labels a few C library declarations without their name.
      if (f.name.find('(') == std::string::npos || f.name.starts_with(')')) f.name = f.symbol;
      f.unit = unit;
      f.frame = static_cast<std::uint32_t>(std::stoul(frame[1]));
      f.bounded = frame[2] != "dynamic";
      by_unit_title_[{unit, m[1]}] = static_cast<int>(functions_.size());
      by_symbol_.emplace(f.symbol, static_cast<int>(functions_.size()));
      functions_.push_back(std::move(f));
    } else if (std::regex_search(line, m, kEdge)) {
      edges.push_back({m[1], m[2], m[3]});
    }
  }
  for (const auto& [source, target, at] : edges) {
    const int index = FindIn(unit, source);
    if (index < 0) {
      throw GraphError(unit + ": a call from " + source + ", which the unit does not define");
    }
    Function& f = functions_[static_cast<std::size_t>(index)];
    if (target == kIndirect) {
      f.pointer_calls.push_back(at);
    } else {
      f.callees.push_back(target);
    }
  }

  // An address in data or code other than a relative call's: a vtable's
  // entry, a handler put in a table or an interrupt vector. A function's own
  // switch table (in its own read-only section) holds addresses inside it,
  // which take nothing.
  std::map<std::string, int> symbols_here;
  for (std::size_t i = first; i < functions_.size(); ++i) {
    symbols_here[functions_[i].symbol] = static_cast<int>(i);
  }
  static const std::regex kSection(R"re(^RELOCATION RECORDS FOR \[(.*)\]:)re");
  std::string section;
  for (const std::string& line : Lines(relocations)) {
    if (std::smatch m; std::regex_search(line, m, kSection)) {
      section = m[1];
      continue;
    }
    std::istringstream fields(line);
    std::string offset, type, value;
    if (!(fields >> offset >> type >> value)) continue;
    if (type != "R_386_32" && type != "R_386_16") continue;
    const std::string symbol = RelocatedSymbol(value);
    const std::string own_data = ".rodata." + symbol;
    if (section == own_data || section.starts_with(own_data + ".")) continue;
    taken_.insert(symbol);
    const bool vtable = section.find("._ZTV") != std::string::npos;
    if (const auto it = symbols_here.find(symbol); it != symbols_here.end()) {
      Take(functions_[static_cast<std::size_t>(it->second)], vtable);
    } else {
      // Another unit's function, added before this one or after it.
      references_.emplace(symbol, vtable);
      for (auto [at, end] = by_symbol_.equal_range(symbol); at != end; ++at) {
        Take(functions_[static_cast<std::size_t>(at->second)], vtable);
      }
    }
  }
  for (std::size_t i = first; i < functions_.size(); ++i) {
    for (auto [at, end] = references_.equal_range(functions_[i].symbol); at != end; ++at) {
      Take(functions_[i], at->second);
    }
  }
}

void CallGraph::Take(Function& f, bool vtable) {
  (vtable ? f.in_vtable : f.pointer_taken) = true;
}

int CallGraph::FindIn(const std::string& unit, const std::string& title) const {
  const auto it = by_unit_title_.find({unit, title});
  return it == by_unit_title_.end() ? -1 : it->second;
}

int CallGraph::Find(const std::string& symbol) const {
  int found = -1;
  for (auto [at, end] = by_symbol_.equal_range(symbol); at != end; ++at) {
    if (found < 0 || functions_[static_cast<std::size_t>(at->second)].frame >
                         functions_[static_cast<std::size_t>(found)].frame) {
      found = at->second;
    }
  }
  return found;
}

int CallGraph::Resolve(const Function& caller, const std::string& callee) const {
  auto resolve = [&](const std::string& title) {
    if (const int own = FindIn(caller.unit, title); own >= 0) return own;
    return Find(SymbolOfTitle(title));
  };
  if (const int found = resolve(callee); found >= 0) return found;
  // _ZN...C1E... / _ZN...D1E...: the complete-object constructor or
  // destructor, an alias of the base-object one.
  static const std::regex kCompleteObject("([CD])1E");
  const std::string base = std::regex_replace(callee, kCompleteObject, "$012E");
  return base == callee ? -1 : resolve(base);
}

}  // namespace kelvaro::stack_bound
