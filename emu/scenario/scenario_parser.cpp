/*
 * Turns a scenario's JSON text into a Scenario, or throws ScenarioError naming the field at fault.
 * LoadScenarioFile and LoadScenarioStdin read the text within a size bound and pass it to
 * ParseScenario. ParseScenario parses with a callback that records duplicate keys, replaces the
 * release words, then reads the root's members one by one. Each member goes to a Parse function
 * that checks it through Node, which carries the member's path for error messages. File contents
 * come from text, base64, host files or generators, and one running total bounds all the bytes
 * they and the drive ROMs take. The order of reading matters: "os" comes before drives, interrupt,
 * battery and args, which check against it, and "files" comes before drives, whose "rom" must name
 * one of them.
 */
#include "emu/scenario/scenario_parser.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "core/dvdrom/rom_signatures.h"
#include "emu/host/bounded_read.h"
#include "emu/scenario/file_content.h"
#include "emu/scenario/release_placeholders.h"
#include "emu/scenario/scenario_error.h"
#include "linux/options.h"

namespace kelvaro::emu {
namespace {

// KELVARO.COM's command line: /T FILE or --trace FILE, within the 127
// characters DOS hands over, each word without blanks.
std::string DosArgsProblem(const std::vector<std::string>& args) {
  // Each word counts together with the blank that comes before it. For example, /T LOG.TXT gives 3
  // + 8 = 11. The total is compared with 126 only after every word has passed the blank check, so
  // a bad word is reported before the length.
  std::size_t length = 0;
  for (const std::string& arg : args) {
    length += 1 + arg.size();
    // The first empty word, or the first word holding a space, tab, CR or LF, is the one quoted in
    // the message.
    if (arg.empty() || arg.find_first_of(" \t\r\n") != std::string::npos) {
      return "a DOS command line word cannot be empty or hold a blank: \"" + arg + "\"";
    }
  }
  if (length > 126) return "a DOS command line holds at most 126 characters";
  return "";
}

using Json = nlohmann::json;

// Bounds on what a scenario makes the tool read and hold, so that a mistyped
// size or a path to a device ends in a clear error, not in a machine out of
// memory.
constexpr std::uint64_t kMaxFileSize = 64u << 20;     // each file, read or made
// Spend charges this total for the contents of "files" and "release_files" and for each DVD-ROM
// drive's ROM size.
constexpr std::uint64_t kMaxFilesTotal = 256u << 20;  // all files and drive ROMs together
// Both loaders enforce this bound before any parsing starts.
constexpr std::size_t kMaxScenarioSize = 16u << 20;   // the scenario file itself
// This is the ROM size charged for a DVD-ROM drive that gives neither "rom_size" nor "rom".
constexpr std::uint32_t kDefaultRomSize = 0x20000;

// A JSON value and the path that names it in error messages.
struct Node {
  // A Node holds a reference, not a copy. The JSON it points at must outlive the Node, as the
  // local copies in ParseFields, ParseLinux and ParseScenario do within their scope.
  const Json& json;
  std::string path;

  // at() throws a JSON exception for a missing name, so every caller tests Has first. A member of
  // the root gets its bare name as its path, and any other gets "parent.name", such as
  // "battery.percent".
  Node Member(const std::string& name) const {
    return {json.at(name), path.empty() ? name : path + "." + name};
  }
  // Elements carry their index, as in "drives[2]". The duplicate-key warnings write "[]" instead.
  Node Element(std::size_t i) const { return {json.at(i), path + "[" + std::to_string(i) + "]"}; }
  bool Has(const std::string& name) const { return json.contains(name); }
  // Fail never returns, so a function such as ParseAddress may end in Fail without a return
  // statement.
  [[noreturn]] void Fail(const std::string& why) const { throw ScenarioError(path, why); }

  // Rejects members that are not in `known`.
  void OnlyMembers(std::initializer_list<const char*> known) const {
    // The object test comes first, so an unknown member is only reported for an object.
    if (!json.is_object()) Fail("must be an object");
    for (const auto& [name, value] : json.items()) {
      bool ok = false;
      for (const char* k : known) ok = ok || name == k;
      // The unknown member's own path is reported. For example, a key "stdin" inside "linux" gives
      // "linux.stdin".
      if (!ok) throw ScenarioError(path.empty() ? name : path + "." + name, "unknown field");
    }
  }

  std::string String() const {
    if (!json.is_string()) Fail("must be a string");
    return json.get<std::string>();
  }
  bool Bool() const {
    if (!json.is_boolean()) Fail("must be true or false");
    return json.get<bool>();
  }
  // An integer, written as a JSON number or as a "0x..." string.
  std::int64_t Integer(std::int64_t low, std::int64_t high) const {
    std::int64_t value = 0;
    // A JSON integer is taken as it is. A JSON float such as 1.0 is neither an integer nor a
    // string, so it falls to "must be an integer".
    if (json.is_number_integer()) {
      value = json.get<std::int64_t>();
    } else if (json.is_string()) {
      const std::string s = json.get<std::string>();
      // The string form is "0x" or "0X" followed by 1 to 16 hex digits. Sixteen digits cannot
      // overflow the uint64 accumulator, so only the int64 limit below needs a check. For example,
      // "0x1F" gives 31.
      if (s.size() < 3 || s.size() > 18 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) {
        Fail("must be an integer or a \"0x...\" string");
      }
      std::uint64_t v = 0;
      for (std::size_t i = 2; i < s.size(); ++i) {
        const char c = s[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) Fail("must be an integer or a \"0x...\" string");
        v = v * 16 + static_cast<std::uint64_t>(d);
      }
      // "0x8000000000000000" and anything above it fail here, because the value must fit a signed
      // 64-bit integer.
      if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        Fail("is out of range");
      }
      value = static_cast<std::int64_t>(v);
    } else {
      Fail("must be an integer");
    }
    // The range is checked here, so the narrowing casts in U32, Int and the callers never truncate
    // a value that was accepted.
    if (value < low || value > high) {
      Fail("must be between " + std::to_string(low) + " and " + std::to_string(high));
    }
    return value;
  }
  // A text of exactly `width` characters after space padding; longer is an error.
  std::string Padded(std::size_t width) const {
    // For example, "DVD" with width 8 becomes "DVD     ". AtMost below applies the same length
    // check but keeps the text short.
    std::string s = String();
    if (s.size() > width) Fail("must be at most " + std::to_string(width) + " characters");
    s.resize(width, ' ');
    return s;
  }
  std::string AtMost(std::size_t width) const {
    std::string s = String();
    if (s.size() > width) Fail("must be at most " + std::to_string(width) + " characters");
    return s;
  }
};

std::uint32_t U32(const Node& n) {
  return static_cast<std::uint32_t>(n.Integer(0, 0xFFFFFFFFll));
}
int Int(const Node& n, int low, int high) {
  return static_cast<int>(n.Integer(low, high));
}

// A string names a known system. An object gives platform, major and minor directly.
OsSpec ParseOs(const Node& n) {
  struct Known {
    const char* name;
    unsigned platform, major, minor;
  };
  static constexpr Known kKnown[] = {
      {"win95", 1, 4, 0},   {"win98", 1, 4, 10}, {"winme", 1, 4, 90},  {"winnt4", 2, 4, 0},
      {"win2000", 2, 5, 0}, {"winxp", 2, 5, 1},  {"win2003", 2, 5, 2}, {"vista", 2, 6, 0},
  };
  OsSpec os;
  // "dos" and "linux" only set their flag and leave the Windows numbers at their defaults. Any
  // other name takes its numbers from kKnown; for example, "win98" gives platform 1, version 4.10.
  if (n.json.is_string()) {
    os.name = n.String();
    if (os.name == "dos") {
      os.dos = true;
      return os;
    }
    if (os.name == "linux") {
      os.is_linux = true;
      return os;
    }
    for (const Known& k : kKnown) {
      if (os.name == k.name) {
        os.platform = k.platform;
        os.major = k.major;
        os.minor = k.minor;
        return os;
      }
    }
    n.Fail("unknown operating system \"" + os.name + "\"");
  }
  // In the object form all three members are required and no other member is allowed, and the name
  // becomes "custom".
  if (!n.json.is_object()) n.Fail("must be a name or an object {platform, major, minor}");
  n.OnlyMembers({"platform", "major", "minor"});
  for (const char* m : {"platform", "major", "minor"}) {
    if (!n.Has(m)) n.Fail(std::string("needs \"") + m + "\"");
  }
  os.name = "custom";
  os.platform = U32(n.Member("platform"));
  os.major = U32(n.Member("major"));
  os.minor = U32(n.Member("minor"));
  return os;
}

// Copies 16 bytes from the named signature table. Any other text starting with '@' is refused here
// rather than stored as plain bytes.
Bytes Signature(const std::string& token, const Node& n) {
  const unsigned char* sig = nullptr;
  if (token == "@sigModelA") sig = sigModelA;
  if (token == "@sigModelB") sig = sigModelB;
  if (token == "@sigModelC") sig = sigModelC;
  if (token == "@sigCpu") sig = sigCpu;
  if (sig == nullptr) n.Fail("unknown constant \"" + token + "\"");
  return Bytes(sig, sig + 16);
}

std::map<std::uint32_t, Bytes> ParseFields(const Node& n, std::uint32_t size) {
  if (!n.json.is_object()) n.Fail("must be an object of offset -> text");
  std::map<std::uint32_t, Bytes> fields;
  for (const auto& [key, value] : n.json.items()) {
    // JSON object keys are always strings, so an offset goes through the "0x..." branch of
    // Integer; a decimal key such as "144" fails. The key is wrapped in a local JSON value so that
    // a Node can refer to it.
    const Json key_json = key;
    const Node offset_node{key_json, n.path + "." + key};
    const std::uint32_t offset = U32(offset_node);
    const Node field{value, n.path + "." + key};
    const std::string text = field.String();
    // By now the release words have been replaced throughout the document. A value starting with
    // '@' is therefore taken as a signature constant, and any other value as its literal bytes.
    Bytes bytes =
        !text.empty() && text[0] == '@' ? Signature(text, field) : Bytes(text.begin(), text.end());
    // The sum is taken in 64 bits so that an offset near 0xFFFFFFFF cannot wrap around. For
    // example, with size 0x200, offset "0x1F8" and a 16-byte signature reach 0x208 and fail.
    if (static_cast<std::uint64_t>(offset) + bytes.size() > size)
      field.Fail("lies beyond the image");
    // The map is keyed by the number. "0x10" and "0X10" in one object name the same offset, and
    // the later one in iteration order replaces the earlier.
    fields[offset] = std::move(bytes);
  }
  return fields;
}

// The bound of 64 MiB fits in 32 bits, so the cast cannot truncate.
std::uint32_t FileSize(const Node& n) {
  return static_cast<std::uint32_t>(n.Integer(0, kMaxFileSize));
}

Bytes ParseImageOf(const Node& n, bool hex) {
  if (hex) {
    n.OnlyMembers({"size", "seed", "fields", "record_bytes"});
  } else {
    n.OnlyMembers({"size", "seed", "fields"});
  }
  if (!n.Has("size")) n.Fail("needs \"size\"");
  const std::uint32_t size = FileSize(n.Member("size"));
  // With no "seed", the seed is 1, the same default as DvdrwPartSpec.
  const std::uint32_t seed = n.Has("seed") ? U32(n.Member("seed")) : 1;
  std::map<std::uint32_t, Bytes> fields;
  if (n.Has("fields")) fields = ParseFields(n.Member("fields"), size);
  if (!hex) return MakeImage(size, seed, fields);
  // "record_bytes" defaults to 16 and may be at most 255, the most that an Intel HEX record's
  // one-byte count can give.
  const int record_bytes = n.Has("record_bytes") ? Int(n.Member("record_bytes"), 1, 255) : 16;
  // The text size is worked out from the image size alone. An image within 64 MiB whose HEX text
  // would exceed 64 MiB is therefore refused before either the image or the text is made.
  const std::uint64_t text_size = IntelHexSize(size, record_bytes);
  if (text_size > kMaxFileSize) {
    n.Fail("makes a HEX text of " + std::to_string(text_size) + " bytes; a file may hold " +
           host::SizeText(kMaxFileSize));
  }
  return MakeIntelHex(MakeImage(size, seed, fields), record_bytes);
}

// Each text is only checked against its field's width here; MakeDvdrwPart does the space padding.
// Members not given keep DvdrwPartSpec's defaults, which include the release's own version and
// date.
Bytes ParseDvdrwPart(const Node& n) {
  n.OnlyMembers({"letter", "version", "date", "model", "hw", "kernel_oem", "normal_oem",
                 "kernel_version", "size", "seed"});
  DvdrwPartSpec spec;
  if (n.Has("letter")) spec.letter = n.Member("letter").AtMost(1);
  if (n.Has("version")) spec.version = n.Member("version").AtMost(8);
  if (n.Has("date")) spec.date = n.Member("date").AtMost(8);
  if (n.Has("model")) spec.model = n.Member("model").AtMost(24);
  if (n.Has("hw")) spec.hw = n.Member("hw").AtMost(8);
  if (n.Has("kernel_oem")) spec.kernel_oem = n.Member("kernel_oem").AtMost(8);
  if (n.Has("normal_oem")) spec.normal_oem = n.Member("normal_oem").AtMost(8);
  if (n.Has("kernel_version")) spec.kernel_version = n.Member("kernel_version").AtMost(4);
  if (n.Has("size")) spec.size = FileSize(n.Member("size"));
  if (n.Has("seed")) spec.seed = U32(n.Member("seed"));
  return MakeDvdrwPart(spec);
}

Bytes ReadHostFile(const Node& n, const std::string& base_dir) {
  const std::string name = n.String();
  // A name starting with '/' is used as it stands. Any other name is relative to base_dir, which
  // is the scenario file's directory, or "." for standard input. For example, "fw/part.bin" with
  // base "tests" reads "tests/fw/part.bin".
  const std::string path = !name.empty() && name[0] == '/' ? name : base_dir + "/" + name;
  Bytes bytes;
  std::string why;
  // ReadBoundedFile refuses a file over 64 MiB. Its reason is added to the message together with
  // the full path that was tried.
  if (!host::ReadBoundedFile(path, kMaxFileSize, bytes, why)) {
    n.Fail("cannot read \"" + path + "\": " + why);
  }
  return bytes;
}

Bytes ParseFileContent(const Node& n, const std::string& base_dir) {
  if (!n.json.is_object()) n.Fail("must be an object");
  static const char* const kKinds[] = {"text",       "base64", "path",  "size",
                                       "dvdrw_part", "hex_of", "bin_of"};
  // Every kind is counted first. So {"text": "a", "size": 4} fails with the list of kinds, not
  // with the text branch's "unknown field".
  int kinds = 0;
  for (const char* k : kKinds) kinds += n.Has(k) ? 1 : 0;
  if (kinds != 1) {
    n.Fail("needs exactly one of text, base64, path, size, dvdrw_part, hex_of, bin_of");
  }
  if (n.Has("text")) {
    n.OnlyMembers({"text"});
    const std::string s = n.Member("text").String();
    return Bytes(s.begin(), s.end());
  }
  if (n.Has("base64")) {
    n.OnlyMembers({"base64"});
    Bytes out;
    if (!DecodeBase64(n.Member("base64").String(), out)) n.Member("base64").Fail("is not base64");
    return out;
  }
  if (n.Has("path")) {
    n.OnlyMembers({"path"});
    return ReadHostFile(n.Member("path"), base_dir);
  }
  if (n.Has("size")) {
    // "fill" is allowed only beside "size". For example, {"size": 4, "fill": 255} gives four 0xFF
    // bytes, and without "fill" the bytes are zero.
    n.OnlyMembers({"size", "fill"});
    const std::uint32_t size = FileSize(n.Member("size"));
    const int fill = n.Has("fill") ? Int(n.Member("fill"), 0, 255) : 0;
    return Bytes(size, static_cast<std::uint8_t>(fill));
  }
  // Exactly one kind is present and it is none of the first four, so it is one of these three.
  // OnlyMembers refuses any extra member, such as "fill" or "seed" at this level.
  n.OnlyMembers({"dvdrw_part", "hex_of", "bin_of"});
  if (n.Has("dvdrw_part")) return ParseDvdrwPart(n.Member("dvdrw_part"));
  if (n.Has("hex_of")) return ParseImageOf(n.Member("hex_of"), true);
  return ParseImageOf(n.Member("bin_of"), false);
}

Registry ParseRegistry(const Node& n) {
  if (!n.json.is_object()) n.Fail("must be an object of key path -> values");
  Registry registry;
  for (const auto& [key, values] : n.json.items()) {
    // This Node names the key's object of values, so error paths read as registry.<key
    // path>.<value name>.
    const Node key_node{values, n.path + "." + key};
    // rfind with position 0 only tests whether the key path starts with one of the two prefixes.
    if (key.rfind("HKLM\\", 0) != 0 && key.rfind("HKDD\\", 0) != 0) {
      key_node.Fail("key path must begin with HKLM\\ or HKDD\\");
    }
    if (!values.is_object()) key_node.Fail("must be an object of value name -> value");
    auto& out = registry[key];
    for (const auto& [name, value] : values.items()) {
      const Node v{value, key_node.path + "." + name};
      RegistryValue rv;
      // The JSON type decides the kind of value. A string, even "0x10", stays text. Only a JSON
      // integer becomes a number, through U32, so a negative number or one above 0xFFFFFFFF fails.
      if (value.is_string()) {
        rv.is_text = true;
        rv.text = value.get<std::string>();
      } else if (value.is_number_integer()) {
        rv.number = U32(v);
      } else {
        v.Fail("must be an integer or a string");
      }
      out[name] = rv;
    }
  }
  return registry;
}

AspiSpec ParseAspi(const Node& n) {
  n.OnlyMembers({"dll", "init_failed", "adapters"});
  AspiSpec aspi;
  // "dll" defaults to true once an "aspi" object is given. A scenario with no "aspi" at all has no
  // AspiSpec, and so no DLL.
  aspi.dll = n.Has("dll") ? n.Member("dll").Bool() : true;
  if (n.Has("init_failed")) aspi.init_failed = n.Member("init_failed").Bool();
  if (n.Has("adapters")) {
    const Node list = n.Member("adapters");
    if (!list.json.is_array()) list.Fail("must be an array of identifiers");
    if (list.json.size() > 255) list.Fail("must hold at most 255 adapters");
    for (std::size_t i = 0; i < list.json.size(); ++i) {
      // Each identifier has at most 16 characters, and the rest of the array stays zero from the
      // {} initialisation. For example, a 5-character name is followed by 11 zero bytes.
      const std::string id = list.Element(i).AtMost(16);
      std::array<std::uint8_t, 16> bytes{};
      for (std::size_t k = 0; k < id.size(); ++k) bytes[k] = static_cast<std::uint8_t>(id[k]);
      aspi.adapters.push_back(bytes);
    }
  }
  return aspi;
}

// The forms are tried in order. Each accepted form has a single spelling, which lets ParseScenario
// compare the written texts to find two drives at one address.
DriveAddress ParseAddress(const Node& n) {
  const std::string s = n.String();
  DriveAddress at;
  at.text = s;
  // Only the uppercase letters D: to Z: are accepted; "d:" and "C:" fall through to the error.
  if (s.size() == 2 && s[1] == ':' && s[0] >= 'D' && s[0] <= 'Z') {
    at.kind = DriveAddress::Kind::kLetter;
    at.letter = s[0];
    return at;
  }
  if (s.size() == 4 && s.rfind("ide", 0) == 0 && s[3] >= '0' && s[3] <= '3') {
    at.kind = DriveAddress::Kind::kIde;
    at.position = s[3] - '0';
    return at;
  }
  // "/dev/sr" must be followed by one or two digits, with no leading zero and a value of at most
  // 15. "/dev/sr7" and "/dev/sr15" pass, while "/dev/sr07" and "/dev/sr16" fail. The digit test
  // runs before stoi, so stoi only ever sees digits.
  if (s.size() >= 8 && s.size() <= 9 && s.rfind("/dev/sr", 0) == 0 &&
      s.find_first_not_of("0123456789", 7) == std::string::npos && (s.size() == 8 || s[7] != '0') &&
      std::stoi(s.substr(7)) <= 15) {
    at.kind = DriveAddress::Kind::kSr;
    at.sr = std::stoi(s.substr(7));
    return at;
  }
  int adapter = -1, target = -1;
  char tail = 0;
  // sscanf returns 2 only when no character follows the target number. Comparing with the rebuilt
  // text then refuses spellings that %d still accepts, such as "ha01:t2" or "ha+1:t2".
  if (std::sscanf(s.c_str(), "ha%d:t%d%c", &adapter, &target, &tail) == 2 && adapter >= 0 &&
      adapter <= 255 && target >= 0 && target <= 15 &&
      s == "ha" + std::to_string(adapter) + ":t" + std::to_string(target)) {
    at.kind = DriveAddress::Kind::kAspi;
    at.adapter = adapter;
    at.target = target;
    return at;
  }
  n.Fail(
      "must be a drive letter \"D:\" to \"Z:\", an ASPI address \"haN:tM\", \"ide0\" to "
      "\"ide3\" or \"/dev/sr0\" to \"/dev/sr15\"");
}

Bytes ParseHexBytes(const Node& n) {
  const std::string s = n.String();
  // Two hex digits make one byte, from 1 to 16 bytes. For example, "2A00" gives {0x2A, 0x00}, and
  // an odd length or more than 32 digits fails.
  if (s.empty() || s.size() % 2 != 0 || s.size() > 32) n.Fail("must be 1 to 16 bytes in hex");
  Bytes out;
  for (std::size_t i = 0; i < s.size(); i += 2) {
    unsigned v = 0;
    char tail = 0;
    const std::string pair = s.substr(i, 2);
    // The isxdigit test on both characters stops %x from taking a sign or a leading space. %c must
    // find nothing, so a return of 1 means the pair was read whole.
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
        !std::isxdigit(static_cast<unsigned char>(pair[1])) ||
        std::sscanf(pair.c_str(), "%2x%c", &v, &tail) != 1) {
      n.Fail("must be 1 to 16 bytes in hex");
    }
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

std::array<std::uint8_t, 3> ParseSense(const Node& n) {
  const std::string s = n.String();
  unsigned k = 0, a = 0, q = 0;
  char tail = 0;
  // The text must be exactly "KK/AA/QQ". For example, "02/3A/00" gives {0x02, 0x3A, 0x00}. The
  // length and the slash positions keep each part at two characters.
  if (s.size() != 8 || std::sscanf(s.c_str(), "%2x/%2x/%2x%c", &k, &a, &q, &tail) != 3 ||
      s[2] != '/' || s[5] != '/') {
    n.Fail("must be \"KK/AA/QQ\" in hex");
  }
  return {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(q)};
}

FaultSpec ParseFault(const Node& n) {
  n.OnlyMembers({"cdb", "offset", "nth", "count", "reply", "sense"});
  if (!n.Has("cdb")) n.Fail("needs \"cdb\"");
  FaultSpec f;
  // The cdb prefix is required. The offset must fit 24 bits, "nth" counts from 1, and "count" may
  // be 0, which FaultSpec takes as every matching command from the nth on.
  f.cdb_prefix = ParseHexBytes(n.Member("cdb"));
  if (n.Has("offset"))
    f.offset = static_cast<std::uint32_t>(n.Member("offset").Integer(0, 0xFFFFFF));
  if (n.Has("nth")) f.nth = Int(n.Member("nth"), 1, 1 << 30);
  if (n.Has("count")) f.count = Int(n.Member("count"), 0, 1 << 30);
  if (n.Has("reply")) {
    const Node r = n.Member("reply");
    const std::string s = r.String();
    if (s == "check-condition") {
      f.reply = FaultReply::kCheckCondition;
    } else if (s == "timeout") {
      f.reply = FaultReply::kTimeout;
    } else if (s == "power-loss") {
      f.reply = FaultReply::kPowerLoss;
    } else if (s == "no-answer-reset") {
      f.reply = FaultReply::kNoAnswerReset;
    } else if (s == "power-off") {
      f.reply = FaultReply::kPowerOff;
    } else {
      r.Fail(
          "must be \"check-condition\", \"timeout\", \"power-loss\", \"no-answer-reset\" or "
          "\"power-off\"");
    }
  }
  // Without "sense", a check-condition reply keeps FaultSpec's default sense 04/00/00.
  if (n.Has("sense")) f.sense = ParseSense(n.Member("sense"));
  return f;
}

// A path of the emulated Linux: absolute, without "." or ".." steps.
std::string AbsolutePath(const Node& n) {
  const std::string p = n.String();
  // Refuses "dev/sr0", "/dev//sr0", "/a/./b", "/a/../b" and a trailing slash such as
  // "/home/user/". "/" on its own passes.
  if (p.empty() || p[0] != '/' || p.find("/./") != std::string::npos ||
      p.find("/../") != std::string::npos || p.find("//") != std::string::npos ||
      (p.size() > 1 && p.back() == '/')) {
    n.Fail("must be an absolute path without . or .. steps");
  }
  return p;
}

// Given members overwrite the defaults that spec already holds. Members that are not given leave
// spec unchanged.
void ParseLinux(const Node& lx, LinuxSpec& spec) {
  lx.OnlyMembers({"rawio", "node_access", "terminal", "locale", "stdout", "stderr", "cwd", "nodes",
                  "special_files"});
  if (lx.Has("rawio")) spec.rawio = lx.Member("rawio").Bool();
  if (lx.Has("node_access")) spec.node_access = lx.Member("node_access").Bool();
  if (lx.Has("terminal")) spec.terminal = lx.Member("terminal").Bool();
  if (lx.Has("locale")) spec.locale = lx.Member("locale").String();
  // "file" and "pipe" both make the stream a non-terminal; the spec keeps only whether each stream
  // is a terminal.
  for (const char* stream : {"stdout", "stderr"}) {
    if (!lx.Has(stream)) continue;
    const Node n = lx.Member(stream);
    const std::string kind = n.String();
    if (kind != "terminal" && kind != "file" && kind != "pipe") {
      n.Fail("must be \"terminal\", \"file\" or \"pipe\"");
    }
    (std::string(stream) == "stdout" ? spec.stdout_terminal : spec.stderr_terminal) =
        kind == "terminal";
  }
  if (lx.Has("cwd")) spec.cwd = AbsolutePath(lx.Member("cwd"));
  if (lx.Has("nodes")) {
    const Node nodes = lx.Member("nodes");
    if (!nodes.json.is_object()) nodes.Fail("must be an object of path -> what is there");
    for (const auto& [path, what] : nodes.json.items()) {
      const Node n{what, nodes.path + "." + path};
      // The key is checked as a path by wrapping it in a JSON string under the value's path. The
      // returned text is not needed.
      AbsolutePath(Node{nlohmann::json(path), n.path});
      const std::string kind = n.String();
      NodeSpec node;
      if (kind == "fifo") {
        node.kind = NodeSpecKind::kFifo;
      } else if (kind == "file") {
        node.kind = NodeSpecKind::kRegularFile;
      } else if (kind == "directory") {
        node.kind = NodeSpecKind::kDirectory;
      } else if (!kind.empty() && kind[0] == '/') {
        node.kind = NodeSpecKind::kLink;
        node.target = AbsolutePath(n);
      } else {
        n.Fail("must be \"fifo\", \"file\", \"directory\" or the absolute path a link leads to");
      }
      spec.nodes[path] = node;
    }
  }
  if (lx.Has("special_files")) {
    const Node files = lx.Member("special_files");
    if (!files.json.is_object()) files.Fail("must be an object of file name -> what it is");
    for (const auto& [name, what] : files.json.items()) {
      const Node n{what, files.path + "." + name};
      // Names here are plain names in the current directory, so an empty name or one holding '/'
      // is refused.
      if (name.empty() || name.find('/') != std::string::npos) n.Fail("must be a plain file name");
      const std::string kind = n.String();
      if (kind == "fifo") {
        spec.special_files[name] = SpecialFile::kFifo;
      } else if (kind == "directory") {
        spec.special_files[name] = SpecialFile::kDirectory;
      } else if (kind == "unreadable") {
        spec.special_files[name] = SpecialFile::kUnreadable;
      } else {
        n.Fail("must be \"fifo\", \"directory\" or \"unreadable\"");
      }
    }
  }
}

// os must already be parsed, which ParseScenario makes sure of by reading "os" first.
InterruptSpec ParseInterrupt(const Node& n, const OsSpec& os) {
  n.OnlyMembers({"cdb", "offset", "nth", "signal", "event"});
  if (!n.Has("cdb")) n.Fail("needs \"cdb\", the command it follows");
  InterruptSpec spec;
  spec.cdb_prefix = ParseHexBytes(n.Member("cdb"));
  if (n.Has("offset")) {
    spec.offset = static_cast<std::uint32_t>(n.Member("offset").Integer(0, 0xFFFFFF));
  }
  if (n.Has("nth")) spec.nth = Int(n.Member("nth"), 1, 1 << 30);
  // cdb, offset and nth are checked before the operating system, so their errors come first even
  // under DOS.
  if (os.dos) n.Fail("the DOS program takes no interruption (it ignores Ctrl-C and Ctrl-Break)");
  if (os.is_linux) {
    // Linux takes exactly "signal", and giving "event" as well fails. Windows below takes exactly
    // "event" in the same way.
    if (!n.Has("signal") || n.Has("event")) n.Fail("needs \"signal\" on Linux");
    const Node sig = n.Member("signal");
    spec.what = sig.String();
    static const std::set<std::string> kSignals = {"SIGINT",  "SIGTERM", "SIGHUP",
                                                   "SIGQUIT", "SIGTSTP", "SIGPIPE"};
    if (kSignals.count(spec.what) == 0) {
      sig.Fail("must be SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP or SIGPIPE");
    }
  } else {
    if (!n.Has("event") || n.Has("signal")) n.Fail("needs \"event\" on Windows");
    const Node event = n.Member("event");
    spec.what = event.String();
    static const std::set<std::string> kEvents = {"ctrl-c", "ctrl-break", "close", "logoff",
                                                  "shutdown"};
    if (kEvents.count(spec.what) == 0) {
      event.Fail("must be \"ctrl-c\", \"ctrl-break\", \"close\", \"logoff\" or \"shutdown\"");
    }
  }
  return spec;
}

// files is the "files" map parsed earlier. It is used only to check "rom".
DriveSpec ParseDrive(const Node& n, const std::map<std::string, Bytes>& files) {
  n.OnlyMembers({"at",
                 "kind",
                 "type",
                 "vendor",
                 "product",
                 "revision",
                 "rev5",
                 "date",
                 "hw",
                 "kernel_oem",
                 "normal_oem",
                 "kernel_revision",
                 "kernel_date",
                 "mode",
                 "rpc_scheme",
                 "disc",
                 "unit_attentions",
                 "stay_in_kernel",
                 "keep_old_firmware",
                 "rom",
                 "rom_revision_offset",
                 "faults",
                 "reflash_ms",
                 "rom_size",
                 "ieee1394",
                 "ide_busy_us",
                 "ide_ignores_limit",
                 "mounted",
                 "busy"});
  if (!n.Has("at")) n.Fail("needs \"at\"");
  DriveSpec d;
  d.at = ParseAddress(n.Member("at"));
  // "kind" is read before "date" on purpose. "dvdrom" swaps the default date for its 10-character
  // form, and an explicit "date" below still overrides it.
  if (n.Has("kind")) {
    const Node k = n.Member("kind");
    const std::string s = k.String();
    if (s == "dvdrw") {
      d.kind = DriveKind::kDvdrw;
    } else if (s == "dvdrom") {
      d.kind = DriveKind::kDvdrom;
      d.date = "2005/10/20";
    } else if (s == "other") {
      d.kind = DriveKind::kOther;
    } else {
      k.Fail("must be \"dvdrw\", \"dvdrom\" or \"other\"");
    }
  }
  if (n.Has("type")) d.type = static_cast<std::uint8_t>(Int(n.Member("type"), 0, 255));
  // Identification texts are padded with spaces to their fixed widths, and longer texts fail.
  if (n.Has("vendor")) d.vendor = n.Member("vendor").Padded(8);
  if (n.Has("product")) d.product = n.Member("product").Padded(16);
  if (n.Has("revision")) d.revision = n.Member("revision").Padded(4);
  if (n.Has("rev5")) d.rev5 = n.Member("rev5").Padded(1);
  // The date is not padded. It must be exactly 8 or 10 characters, as "05/10/20" or "2005/10/20".
  if (n.Has("date")) {
    const Node dn = n.Member("date");
    d.date = dn.String();
    if (d.date.size() != 8 && d.date.size() != 10) dn.Fail("must be 8 or 10 characters");
  }
  if (n.Has("hw")) d.hw = n.Member("hw").Padded(8);
  if (n.Has("kernel_oem")) d.kernel_oem = n.Member("kernel_oem").Padded(8);
  if (n.Has("normal_oem")) d.normal_oem = n.Member("normal_oem").Padded(8);
  if (n.Has("kernel_revision")) d.kernel_revision = n.Member("kernel_revision").Padded(4);
  if (n.Has("kernel_date")) {
    const Node kd = n.Member("kernel_date");
    d.kernel_date = kd.String();
    if (d.kernel_date.size() != 8) kd.Fail("must be 8 characters");
  }
  if (n.Has("mode")) {
    const Node m = n.Member("mode");
    const std::string s = m.String();
    if (s != "normal" && s != "kernel") m.Fail("must be \"normal\" or \"kernel\"");
    d.kernel_mode = s == "kernel";
  }
  if (n.Has("rpc_scheme"))
    d.rpc_scheme = static_cast<std::uint8_t>(Int(n.Member("rpc_scheme"), 0, 255));
  if (n.Has("disc")) {
    const Node dn = n.Member("disc");
    const std::string s = dn.String();
    if (s == "none") {
      d.disc = DiscState::kNone;
    } else if (s == "ready") {
      d.disc = DiscState::kReady;
    } else if (s == "becoming-ready") {
      d.disc = DiscState::kBecomingReady;
    } else if (s == "not-ready-0402") {
      d.disc = DiscState::kNotReady0402;
    } else {
      dn.Fail("must be \"none\", \"ready\", \"becoming-ready\" or \"not-ready-0402\"");
    }
  }
  if (n.Has("unit_attentions")) d.unit_attentions = Int(n.Member("unit_attentions"), 0, 1 << 20);
  if (n.Has("stay_in_kernel")) d.stay_in_kernel = Int(n.Member("stay_in_kernel"), 0, 1 << 20);
  if (n.Has("keep_old_firmware")) {
    d.keep_old_firmware = Int(n.Member("keep_old_firmware"), 0, 1 << 20);
  }
  // The file must be a key of "files". RomBytes's files.at relies on this check.
  if (n.Has("rom")) {
    const Node r = n.Member("rom");
    d.rom = r.String();
    if (files.count(*d.rom) == 0) r.Fail("names no file of \"files\"");
  }
  if (n.Has("rom_revision_offset")) {
    d.rom_revision_offset =
        static_cast<std::uint32_t>(n.Member("rom_revision_offset").Integer(0, kMaxFileSize));
  }
  if (n.Has("reflash_ms"))
    d.reflash_ms = static_cast<std::uint32_t>(n.Member("reflash_ms").Integer(0, 3600000));
  if (n.Has("rom_size")) {
    // rom_size must be at least 1, unlike rom_revision_offset, which may be 0.
    d.rom_size = static_cast<std::uint32_t>(n.Member("rom_size").Integer(1, kMaxFileSize));
  }
  if (n.Has("ieee1394")) d.ieee1394 = n.Member("ieee1394").Bool();
  if (n.Has("ide_busy_us"))
    d.ide_busy_us = static_cast<std::uint32_t>(n.Member("ide_busy_us").Integer(0, 60000000));
  if (n.Has("ide_ignores_limit")) d.ide_ignores_limit = n.Member("ide_ignores_limit").Bool();
  if (n.Has("mounted")) {
    d.mounted = n.Member("mounted").String();
    // Only the leading '/' and the absence of blanks and backslashes are checked, not the "."
    // steps that AbsolutePath refuses.
    if (d.mounted.empty() || d.mounted[0] != '/' ||
        d.mounted.find_first_of(" \t\n\\") != std::string::npos) {
      n.Member("mounted").Fail("must be an absolute path without blanks");
    }
  }
  if (n.Has("busy")) d.busy = n.Member("busy").Bool();
  // Faults keep their written order, and each fault's errors carry a path such as
  // drives[0].faults[1].
  if (n.Has("faults")) {
    const Node list = n.Member("faults");
    if (!list.json.is_array()) list.Fail("must be an array");
    for (std::size_t i = 0; i < list.json.size(); ++i)
      d.faults.push_back(ParseFault(list.Element(i)));
  }
  return d;
}

// Each text is limited to its width without padding, and rows without a member keep DefRow's
// defaults.
DefRow ParseDefRow(const Node& n) {
  n.OnlyMembers({"file", "oem", "vendor", "product", "enter_key", "revision", "ref_cpu", "upg_type",
                 "fw_size", "model", "caution", "rel_date"});
  DefRow row;
  if (n.Has("file")) row.file = n.Member("file").AtMost(127);
  if (n.Has("oem")) row.oem = n.Member("oem").AtMost(16);
  if (n.Has("vendor")) row.vendor = n.Member("vendor").AtMost(8);
  if (n.Has("product")) row.product = n.Member("product").AtMost(16);
  if (n.Has("enter_key")) row.enter_key = n.Member("enter_key").AtMost(64);
  if (n.Has("revision")) row.revision = n.Member("revision").AtMost(4);
  if (n.Has("ref_cpu")) row.ref_cpu = n.Member("ref_cpu").AtMost(8);
  if (n.Has("upg_type")) row.upg_type = Int(n.Member("upg_type"), -(1 << 30), 1 << 30);
  if (n.Has("fw_size"))
    row.fw_size = static_cast<std::int32_t>(n.Member("fw_size").Integer(0, 0x7FFFFFFF));
  if (n.Has("model")) row.model = Int(n.Member("model"), 0, 0xFFFF);
  if (n.Has("caution")) row.caution = Int(n.Member("caution"), -(1 << 30), 1 << 30);
  if (n.Has("rel_date")) row.rel_date = U32(n.Member("rel_date"));
  return row;
}

// Notes each key that an object of the JSON text holds twice. JSON itself
// allows it and the last value wins, which hides a slip of the author's.
struct DuplicateKeys {
  static constexpr std::size_t kMaxNesting = 64;
  struct Level {
    bool array = false;
    std::string path;
    std::set<std::string> keys;
    std::string last_key;
  };
  std::vector<Level> levels;
  std::vector<std::string> found;

  // Runs as nlohmann's parse callback while the text is read. It always returns true, so the
  // parsed document is unchanged and only found is filled.
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        // Each level holds its path: text nested without end would take
        // memory without end. A scenario needs a few levels.
        if (levels.size() >= kMaxNesting) {
          // This is a ScenarioError, not a JSON exception, so it passes the catch in ParseScenario
          // and reaches the caller unchanged.
          throw ScenarioError(ChildPath(), "nested deeper than " + std::to_string(kMaxNesting) +
                                               " levels of objects and arrays");
        }
        // ChildPath is worked out before the push, so the new level's path is the member name or
        // "[]" from its parent.
        levels.push_back({event == Json::parse_event_t::array_start, ChildPath(), {}, {}});
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        if (!levels.empty()) levels.pop_back();
        break;
      case Json::parse_event_t::key:
        // Each object level keeps its own set of keys, so the same key in two sibling objects is
        // not a duplicate. For example, "drives": [{"at": "D:", "at": "E:"}] records
        // "drives[].at".
        if (!levels.empty() && parsed.is_string()) {
          Level& level = levels.back();
          level.last_key = parsed.get<std::string>();
          if (!level.keys.insert(level.last_key).second) found.push_back(ChildPath());
        }
        break;
      case Json::parse_event_t::value:
        break;
    }
    return true;
  }

  // The path of what comes next at this level: "drives[].at" style.
  std::string ChildPath() const {
    if (levels.empty()) return "";
    const Level& level = levels.back();
    if (level.array) return level.path + "[]";
    // At the root level the path is empty, so a top-level key is reported by its bare name.
    return level.path.empty() ? level.last_key : level.path + "." + level.last_key;
  }
};

// Counts `bytes` more against the bound on what a scenario may make.
void Spend(const Node& n, std::uint64_t& held, std::uint64_t bytes) {
  // Spend is called after a content has been made. The file that crosses the bound is therefore
  // already in memory when the error is thrown, though each file is itself capped at 64 MiB. For
  // example, four files of 64 MiB each total 256 MiB and pass, and one more byte fails.
  held += bytes;
  if (held > kMaxFilesTotal) {
    n.Fail("the scenario's files and drive ROMs together would exceed " +
           host::SizeText(kMaxFilesTotal));
  }
}

// About what a DVD-ROM drive's ROM holds: its size, else its file's.
std::uint64_t RomBytes(const DriveSpec& d, const std::map<std::string, Bytes>& files) {
  if (d.rom_size) return *d.rom_size;
  if (d.rom) return files.at(*d.rom).size();
  // This is reached only when neither "rom_size" nor "rom" was given.
  return kDefaultRomSize;
}

}  // namespace

Scenario ParseScenario(std::string_view json_text, const std::string& base_dir) {
  Json json;
  DuplicateKeys duplicates;
  try {
    // std::ref keeps the callback's state in duplicates. The std::function that the parser takes
    // would otherwise hold a copy, and found would stay empty here.
    json = Json::parse(json_text, std::ref(duplicates));
  } catch (const Json::exception& e) {
    // A syntax error, or a number too large for any type (1e999).
    throw ScenarioError("", std::string("not valid JSON: ") + e.what());
  }
  // The release words are replaced before any field is read, so every parser below sees the
  // release's texts. A member name that collides after replacement throws from here.
  ResolveReleasePlaceholders(json);
  const Node root{json, ""};
  if (!json.is_object()) root.Fail("a scenario must be a JSON object");
  root.OnlyMembers({"os", "codepage", "files", "registry", "aspi", "drives", "answers",
                    "definition", "release_files", "dos", "windows", "comment", "linux", "args",
                    "interrupt", "battery"});

  Scenario s;
  // Duplicate keys are only warnings, because the parser has already kept the last value.
  for (const std::string& path : duplicates.found) {
    s.warnings.push_back("field \"" + path + "\" is given more than once; the last one counts");
  }
  if (root.Has("comment")) s.comment = root.Member("comment").String();
  std::uint64_t held = 0;  // bytes of files and drive ROMs made so far
  // "os" is read first because drives, interrupt, battery and args are checked against it,
  // whatever order the JSON gives.
  if (root.Has("os")) s.os = ParseOs(root.Member("os"));
  if (root.Has("codepage"))
    s.codepage = static_cast<unsigned>(root.Member("codepage").Integer(0, 65535));
  if (root.Has("files")) {
    const Node files = root.Member("files");
    if (!files.json.is_object()) files.Fail("must be an object of file name -> content");
    for (const auto& [name, content] : files.json.items()) {
      const Node f{content, files.path + "." + name};
      if (name.empty() || name.find_first_of("/\\") != std::string::npos) {
        f.Fail("a file name must be a plain name in the current directory");
      }
      // "read_error_at" is removed from a copy before ParseFileContent runs, so the one-kind count
      // and OnlyMembers do not see it. Its value is read from the original f.
      if (content.is_object() && content.contains("read_error_at")) {
        // Where reading the file fails, as on a bad sector: given beside the
        // content itself.
        nlohmann::json rest = content;
        rest.erase("read_error_at");
        s.read_errors[name] = U32(f.Member("read_error_at"));
        s.files[name] = ParseFileContent(Node{rest, f.path}, base_dir);
      } else {
        s.files[name] = ParseFileContent(f, base_dir);
      }
      Spend(f, held, s.files[name].size());
    }
  }
  if (root.Has("registry")) s.registry = ParseRegistry(root.Member("registry"));
  if (root.Has("aspi")) s.aspi = ParseAspi(root.Member("aspi"));
  if (root.Has("drives")) {
    const Node list = root.Member("drives");
    if (!list.json.is_array()) list.Fail("must be an array");
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list.json.size(); ++i) {
      DriveSpec d = ParseDrive(list.Element(i), s.files);
      // Only DVD-ROM drives charge ROM bytes against the shared total.
      if (d.kind == DriveKind::kDvdrom) Spend(list.Element(i), held, RomBytes(d, s.files));
      const bool at_node = d.at.kind == DriveAddress::Kind::kSr;
      // On Linux every drive must be at a /dev/srN node, and on any other system none may be.
      if (at_node != s.os.is_linux) {
        list.Element(i).Member("at").Fail(s.os.is_linux
                                              ? "must be \"/dev/sr0\" to \"/dev/sr15\" on Linux"
                                              : "a /dev/srN node needs \"os\": \"linux\"");
      }
      // The texts compared are the written addresses, whose single spellings make equal texts mean
      // one place.
      if (!seen.insert(d.at.text).second) {
        list.Element(i).Member("at").Fail("another drive is already at " + d.at.text);
      }
      s.drives.push_back(std::move(d));
    }
  }
  if (root.Has("answers")) {
    const Node list = root.Member("answers");
    if (!list.json.is_array()) list.Fail("must be an array");
    for (std::size_t i = 0; i < list.json.size(); ++i) {
      const Node a = list.Element(i);
      const int v = Int(a, 0, 255);
      // Only the four reply codes are accepted, although the range check allows 0 to 255.
      if (v != 1 && v != 2 && v != 6 && v != 7)
        a.Fail("must be 6 (Yes), 7 (No), 1 (OK) or 2 (Cancel)");
      s.answers.push_back(v);
    }
  }
  if (root.Has("definition")) {
    const Node list = root.Member("definition");
    if (!list.json.is_array()) list.Fail("must be an array of rows");
    if (list.json.size() > static_cast<std::size_t>(kDefRows)) list.Fail("holds at most 8 rows");
    std::vector<DefRow> rows;
    for (std::size_t i = 0; i < list.json.size(); ++i) rows.push_back(ParseDefRow(list.Element(i)));
    s.definition = std::move(rows);
  }
  if (root.Has("release_files")) {
    const Node files = root.Member("release_files");
    if (!files.json.is_object()) files.Fail("must be an object of file name -> content");
    std::map<std::string, Bytes> release;
    for (const auto& [name, content] : files.json.items()) {
      const Node f{content, files.path + "." + name};
      // A name may have at most 12 characters, as in an 8.3 name such as "ABCDEFGH.BIN". Only the
      // length and the slashes are checked.
      if (name.empty() || name.size() > 12 || name.find_first_of("/\\") != std::string::npos) {
        f.Fail("a release file has a plain 8.3 name");
      }
      release[name] = ParseFileContent(f, base_dir);
      // Release files count against the same total as "files" and the drive ROMs.
      Spend(f, held, release[name].size());
    }
    s.release_files = std::move(release);
  }
  if (root.Has("dos")) {
    const Node dos = root.Member("dos");
    dos.OnlyMembers({"alloc_fails"});
    if (dos.Has("alloc_fails")) s.dos_alloc_fails = dos.Member("alloc_fails").Bool();
  }
  if (root.Has("windows")) {
    const Node windows = root.Member("windows");
    windows.OnlyMembers({"global_alloc_fails", "not_administrator"});
    if (windows.Has("not_administrator")) {
      s.not_administrator = windows.Member("not_administrator").Bool();
    }
    if (windows.Has("global_alloc_fails")) {
      s.global_alloc_fails = Int(windows.Member("global_alloc_fails"), 0, 1 << 20);
    }
  }
  if (root.Has("linux")) {
    const Node lx = root.Member("linux");
    ParseLinux(lx, s.linux_pc);
  }
  if (root.Has("interrupt")) s.interrupt = ParseInterrupt(root.Member("interrupt"), s.os);
  if (root.Has("battery")) {
    const Node b = root.Member("battery");
    b.OnlyMembers({"percent", "ac"});
    BatterySpec battery;
    if (b.Has("percent")) battery.percent = Int(b.Member("percent"), 0, 100);
    if (b.Has("ac")) battery.ac = b.Member("ac").Bool();
    // percent and ac are checked first, so their errors come before the DOS refusal.
    if (s.os.dos) b.Fail("a DOS PC reports no battery");
    s.battery = battery;
  }
  if (root.Has("args")) {
    const Node list = root.Member("args");
    if (!list.json.is_array()) list.Fail("must be an array of strings");
    for (std::size_t i = 0; i < list.json.size(); ++i) s.args.push_back(list.Element(i).String());
    // Whatever the program is given it judges itself: an argument it does
    // not take is a scenario of its refusal. Only a DOS command line that
    // DOS could not hand over is not a scenario.
    if (s.os.dos) {
      // Only DOS command lines are checked; on other systems the program judges its arguments
      // itself.
      const std::string why = DosArgsProblem(s.args);
      if (!why.empty()) list.Fail(why);
    }
  }
  return s;
}

Scenario LoadScenarioFile(const std::string& path) {
  Bytes text;
  std::string why;
  if (!host::ReadBoundedFile(path, kMaxScenarioSize, text, why)) {
    throw ScenarioReadError("cannot read the scenario file \"" + path + "\": " + why);
  }
  // For example, "tests/a.json" gives "tests", "a.json" gives ".", and "/a.json" gives "", which
  // becomes "/".
  const auto slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  return ParseScenario(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                       dir.empty() ? "/" : dir);
}

Scenario LoadScenarioStdin() {
  std::string text;
  char chunk[65536];
  std::size_t got = 0;
  // The text is read in 64 KiB chunks, and its size is checked after each append. At most one
  // chunk past the bound is read before the scenario is refused.
  while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
    text.append(chunk, got);
    if (text.size() > kMaxScenarioSize) {
      throw ScenarioReadError("the scenario on standard input is larger than " +
                              host::SizeText(kMaxScenarioSize));
    }
  }
  // fread returns 0 at end of file and on an error alike, so ferror tells the two apart.
  if (std::ferror(stdin)) throw ScenarioReadError("cannot read the scenario from standard input");
  // Relative "path" contents are read from the current directory, since there is no scenario file
  // to be relative to.
  return ParseScenario(text, ".");
}

}  // namespace kelvaro::emu
