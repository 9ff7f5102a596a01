// kelvaro-stack-bound on small call graphs written as GCC writes them: the
// deepest path, calls through pointers read where they are written, and the
// graphs it must refuse rather than bound.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/dos/stack_bound/call_graph.h"
#include "tools/dos/stack_bound/worst_path.h"

namespace kelvaro::stack_bound {
namespace {

std::string Node(const std::string& title, const std::string& name, int frame,
                 const char* kind = "static") {
  return "node: { title: \"" + title + "\" label: \"" + name + "\\nsrc.cpp:1:1\\n" +
         std::to_string(frame) + " bytes (" + kind + ")\" }\n";
}
std::string Declared(const std::string& title) {
  return "node: { title: \"" + title + "\" label: \"" + title +
         "\\nsrc.cpp:1:1\" shape : ellipse }\n";
}
std::string Edge(const std::string& from, const std::string& to,
                 const std::string& at = "a.cpp:1:1") {
  return "edge: { sourcename: \"" + from + "\" targetname: \"" + to + "\" label: \"" + at +
         "\" }\n";
}
std::string Pointer(const std::string& from, const std::string& at) {
  return Edge(from, "__indirect_call", at);
}
std::string Relocations(const std::vector<std::pair<std::string, std::string>>& by_section) {
  std::string text;
  for (const auto& [section, value] : by_section) {
    text += "RELOCATION RECORDS FOR [" + section + "]:\nOFFSET   TYPE              VALUE\n";
    text += "00000008 R_386_32          " + value + "\n\n";
  }
  return text;
}

// The source lines the calls through pointers are written on.
const std::map<std::pair<std::string, int>, std::string> kSource = {
    {{"core.cpp", 10}, "  return gAccess.transport->ExecCmdApi(irp);"},
    {{"core.cpp", 20}, "  print(text);"},
    {{"core.cpp", 30}, "  if (gSource.gFiller != nullptr) return gSource.gFiller();"},
    {{"console.h", 5}, "    WriteConsole(bytes, length);"},
};
const SourceLine kLines = [](const std::string& file, int line) {
  const auto it = kSource.find({file, line});
  if (it == kSource.end()) throw GraphError("no line " + std::to_string(line) + " in " + file);
  return it->second;
};

WorstPath WorstOf(const CallGraph& graph, const std::string& root,
                  const std::string& statements = "") {
  return Worst(graph, Statements::Parse(statements), root, kLines);
}

TEST(StackBound, AddsTheFramesOfTheDeepestPathAndResolvesEachUnitsOwnNames) {
  CallGraph graph;
  // main calls Run (another unit) and a local Helper; Run calls its own
  // local Helper (same mangled name, larger frame), a constructor by its
  // complete-object name, and a C library function by its assembler name.
  graph.AddUnit("main.o",
                Node("main", "int main()", 20) +
                    Node("main.cpp:_ZN12_GLOBAL__N_16HelperEv", "void {anonymous}::Helper()", 8) +
                    Declared("_Z3Runv") + Edge("main", "_Z3Runv") +
                    Edge("main", "main.cpp:_ZN12_GLOBAL__N_16HelperEv"),
                "");
  graph.AddUnit("run.o",
                Node("_Z3Runv", "void Run()", 100) +
                    Node("run.cpp:_ZN12_GLOBAL__N_16HelperEv", "void {anonymous}::Helper()", 300) +
                    Node("_ZN1SC2Ev", "S::S()", 50) + Declared("*__isoc99_sscanf") +
                    Edge("_Z3Runv", "run.cpp:_ZN12_GLOBAL__N_16HelperEv") +
                    Edge("_Z3Runv", "_ZN1SC1Ev") + Edge("_Z3Runv", "*__isoc99_sscanf"),
                "");
  graph.AddUnit("libc.o", Node("__isoc99_sscanf", "int __isoc99_sscanf(const char*, ...)", 40), "");

  const WorstPath worst = WorstOf(graph, "main", "implicit memcpy\n");
  EXPECT_EQ(worst.bytes, 20u + 100u + 300u);
  EXPECT_EQ(worst.path,
            (std::vector<std::string>{"int main()", "void Run()", "void {anonymous}::Helper()"}));
  EXPECT_EQ(WorstOf(graph, "_Z3Runv").bytes, 400u);
}

// A graph of an edition: core calls its transport by a virtual's name, a
// printer through a function pointer, and a filler through a structure's
// pointer member; the transport and a console are virtual.
CallGraph EditionGraph() {
  CallGraph graph;
  graph.AddUnit("core.o",
                Node("_Z4Core", "int Core()", 10) +
                    Node("_Z5PrintPKc", "void Print(const char*)", 30) +
                    Node("_Z4Fill", "int Fill()", 500) + Node("_Z4Tick", "void Tick()", 900) +
                    Pointer("_Z4Core", "core.cpp:10:39") + Pointer("_Z4Core", "core.cpp:20:8") +
                    Pointer("_Z4Core", "core.cpp:30:57"),
                // Print and Tick have their address taken in code, Fill in a table;
                // Core's switch table holds addresses inside Core, which take nothing.
                Relocations({{".text._Z4Core", ".text._Z5PrintPKc"},
                             {".rodata._Z4Fillers", "_Z4Fill"},
                             {".text._Z7Install", "_Z4Tick"},
                             {".rodata._Z4Core", ".text._Z4Core"}}));
  graph.AddUnit(
      "edition.o",
      Node("_ZN7Edition10ExecCmdApiEv", "virtual int Edition::ExecCmdApi()", 200) +
          Node("_ZN7Edition12WriteConsoleEv", "virtual void Edition::WriteConsole()", 700) +
          Node("_ZN7Console14WriteErrorTextEv", "virtual void Console::WriteErrorText()", 6) +
          Pointer("_ZN7Console14WriteErrorTextEv", "console.h:5:17"),
      Relocations({{".rodata._ZTV7Edition", "_ZN7Edition10ExecCmdApiEv"},
                   {".rodata._ZTV7Edition", "_ZN7Edition12WriteConsoleEv"},
                   {".rodata._ZTV7Edition", "_ZN7Console14WriteErrorTextEv"}}));
  return graph;
}

TEST(StackBound, ACallThroughAPointerReachesWhatItsNameAllows) {
  const CallGraph graph = EditionGraph();
  // transport->ExecCmdApi reaches ExecCmdApi (200) alone, not the larger
  // WriteConsole (700); print(text) and gSource.gFiller() reach the
  // functions whose address is taken outside a vtable: Print (30) and Fill
  // (500). Tick is entered by an interrupt, never called.
  const WorstPath worst = WorstOf(graph, "_Z4Core", "entered _Z4Tick\n");
  EXPECT_EQ(worst.bytes, 10u + 500u);
  EXPECT_EQ(worst.path, (std::vector<std::string>{"int Core()", "int Fill()"}));
  // Without the statement, the tick handler is a function pointer's value.
  EXPECT_EQ(WorstOf(graph, "_Z4Core").bytes, 10u + 900u);
  // An unqualified call inside a class is a virtual call by its name.
  EXPECT_EQ(WorstOf(graph, "_ZN7Console14WriteErrorTextEv").bytes, 6u + 700u);
}

TEST(StackBound, StatedAssemblyCountsWhereItIsCalledOrItsAddressTaken) {
  CallGraph graph;
  graph.AddUnit("pc.o",
                Node("_Z5Enter", "void Enter()", 12) + Node("_Z4Tick", "void Tick()", 16) +
                    Node("_Z4Core", "int Core()", 8) + Declared("kelvaro_big") +
                    Edge("_Z5Enter", "kelvaro_big") + Pointer("_Z4Tick", "core.cpp:20:8") +
                    Pointer("_Z4Core", "core.cpp:20:8"),
                Relocations({{".text._Z3Get", "kelvaro_saved"}}));
  const std::string assembly = "assembly kelvaro_big 14\nassembly kelvaro_saved 522\n";
  EXPECT_EQ(WorstOf(graph, "_Z5Enter", assembly).bytes, 12u + 14u);
  EXPECT_EQ(WorstOf(graph, "_Z4Tick", assembly).path,
            (std::vector<std::string>{"void Tick()", "kelvaro_saved"}));
  EXPECT_EQ(WorstOf(graph, "_Z4Core", assembly).bytes, 8u + 522u);
  // Only the tick handler calls the saved handler: Core's call then reaches
  // nothing known, which is a reading gone wrong, not a bound.
  EXPECT_THROW(WorstOf(graph, "_Z4Core", assembly + "only kelvaro_saved _Z4Tick\n"), GraphError);
  EXPECT_EQ(WorstOf(graph, "_Z4Tick", assembly + "only kelvaro_saved _Z4Tick\n").bytes, 16u + 522u);
  // Compiler-made calls are added once, at the deepest.
  graph.AddUnit("mem.o", Node("memcpy", "void* memcpy(void*, const void*, size_t)", 24), "");
  const WorstPath with_copy = WorstOf(graph, "_Z5Enter", assembly + "implicit memcpy memset\n");
  EXPECT_EQ(with_copy.bytes, 12u + 14u + 24u);
  EXPECT_EQ(with_copy.implicit, "void* memcpy(void*, const void*, size_t)");
}

TEST(StackBound, RefusesWhatItCannotBound) {
  struct Case {
    const char* what;
    std::string call_graph;
    std::string statements;
    const char* message;
  };
  const Case cases[] = {
      {"recursion",
       Node("_Z1Av", "void A()", 8) + Node("_Z1Bv", "void B()", 8) + Edge("_Z1Av", "_Z1Bv") +
           Edge("_Z1Bv", "_Z1Av"),
       "", "recursion, which no bound covers: void A() > void B() > void A()"},
      {"a frame of unbounded size", Node("_Z1Av", "void A()", 8, "dynamic"), "",
       "void A() (u.o) has a frame of unbounded size"},
      {"a call into nothing known", Node("_Z1Av", "void A()", 8) + Edge("_Z1Av", "asm_entry"), "",
       "void A() (u.o) calls asm_entry, which no unit defines and no statement gives"},
      {"an unknown statement", Node("_Z1Av", "void A()", 8), "layer kelvaro::\n",
       "statement line 1 is not understood: layer kelvaro::"},
      {"no root", Node("_Z1Bv", "void B()", 8), "", "no unit defines _Z1Av"},
  };
  for (const Case& c : cases) {
    CallGraph graph;
    graph.AddUnit("u.o", c.call_graph, "");
    try {
      WorstOf(graph, "_Z1Av", c.statements);
      ADD_FAILURE() << c.what << ": bounded";
    } catch (const GraphError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }

  // A call through a pointer that can reach nothing known.
  {
    CallGraph lone;
    lone.AddUnit("u.o", Node("_Z4Core", "int Core()", 8) + Pointer("_Z4Core", "core.cpp:20:8"), "");
    EXPECT_THROW(WorstOf(lone, "_Z4Core"), GraphError);
  }

  // A call the types allow and the program never makes (a console handing
  // a call to the edition's, never to itself) is stated, not bounded.
  CallGraph graph;
  graph.AddUnit("c.o",
                Node("_ZN9Collector7CodePgEv", "virtual int Collector::CodePg()", 8) +
                    Node("_ZN7Edition6CodePgEv", "virtual int Edition::CodePg()", 12) +
                    Pointer("_ZN9Collector7CodePgEv", "core.cpp:99:48"),
                Relocations({{".rodata._ZTV9Collector", "_ZN9Collector7CodePgEv"},
                             {".rodata._ZTV7Edition", "_ZN7Edition6CodePgEv"}}));
  const SourceLine line = [](const std::string&, int) {
    return std::string("int CodePg() override { return edition_->CodePg(); }");
  };
  EXPECT_THROW(Worst(graph, Statements::Parse(""), "_ZN9Collector7CodePgEv", line), GraphError);
  EXPECT_EQ(Worst(graph, Statements::Parse("never _ZN9Collector7CodePgEv _ZN9Collector7CodePgEv\n"),
                  "_ZN9Collector7CodePgEv", line)
                .bytes,
            8u + 12u);
}

TEST(StackBound, ReadsTheNameACallIsMadeBy) {
  EXPECT_EQ(CalledNameAt("  return gAccess.transport->ExecCmdApi(irp);", 39), "ExecCmdApi");
  EXPECT_EQ(CalledNameAt("  print (text);", 9), "print");
  EXPECT_EQ(CalledNameAt("  (*handler)();", 13), "");
  EXPECT_EQ(CalledNameAt("x", 40), "");
}

}  // namespace
}  // namespace kelvaro::stack_bound
