// JSON to Template: the document is checked whole and every problem gets its line before
// anything is kept. Pass one lays out the objects (inlining nested templates) and collects ids;
// pass two compiles fields and overrides, when every id of the file is known.
#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/content_bounds.h"
#include "engine/core/log.h"
#include "engine/io/compile_state.h"
#include "engine/io/resources.h"
#include "engine/io/template.h"

namespace tickle {

namespace {

// Templates being compiled on this thread, outermost first: a nested template that is already
// on the stack is a cycle. Failed nested paths are remembered for the outermost compile so that a
// broken prefab used twenty times is reported once.
struct Session {
  // Holds resource paths, or the display name for a template compiled without a path.
  std::vector<std::string> stack;
  std::set<std::string> failed;
};
// Points at the Session local to the outermost Compile on this thread and is null between
// compiles. Nested compiles arrive through Resources::LoadTemplate and share it, which is how they
// see the templates around them.
thread_local Session* gSession = nullptr;

// Placements the physics engines and the renderer can take (shipped levels stay within 10 units).
constexpr FieldRange kPosition{-10000, 10000};
// Negative and zero scales are accepted; only the magnitude is bounded.
constexpr FieldRange kScale{-1000, 1000};

const char* KindOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a bool";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

// Compiles one document into the state it is given. Errors are recorded and the walk goes on
// wherever it can, so a failing file still fills the state; Compile discards that result. The
// document must outlive this object, because pending_ points into it.
class Compiler {
 public:
  explicit Compiler(detail::CompileState& s) : s_(s), fields_(s) {}

  void Run(const Json& doc) {
    if (!doc.is_object()) return s_.Error(std::string("expected an object, got ") + KindOf(doc));
    for (auto& [key, value] : doc.items())
      if (key != "format_version" && key != "root") s_.Error("unknown key \"" + key + "\"");
    // A wrong or missing version is recorded without stopping, so the rest of the file is still
    // checked. The value must be written as an integer: 1 passes, 1.0 is parsed as a float and is
    // refused.
    auto version = doc.find("format_version");
    if (version == doc.end()) {
      s_.Error("missing \"format_version\"");
    } else if (!version->is_number_integer() ||
               version->get<int64_t>() != Template::kFormatVersion) {
      s_.Error("unsupported format_version " + FieldContext::Describe(*version) +
               " (this build reads " + std::to_string(Template::kFormatVersion) + ")");
    }
    auto root = doc.find("root");
    if (root == doc.end()) return s_.Error("missing \"root\"");
    Object(*root, -1, "root");
    // Fields compile even after layout errors, so that one pass reports all of a file's problems
    // (references to objects that failed to lay out stay silent).
    for (auto& p : pending_) CompileFields(p);
  }

 private:
  using Node = detail::CompileState::Node;
  using Target = detail::CompileState::Target;

  // A "fields" object or override waiting for pass two. The component is kept as an index because
  // the component list still grows during layout, which could move its elements.
  struct Pending {
    const Json* fields;
    uint32_t component;
    std::string objectPath;
  };

  std::string DisplayPath(int32_t node) {
    const Node& n = s_.nodes()[node];
    // The root's path is empty, so error lines use its name instead.
    return n.path.empty() ? n.name : n.path;
  }
  std::string ChildPath(int32_t parent, const std::string& name) {
    // The root gives "", a child of the root gives just its name ("Board"), and deeper objects
    // give the joined path ("Board/Cell_2").
    if (parent < 0) return "";
    const std::string& p = s_.nodes()[parent].path;
    return p.empty() ? name : p + "/" + name;
  }

  // Whether `objects` more objects and `components` more components fit in one template. The
  // first refusal is reported once for the file; everything after it is left out quietly.
  bool Room(size_t objects, size_t components) {
    if (full_) return false;
    const char* what = nullptr;
    size_t limit = 0;
    // Filling the template exactly is allowed: with 4095 objects one more fits, with 4096 it is
    // refused.
    if (s_.nodes().size() + objects > Template::kMaxObjects) {
      what = "objects";
      limit = Template::kMaxObjects;
    } else if (s_.components().size() + components > Template::kMaxComponents) {
      what = "components";
      limit = Template::kMaxComponents;
    } else {
      return true;
    }
    // Stays set, so a smaller object later in the file cannot slip in after a larger one was
    // refused.
    full_ = true;
    SetPlace("");
    s_.Error(std::string("the template would hold more than ") + std::to_string(limit) + " " +
             what + " (nested templates included)");
    return false;
  }

  // Counts `n` more components against the budget of `type`'s kind, if it has one; the first
  // overrun of each kind is reported once.
  bool WithinBudget(const RegisteredType& type, size_t n) {
    const RegisteredType::Budget b = type.FindBudget();
    if (!b.what) return true;
    // Counted under the budget's owner, so types that share an owner draw on one total. A first
    // use starts at zero.
    size_t& used = s_.budgets()[b.owner];
    if (used > b.perTemplate) return false;
    // The overrun is left in the count on purpose of silence: with a limit of 10 and 8 used,
    // adding 3 gives 11 and one error, and the next call finds 11 already above 10 and refuses
    // without a line.
    used += n;
    if (used <= b.perTemplate) return true;
    SetPlace("");
    s_.Error(std::string("the template would hold more than ") + std::to_string(b.perTemplate) +
             " " + b.what + " (nested templates included)");
    return false;
  }

  // Component and field are cleared too, so set them after this call, or an error line loses them.
  void SetPlace(const std::string& objectPath) {
    s_.objectPath = objectPath;
    s_.component.clear();
    s_.field.clear();
  }

  // False means either missing or of the wrong type, and only the second is reported; callers that
  // must tell them apart check contains(). On false, out keeps its value, which serves as the
  // default.
  bool ReadString(const Json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (!it->is_string()) {
      s_.Error(std::string("\"") + key + "\": expected a string, got " + KindOf(*it));
      return false;
    }
    out = it->get<std::string>();
    return true;
  }

  void RegisterId(const std::string& id, Target target) {
    // The first holder of an id keeps it; emplace does not overwrite.
    if (!s_.ids().emplace(id, target).second) s_.Error("id \"" + id + "\" is used twice");
  }

  // Reads "transform" into `n`, keeping the values of keys not given.
  void ReadTransform(const Json& t, Node& n) {
    if (!t.is_object())
      return s_.Error(std::string("\"transform\": expected an object, got ") + KindOf(t));
    for (auto& [key, value] : t.items()) {
      s_.field = "transform." + key;
      float f[3];
      auto within = [&](const FieldRange& r) {
        // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
        // rejected as well. The first bad number ends the check.
        for (float x : f)
          if (!(x >= r.min && x <= r.max)) return fields_.OutOfRange(x, r);
        return true;
      };
      if (key == "position") {
        if (fields_.ReadFloats(value, f, 3) && within(kPosition))
          n.position = Vector3(f[0], f[1], f[2]);
      } else if (key == "rotation") {
        // Angles have no range check, unlike position and scale.
        if (fields_.ReadFloats(value, f, 3)) n.rotation = Quaternion::Euler(f[0], f[1], f[2]);
      } else if (key == "scale") {
        if (fields_.ReadFloats(value, f, 3) && within(kScale)) n.scale = Vector3(f[0], f[1], f[2]);
      } else {
        // The message below spells out the key itself, so the field is cleared to keep it from
        // being named twice.
        s_.field.clear();
        s_.Error("unknown key \"transform." + key + "\"");
      }
    }
    s_.field.clear();
  }

  // "active", "tag", "layer", "transform" of an object or of an override.
  void ReadObjectProperties(const Json& j, Node& n) {
    // A missing or invalid value leaves the node as it was. That gives a new object its defaults
    // and lets an override change only the keys it names.
    if (auto it = j.find("active"); it != j.end()) {
      if (it->is_boolean())
        n.active = it->get<bool>();
      else
        s_.Error(std::string("\"active\": expected true or false, got ") + KindOf(*it));
    }
    ReadString(j, "tag", n.tag);
    if (auto it = j.find("layer"); it != j.end()) {
      // The range is checked in 64 bits before narrowing; 4294967296 cut to 32 bits first would
      // pass as layer 0.
      if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() < 32)
        n.layer = int32_t(it->get<int64_t>());
      else
        s_.Error("\"layer\": expected a whole number from 0 to 31, got " +
                 FieldContext::Describe(*it));
    }
    if (auto it = j.find("transform"); it != j.end()) ReadTransform(*it, n);
  }

  // Lays out one object and then its children, depth first. This gives the order Template::Build
  // relies on, parents before children, and keeps an inlined template's nodes in one unbroken run.
  void Object(const Json& j, int32_t parent, const std::string& where) {
    if (!j.is_object()) {
      SetPlace(parent < 0 ? "" : DisplayPath(parent));
      return s_.Error(where + ": expected an object, got " + KindOf(j));
    }
    static const std::set<std::string, std::less<>> kKeys = {
        "name",      "tag",        "active",   "id",       "layer",
        "transform", "components", "children", "template", "overrides"};
    std::string name, id, nested;
    bool hasName = false, hasId = false, isNested = false;
    SetPlace(parent < 0 ? "" : DisplayPath(parent));
    hasName = ReadString(j, "name", name);
    hasId = ReadString(j, "id", id);
    isNested = ReadString(j, "template", nested);
    if (!isNested && j.contains("template")) return;  // its error is out; nothing to lay out

    // Taken before anything is appended, so it names the new object in both branches: the plain
    // node, or the first node Inline copies in.
    const int32_t index = int32_t(s_.nodes().size());
    // A nested template asks for no room yet because its size is unknown until it has loaded;
    // Inline asks for the real amount. The call still stops here once the template is full.
    if (!Room(isNested ? 0 : 1, 0)) return;
    if (isNested) {
      // There is no node to name yet, so errors from Inline are placed by the path the object
      // would get, with the template path standing in for a missing name.
      std::string path = ChildPath(parent, hasName ? name : nested);
      SetPlace(path.empty() ? (hasName ? name : nested) : path);
      if (!Inline(nested, parent, hasName ? &name : nullptr, hasId ? &id : nullptr)) {
        // The id is still taken, marked broken, so that references to it can be told from
        // references to an unknown id and a second use is still reported.
        if (hasId) RegisterId(id, {false, detail::CompileState::kBroken});
        return;
      }
    } else {
      Node n{parent,
             hasName ? name : "GameObject",
             "Untagged",
             true,
             0,
             Vector3{},
             Quaternion::Identity(),
             Vector3{1, 1, 1},
             ChildPath(parent, hasName ? name : "GameObject")};
      s_.nodes().push_back(std::move(n));
      // Runs parallel to the nodes, so every push of a node needs one here.
      s_.nodeComponents.emplace_back();
    }
    const std::string objectPath = DisplayPath(index);
    SetPlace(objectPath);
    for (auto& [key, value] : j.items())
      if (!kKeys.count(key)) s_.Error("unknown key \"" + key + "\"");
    if (!isNested && j.contains("overrides")) s_.Error("\"overrides\" needs a \"template\"");
    if (hasId) RegisterId(id, {false, uint32_t(index)});
    // For a nested template this changes the copied root, so keys on the instance win over the
    // inner file's. Overrides come next, so an override of "" in turn wins over these.
    ReadObjectProperties(j, s_.nodes()[index]);

    // Overrides must run before this object's own components and children are added; they search
    // up to the current end of the nodes, which at this point is the end of the inlined run.
    if (isNested)
      if (auto it = j.find("overrides"); it != j.end()) Overrides(*it, index, nested);

    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) {
        s_.Error(std::string("\"components\": expected a list, got ") + KindOf(*it));
      } else {
        for (size_t i = 0; i < it->size(); ++i) Component((*it)[i], index, objectPath, i);
      }
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) {
        // Laying out the components moved the place, so it is set back to this object.
        SetPlace(objectPath);
        s_.Error(std::string("\"children\": expected a list, got ") + KindOf(*it));
      } else {
        for (size_t i = 0; i < it->size(); ++i)
          Object((*it)[i], index, "child " + std::to_string(i));
      }
    }
  }

  void Component(const Json& j, int32_t node, const std::string& objectPath, size_t i) {
    SetPlace(objectPath);
    if (!j.is_object())
      return s_.Error("component " + std::to_string(i) + ": expected an object, got " + KindOf(j));
    std::string typeName, id;
    // Read before the type, so that a component that fails below can still register its id as
    // broken.
    bool hasId = ReadString(j, "id", id);
    if (!ReadString(j, "type", typeName)) {
      // A "type" that is not a string was already reported by ReadString; only its absence needs a
      // line here.
      if (!j.contains("type")) s_.Error("component " + std::to_string(i) + ": missing \"type\"");
      if (hasId) RegisterId(id, {true, detail::CompileState::kBroken});
      return;
    }
    s_.component = typeName;
    for (auto& [key, value] : j.items())
      if (key != "type" && key != "id" && key != "enabled" && key != "fields")
        s_.Error("unknown key \"" + key + "\"");
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type || type->isAbstract()) {
      s_.Error(type ? "is abstract and cannot be created" : "unknown component type");
      if (hasId) RegisterId(id, {true, detail::CompileState::kBroken});
      return;
    }
    bool enabled = true;
    if (auto it = j.find("enabled"); it != j.end()) {
      if (it->is_boolean())
        enabled = it->get<bool>();
      else
        s_.Error(std::string("\"enabled\": expected true or false, got ") + KindOf(*it));
    }
    // Room is asked first, so a component refused for lack of space is not charged to its kind's
    // budget.
    if (!Room(0, 1) || !WithinBudget(*type, 1)) return;
    const uint32_t index = uint32_t(s_.components().size());
    s_.components().push_back({type, uint32_t(node), enabled, {}});
    s_.nodeComponents[node].push_back(index);
    if (hasId) RegisterId(id, {true, index});
    // Only queued here, since a field may refer to an id that appears further down the file.
    if (auto it = j.find("fields"); it != j.end()) {
      if (!it->is_object())
        s_.Error(std::string("\"fields\": expected an object, got ") + KindOf(*it));
      else
        pending_.push_back({&*it, index, objectPath});
    }
  }

  // Copies a compiled nested template in under `parent`; false (reported) when it does not load.
  // The inner template's ids become "<id>/<inner id>".
  bool Inline(const std::string& path, int32_t parent, const std::string* name,
              const std::string* id) {
    auto& stack = gSession->stack;
    // If A nests B and B nests A, the stack is A, B when A comes up again, and the line shows "A >
    // B > A". The check precedes the load, which would otherwise recurse without end.
    if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
      std::string chain;
      for (auto& p : stack) chain += p + " > ";
      s_.Error("template \"" + path + "\" nests itself (" + chain + path + ")");
      return false;
    }
    // The stack includes the outermost template, so with a limit of 16 the 17th level is refused.
    if (stack.size() >= Template::kMaxNesting) {
      s_.Error("template \"" + path + "\" would nest templates more than " +
               std::to_string(Template::kMaxNesting) + " deep");
      return false;
    }
    // Checked before loading so that a missing file gets one line, placed at the object that asks
    // for it, and no separate line from Resources.
    if (!Resources::Exists(typeid(Template), path)) {
      s_.Error("no template \"" + path + "\" (" +
               Resources::DisplayPath(Resources::FilePath(path, ".json")) + ")");
      return false;
    }
    std::shared_ptr<const Template> inner;
    // A failed template is not cached, so without this test each further use would compile it and
    // print its errors again. The use itself is still reported below.
    if (!gSession->failed.count(path)) inner = Resources::LoadTemplate(path);
    if (!inner) {
      gSession->failed.insert(path);
      s_.Error("template \"" + path + "\" does not load");
      return false;
    }
    const auto& nodes = detail::CompileState::NodesOf(*inner);
    const auto& components = detail::CompileState::ComponentsOf(*inner);
    // Space and budgets are settled for the whole inner template before anything is copied, so it
    // goes in completely or not at all.
    if (!Room(nodes.size(), components.size())) return false;
    for (const auto& [owner, n] : detail::CompileState::BudgetsOf(*inner))
      if (!WithinBudget(*owner, n)) return false;
    // With a holder besides the cache, UnloadUnused leaves the inner template alone while the rest
    // of this file compiles.
    keepAlive_.push_back(inner);
    // Both bases are read before the copying starts. With 5 nodes already present, the inner node
    // 0 becomes 5, and an inner parent index of 1 becomes 6.
    const uint32_t nodeBase = uint32_t(s_.nodes().size());
    const uint32_t compBase = uint32_t(s_.components().size());
    const std::string rootPath = ChildPath(parent, name ? *name : nodes[0].name);
    for (size_t i = 0; i < nodes.size(); ++i) {
      // A copy, because the inner template is shared with other users through the cache and must
      // stay unchanged.
      Node n = nodes[i];
      n.parent = i == 0 ? parent : n.parent + int32_t(nodeBase);
      if (i == 0 && name) n.name = *name;
      // Under "Board/Cell", the inner path "Frame/Spikes" becomes "Board/Cell/Frame/Spikes". If
      // the instance is this file's root, rootPath is empty and inner paths stay as they are.
      n.path = i == 0 ? rootPath : (rootPath.empty() ? n.path : rootPath + "/" + n.path);
      s_.nodes().push_back(std::move(n));
      s_.nodeComponents.emplace_back();
    }
    for (size_t i = 0; i < components.size(); ++i) {
      auto c = components[i];
      c.node += nodeBase;
      for (auto& a : c.appliers) {
        // Added, not assigned: an applier from a template nested deeper already has a base. One at
        // 3 in the inner template, inlined here at 5, ends at 8.
        a.objectBase += nodeBase;
        a.componentBase += compBase;
      }
      s_.nodeComponents[c.node].push_back(uint32_t(s_.components().size()));
      s_.components().push_back(std::move(c));
    }
    // Without an id on the instance its inner ids are not registered and cannot be referred to
    // from this file. With "c0", the inner "spikes" becomes "c0/spikes", its index shifted by the
    // base for its kind.
    if (id)
      for (const auto& [innerId, target] : detail::CompileState::IdsOf(*inner))
        RegisterId(*id + "/" + innerId,
                   {target.isComponent, target.index + (target.isComponent ? compBase : nodeBase)});
    return true;
  }

  // {"Frame/Spikes": {"active": false, "Trap": {"damage": 2}}}: paths are relative to the
  // instance root ("" is the root itself); component keys name the object's first component of
  // that type.
  void Overrides(const Json& j, int32_t instanceRoot, const std::string& nested) {
    const std::string rootPath = s_.nodes()[instanceRoot].path;
    if (!j.is_object())
      return s_.Error(std::string("\"overrides\": expected an object, got ") + KindOf(j));
    // The inlined nodes of this instance are the contiguous run that starts at its root.
    const size_t end = s_.nodes().size();
    for (auto& [key, value] : j.items()) {
      SetPlace(DisplayPath(instanceRoot));
      // For an instance at "Board/Cell", the key "Frame" looks for "Board/Cell/Frame", while ""
      // and "." look for the instance itself.
      std::string want = key.empty() || key == "." ? rootPath
                         : rootPath.empty()        ? key
                                                   : rootPath + "/" + key;
      int32_t target = -1;
      // The first match wins, so among siblings of the same name the earliest is the one
      // overridden.
      for (size_t i = size_t(instanceRoot); i < end && target < 0; ++i)
        if (s_.nodes()[i].path == want) target = int32_t(i);
      if (target < 0) {
        s_.Error("override \"" + key + "\": no such object in \"" + nested + "\"");
        continue;
      }
      const std::string objectPath = DisplayPath(target);
      SetPlace(objectPath);
      if (!value.is_object()) {
        s_.Error(std::string("override: expected an object, got ") + KindOf(value));
        continue;
      }
      ReadObjectProperties(value, s_.nodes()[target]);
      for (auto& [typeName, fields] : value.items()) {
        // Already handled by ReadObjectProperties above.
        if (typeName == "active" || typeName == "tag" || typeName == "layer" ||
            typeName == "transform")
          continue;
        SetPlace(objectPath);
        // The cast is needed because isupper is undefined for negative values, which a plain char
        // can hold for non-ASCII text.
        if (typeName.empty() || !std::isupper(static_cast<unsigned char>(typeName[0]))) {
          // Component types are capitalized; anything else is a misspelt object key.
          s_.Error("override \"" + key + "\": unknown key \"" + typeName + "\"");
          continue;
        }
        s_.component = typeName;
        uint32_t found = detail::CompileState::kBroken;
        // Indexes are in attachment order, so this finds the first match. The type's own name is
        // compared, so naming a base type does not find a derived component.
        for (uint32_t c : s_.nodeComponents[target])
          if (s_.components()[c].type->name() == typeName) {
            found = c;
            break;
          }
        if (found == detail::CompileState::kBroken) {
          s_.Error("no such component to override");
          continue;
        }
        if (!fields.is_object()) {
          s_.Error(std::string("expected an object of fields, got ") + KindOf(fields));
          continue;
        }
        // The component already holds the inner template's appliers and this one is appended in
        // pass two. If the inner file sets damage to 1 and the override to 2, an instance gets 1
        // and then 2.
        pending_.push_back({&fields, found, objectPath});
      }
    }
  }

  void CompileFields(const Pending& p) {
    const ComponentType& type = *s_.components()[p.component].type;
    SetPlace(p.objectPath);
    s_.component = type.name();
    // An unknown field is reported and skipped, so the remaining fields are still checked.
    for (auto& [key, value] : p.fields->items()) {
      s_.field = key;
      const FieldInfo* f = type.FindField(key);
      if (!f) {
        std::string names;
        for (const FieldInfo& g : type.Fields()) names += (names.empty() ? "" : ", ") + g.name;
        s_.Error("unknown field (" + type.name() + " has: " + (names.empty() ? "none" : names) +
                 ")");
        continue;
      }
      FieldApplier a = f->compile(value, fields_);
      // Bases are zero because this file's own ids already index this template's lists. They grow
      // only when the result is inlined into another template.
      if (a) s_.components()[p.component].appliers.push_back({std::move(a), 0, 0});
    }
    s_.field.clear();
  }

  detail::CompileState& s_;
  FieldContext fields_;
  std::vector<Pending> pending_;
  std::vector<std::shared_ptr<const Template>> keepAlive_;
  bool full_ = false;
};

std::string ParseErrorText(const char* what) {
  // nlohmann's messages open with "[json.exception.parse_error.101] "; the rest says where.
  std::string s = what;
  // rfind with position 0 tests for a prefix. Text without the prefix or the closing bracket is
  // passed on unchanged.
  if (auto p = s.find("] "); s.rfind("[json.exception", 0) == 0 && p != std::string::npos)
    s = s.substr(p + 2);
  return s;
}

}  // namespace

std::shared_ptr<const Template> Template::Compile(std::string_view jsonText, std::string path,
                                                  std::string display) {
  Session local;
  // Only the outermost compile installs its Session and removes it again; a nested one leaves its
  // local unused.
  const bool outermost = gSession == nullptr;
  if (outermost) gSession = &local;
  // Must come before path is moved into the template below.
  gSession->stack.push_back(path.empty() ? display : path);

  auto out = std::shared_ptr<Template>(new Template());
  out->path_ = std::move(path);
  out->display_ = display;
  detail::CompileState state(*out, std::move(display));
  {
    Json doc;
    // The scan bounds the parse and every walk of the document (the compiler, error lines).
    std::string tooBig = content::CheckJson(jsonText);
    bool parsed = tooBig.empty();
    if (!parsed) state.Error(tooBig);
    try {
      // A syntax error arrives as an exception and becomes an ordinary error line, so bad JSON
      // ends in a null result like any other problem.
      if (parsed) doc = Json::parse(jsonText.begin(), jsonText.end());
    } catch (const Json::exception& e) {
      state.Error(ParseErrorText(e.what()));
      parsed = false;
    }
    // The Compiler is a temporary that ends with this statement, before doc, whose values it
    // points into.
    if (parsed) Compiler(state).Run(doc);
  }
  // Build, name() and rootActive() use the first node without checking. The error is added only if
  // nothing else failed, since an earlier error usually explains the missing root.
  if (!state.failed() && out->nodes_.empty()) state.Error("the template has no root object");

  // Popped on success and failure alike, so a template used twice side by side is not mistaken for
  // a cycle. The pointer is cleared because local ends with this call.
  gSession->stack.pop_back();
  if (outermost) gSession = nullptr;
  if (state.failed()) {
    content::ProblemLines lines("[template] " + state.display + ": ");
    for (const std::string& line : state.errors) lines.Add(line);
    // errorCount can exceed the lines kept: with 25 counted and 20 kept, the remaining 5 are
    // passed on as a number.
    lines.CountMore(state.errorCount - state.errors.size());
    return nullptr;
  }
  return out;
}

}  // namespace tickle
