// Reading field values from JSON for the template compiler: every kind's checks and the one
// error line each wrong value gets, with the path of the field it sits in.
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/content_bounds.h"
#include "engine/io/compile_state.h"
#include "engine/io/registry.h"

namespace tickle {

namespace {
// Signed and unsigned integers share one wording, so the sign never shows in a message. The
// default covers the library's remaining kinds, binary and discarded.
const char* JsonKind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "a whole number";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

// For 5 where a string is needed this gives "expected a string, got a whole number". `what` needs
// its own article, since it is pasted in as it stands.
std::string Expected(const char* what, const Json& j) {
  return std::string("expected ") + what + ", got " + JsonKind(j);
}

// A JSON number that is finite as a float (1e39 and 1e400 are not).
bool FitsFloat(const Json& j) {
  // Checked before any narrowing, because converting a double beyond float's range is undefined in
  // C++. Non-numbers give false, so callers may pass any JSON value.
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  return std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max());
}

// Returns -1 for anything that is not a hex digit, which callers must test before doing arithmetic
// with the result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

namespace detail {
std::string IndexSegment(size_t i) {
  return "[" + std::to_string(i) + "]";
}

// Builds one line from the current position, for example: [template] D: object "A" > component "B"
// > field "c": message. Parts that are empty are left out.
void CompileState::Error(std::string_view message) {
  // The count goes up even when the line is dropped, so errorCount stays the full total while
  // `errors` stops at kMaxProblemLines.
  if (errorCount++ >= content::kMaxProblemLines) return;
  std::string line = "[template] " + display + ": ";
  if (!objectPath.empty()) line += "object \"" + objectPath + "\"";
  if (!component.empty()) line += " > component \"" + component + "\"";
  if (!field.empty()) line += " > field \"" + field + "\"";
  if (!objectPath.empty()) line += ": ";
  line += message;
  errors.push_back(std::move(line));
}
}  // namespace detail

std::string FieldContext::Describe(const Json& j) {
  if (j.is_string()) {
    // Cut text may end inside a character: the replacing handler keeps dump from throwing.
    const std::string& text = j.get_ref<const std::string&>();
    // The limit is 40 bytes, not characters. The dump adds quotes and escapes, and the ellipsis
    // follows the closing quote to show that the text goes on.
    const bool cut = text.size() > 40;
    return Json(cut ? text.substr(0, 40) : text)
               .dump(-1, ' ', false, Json::error_handler_t::replace) +
           (cut ? "\u2026" : "");
  }
  // Lists and objects are only named by kind, which keeps a large value from flooding the message.
  if (j.is_structured()) return JsonKind(j);
  return j.dump();
}

void FieldContext::Error(std::string_view message) {
  state_->Error(message);
}

// Extends the shared field path for as long as the guard lives, so errors raised by nested reads
// name the full path. With "offset" as the path, the segment ".x" makes it "offset.x", and the
// destructor cuts it back to 6 characters. Guards must end in reverse order of creation, as nested
// scopes do, and must be named variables: a temporary would restore the path at once.
FieldContext::PathGuard::PathGuard(FieldContext& c, std::string segment)
    : c_(c), size_(c.state_->field.size()) {
  c.state_->field += segment;
}
FieldContext::PathGuard::~PathGuard() {
  c_.state_->field.resize(size_);
}

bool FieldContext::ReadBool(const Json& j, bool& out) {
  // Error returns nothing, so the comma reports the problem and then yields false. The readers
  // below use the same form. Numbers such as 0 and 1 are not taken as bools.
  if (!j.is_boolean()) return Error(Expected("true or false", j)), false;
  out = j.get<bool>();
  return true;
}

bool FieldContext::ReadInteger(const Json& j, int64_t lo, uint64_t hi, int64_t& out) {
  // Must come before the is_number_integer test, which is also true for unsigned values. The
  // parser stores non-negative whole numbers as unsigned.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > hi) return Error("value " + std::to_string(u) + " out of range"), false;
    out = int64_t(u);
    return true;
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    // The sign is tested before the cast, since a negative v would turn into a huge unsigned
    // number and fail against hi even when lo allows it.
    if (v < lo || (v >= 0 && uint64_t(v) > hi))
      return Error("value " + std::to_string(v) + " out of range"), false;
    out = v;
    return true;
  }
  // A float with no fraction counts as whole: 3.0 reads as 3, while 3.5 is refused. NaN differs
  // from its own floor and is refused here too.
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (std::floor(d) != d) return Error(Expected("a whole number", j)), false;
    if (d < double(lo) || d > double(hi))
      return Error("value " + j.dump() + " out of range"), false;
    out = int64_t(d);
    return true;
  }
  return Error(Expected("a whole number", j)), false;
}

bool FieldContext::ReadUnsigned(const Json& j, uint64_t hi, uint64_t& out) {
  int64_t v;
  // Handled here rather than in ReadInteger so that values above the int64_t maximum never pass
  // through the signed v.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > hi) return Error("value " + std::to_string(u) + " out of range"), false;
    out = u;
    return true;
  }
  // The lower bound of 0 makes -1 an out of range error instead of letting it wrap around in the
  // cast.
  if (!ReadInteger(j, 0, hi, v)) return false;
  out = uint64_t(v);
  return true;
}

bool FieldContext::ReadNumber(const Json& j, double& out) {
  if (!j.is_number()) return Error(Expected("a number", j)), false;
  out = j.get<double>();
  if (!std::isfinite(out)) return Error("value " + j.dump() + " is not a finite number"), false;
  return true;
}

bool FieldContext::ReadFloat(const Json& j, float& out) {
  double d;
  if (!ReadNumber(j, d)) return false;
  // ReadNumber has already refused infinities and NaN, so this catches finite doubles that are too
  // large, such as 1e39.
  if (!FitsFloat(j)) return Error("value " + j.dump() + " does not fit a float"), false;
  out = float(d);
  return true;
}

bool FieldContext::ReadString(const Json& j, std::string& out) {
  if (!j.is_string()) return Error(Expected("a string", j)), false;
  out = j.get<std::string>();
  return true;
}

bool FieldContext::ReadFloats(const Json& j, float* out, size_t n) {
  // A wrong length and a non-number element get the same error about the expected shape. The size
  // test comes first and keeps j[i] within the list.
  bool numbers = j.is_array() && j.size() == n;
  for (size_t i = 0; numbers && i < n; ++i) numbers = j[i].is_number();
  if (!numbers) {
    Error(Expected(n == 2 ? "[x, y]" : "[x, y, z]", j));
    return false;
  }
  // Every element is checked before the first is written, so a failed read leaves `out` untouched.
  for (size_t i = 0; i < n; ++i)
    if (!FitsFloat(j[i])) return Error("value " + j[i].dump() + " does not fit a float"), false;
  for (size_t i = 0; i < n; ++i) out[i] = j[i].get<float>();
  return true;
}

bool FieldContext::ReadColor(const Json& j, Color& out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // The accepted lengths are both odd, so after the '#' the digits pair up and s[i + 1] below
    // stays inside the string.
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 1; ok && i < s.size(); i += 2) {
      int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
      ok = hi >= 0 && lo >= 0;
      // For "#FF8000", i = 1, 3, 5 fill c[0], c[1], c[2] with 1, 128/255 and 0. Alpha keeps its
      // initial 1 because there is no fourth pair.
      if (ok) c[i / 2] = float(hi * 16 + lo) / 255.0f;
    }
    if (!ok) return Error("expected \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\""), false;
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
  }
  // List components are used as given, neither divided by 255 nor limited to 0 to 1. A missing
  // fourth one means alpha 1.
  bool numbers = j.is_array() && (j.size() == 3 || j.size() == 4);
  for (size_t i = 0; numbers && i < j.size(); ++i) numbers = FitsFloat(j[i]);
  if (!numbers) return Error(Expected("[r, g, b], [r, g, b, a] or \"#RRGGBBAA\"", j)), false;
  out = Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
              j.size() == 4 ? j[3].get<float>() : 1.0f);
  return true;
}

bool FieldContext::ReadEnum(const Json& j, std::type_index type, int64_t& out) {
  const EnumType* e = ComponentRegistry::FindEnum(type);
  if (!e) return Error("enum type " + DemangledName(type) + " is not registered"), false;
  std::string names;
  // Collected up front because the error messages below list the valid names.
  for (auto& [n, v] : e->values()) names += (names.empty() ? "" : ", ") + n;
  // Flag enums (rigidbody constraints) combine names: "FreezeRotation|FreezePositionZ" or a
  // list of names; the values are or-ed together.
  std::vector<std::string> parts;
  // An empty list does not enter this branch and ends in the "one of" error, so `parts` is never
  // empty past this chain.
  if (j.is_array() && !j.empty()) {
    for (const Json& item : j) {
      if (!item.is_string()) return Error(Expected(("names of " + names).c_str(), item)), false;
      parts.push_back(item.get<std::string>());
    }
  } else if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    size_t start = 0;
    // For "A|B" the first pass adds "A" and moves start to 2; the second finds no bar, adds "B"
    // and stops. Spaces around a bar stay part of the name.
    for (size_t bar = s.find('|');; bar = s.find('|', start)) {
      parts.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  } else {
    return Error(Expected(("one of " + names).c_str(), j)), false;
  }
  int64_t value = 0;
  for (const std::string& part : parts) {
    const int64_t* v = e->Find(part);
    if (!v) return Error("\"" + part + "\" is not a " + e->name() + " (" + names + ")"), false;
    // Values 2 and 4 combine to 6. `out` is set only after the loop, so one unknown name leaves it
    // unchanged.
    value = parts.size() == 1 ? *v : (value | *v);
  }
  out = value;
  return true;
}

// -1 means not a list, with the error already reported; 0 is a valid empty list.
int64_t FieldContext::ListSize(const Json& j) {
  if (!j.is_array()) return Error(Expected("a list", j)), -1;
  return int64_t(j.size());
}

// Does no bounds check: i must be below what ListSize returned for the same j. The reference
// points into j and lives no longer than it.
const Json& FieldContext::Element(const Json& j, size_t i) {
  return j[i];
}

RefTarget FieldContext::ResolveRef(const Json& j, const RefQuery& query) {
  using detail::CompileState;
  if (j.is_null()) return {RefTarget::Null, 0};
  // The contains test must precede j["ref"], because operator[] on a const object requires the key
  // to exist. Extra keys beside "ref" are refused.
  if (!j.is_object() || j.size() != 1 || !j.contains("ref") || !j["ref"].is_string()) {
    Error(Expected("{\"ref\": \"id\"} or null", j));
    return {};
  }
  const std::string& id = j["ref"].get_ref<const std::string&>();
  auto& ids = state_->ids();
  auto it = ids.find(id);
  if (it == ids.end()) {
    Error("no object with id \"" + id + "\"");
    return {};
  }
  const CompileState::Target target = it->second;
  // A broken target fails without adding an error line here.
  if (target.index == CompileState::kBroken) return {};
  auto& components = state_->components();
  if (query.kind != FieldKind::ComponentRef) {
    // When an object is wanted, the id of a component stands for the node that carries it.
    uint32_t node = target.isComponent ? components[target.index].node : target.index;
    return {RefTarget::Object, node};
  }
  const std::string wanted = detail::RegisteredTypeName(query.type);
  if (target.isComponent) {
    const ComponentType& type = *components[target.index].type;
    if (!query.matches(type)) {
      Error("component \"" + id + "\" is a " + type.name() + ", not a " + wanted);
      return {};
    }
    return {RefTarget::Component, target.index};
  }
  // An object given for a component reference stands for its first component of that type.
  for (uint32_t c : state_->nodeComponents[target.index])
    if (query.matches(*components[c].type)) return {RefTarget::Component, c};
  Error("object \"" + id + "\" has no " + wanted);
  return {};
}

bool FieldContext::ReadAsset(const Json& j, std::type_index type, bool isTemplate,
                             std::string& path, std::shared_ptr<const void>& loaded) {
  // Null and the empty string both succeed without loading anything; null also leaves `path` as
  // the caller set it.
  if (j.is_null()) return true;
  if (!j.is_string()) return Error(Expected("a resource path", j)), false;
  path = j.get<std::string>();
  if (path.empty()) return true;
  // Templates are only checked for existence, and `loaded` is left alone. The error shows the
  // .json file that was looked for.
  if (isTemplate) {
    if (!Resources::Exists(type, path))
      return Error("no template \"" + path + "\" (" +
                   Resources::DisplayPath(Resources::FilePath(path, ".json")) + ")"),
             false;
    return true;
  }
  if (!Resources::HasLoader(type)) return true;  // resolved on first use
  if (!Resources::Exists(type, path))
    return Error("no " + detail::RegisteredTypeName(type) + " asset \"" + path + "\""), false;
  // Loading now turns an asset that exists but fails to load into an error on this field.
  loaded = Resources::LoadUntyped(type, path);
  if (!loaded) return Error("asset \"" + path + "\" does not load"), false;
  return true;
}

// Only reports; the caller has done the comparison. It always returns false, so a reader can
// return its result directly.
bool FieldContext::OutOfRange(double value, const FieldRange& range) {
  // Seven digits: what a float holds, so 1e30 read into a float prints as 1e+30.
  auto text = [](double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", d);
    return std::string(buf);
  };
  Error("value " + text(value) + " is out of range (" + text(range.min) + " to " + text(range.max) +
        ")");
  return false;
}

// Compiles each key of the object into an applier. A bad field does not stop the loop, so one pass
// reports the problems of all fields. When it returns false, `appliers` may already hold entries
// from the good ones.
bool FieldContext::CompileStruct(const Json& j, std::type_index type,
                                 std::vector<FieldApplier>& appliers) {
  const StructType* s = ComponentRegistry::FindStruct(type);
  if (!s) return Error("struct type " + DemangledName(type) + " is not registered"), false;
  if (!j.is_object()) return Error(Expected(("a " + s->name() + " object").c_str(), j)), false;
  bool ok = true;
  for (auto& [key, value] : j.items()) {
    // Set before the lookup, so that the unknown field error and errors from the nested compile
    // both carry this key.
    PathGuard g(*this, "." + key);
    const FieldInfo* f = s->FindField(key);
    if (!f) {
      Error("unknown field of " + s->name());
      ok = false;
      continue;
    }
    // An empty applier is how a field's compile signals failure.
    FieldApplier a = f->compile(value, *this);
    if (!a) {
      ok = false;
      continue;
    }
    appliers.push_back(std::move(a));
  }
  return ok;
}

}  // namespace tickle
