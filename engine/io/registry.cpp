// The registry tables (filled during static initialization, read afterwards), field-list
// flattening across registered bases, and the self-check of the registrations.
#include "engine/io/registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/io/template.h"

namespace tickle {

namespace {
// These tables hold the registered component, struct and enum types, and the functions below fill,
// search and check them. The Add functions run during static initialization. Later lookups go by
// name or C++ type, and Fields() merges a type's fields with those of its bases on first request.
// The vectors own the types and the maps point into them, so addresses stay good as the vectors
// grow. The mutex is recursive because Fields() calls itself on base types while holding it.
struct Tables {
  std::recursive_mutex mutex;
  std::vector<std::unique_ptr<ComponentType>> components;
  std::map<std::string, ComponentType*, std::less<>> componentsByName;
  std::unordered_map<std::type_index, ComponentType*> componentsByType;
  std::vector<std::unique_ptr<StructType>> structs;
  std::unordered_map<std::type_index, StructType*> structsByType;
  std::unordered_map<std::type_index, std::unique_ptr<EnumType>> enums;
  std::vector<std::string> problems;  // found while registering
};
// Built on first use: registrations run from other libraries' static initializers.
Tables& T() {
  static Tables tables;
  return tables;
}

// Takes no lock itself. Null means that the type is registered neither as a component nor as a
// struct; enums are not looked up here.
const RegisteredType* FindRegistered(std::type_index type) {
  Tables& t = T();
  if (auto it = t.componentsByType.find(type); it != t.componentsByType.end()) return it->second;
  if (auto it = t.structsByType.find(type); it != t.structsByType.end()) return it->second;
  return nullptr;
}
}  // namespace

const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool:
      return "bool";
    case FieldKind::Int:
      return "int";
    case FieldKind::Float:
      return "float";
    case FieldKind::Double:
      return "double";
    case FieldKind::String:
      return "string";
    case FieldKind::Enum:
      return "enum";
    case FieldKind::Vector2:
      return "Vector2";
    case FieldKind::Vector3:
      return "Vector3";
    case FieldKind::Quaternion:
      return "Quaternion";
    case FieldKind::Color:
      return "Color";
    case FieldKind::ObjectRef:
      return "object reference";
    case FieldKind::TransformRef:
      return "transform reference";
    case FieldKind::ComponentRef:
      return "component reference";
    case FieldKind::Asset:
      return "asset";
    case FieldKind::Struct:
      return "struct";
    case FieldKind::List:
      return "list";
    case FieldKind::Custom:
      return "custom";
  }
  return "?";
}

// Falls back to the raw type name when demangling fails. The demangler allocates its result with
// malloc, hence the free, which also accepts null.
std::string DemangledName(std::type_index type) {
  int status = 0;
  char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : type.name();
  std::free(d);
  return out;
}

namespace detail {
std::string RegisteredTypeName(std::type_index type) {
  {
    Tables& t = T();
    std::lock_guard lock(t.mutex);
    if (const RegisteredType* r = FindRegistered(type)) return r->name();
    if (auto it = t.enums.find(type); it != t.enums.end()) return it->second->name();
  }
  if (type == typeid(Template)) return "Template";
  if (type == typeid(GameObject)) return "GameObject";
  if (type == typeid(Transform)) return "Transform";
  if (type == typeid(Component)) return "Component";
  // Content names types unqualified, as the registry does.
  std::string name = DemangledName(type);
  // "tickle::Trap::Kind" becomes "Kind". Names with template arguments stay whole, since the last
  // "::" may lie inside the brackets: "a::Box<b::Item>" would be cut to "Item>".
  if (name.find('<') == std::string::npos)
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

std::string RequiredTypeName(std::type_index type) {
  {
    Tables& t = T();
    std::lock_guard lock(t.mutex);
    if (auto it = t.structsByType.find(type); it != t.structsByType.end())
      return it->second->name();
    if (auto it = t.enums.find(type); it != t.enums.end()) return it->second->name();
  }
  // Check() searches for this exact prefix to report a field's type, so the two texts must change
  // together.
  return "unregistered " + DemangledName(type);
}
}  // namespace detail

// A type's own budget wins. Otherwise bases are searched depth first in the order they were
// declared, and the first budget found is returned with its owner still naming the type that set
// it.
RegisteredType::Budget RegisteredType::FindBudget() const {
  if (budget_.what) return budget_;
  for (const BaseLink& b : bases_)
    if (const RegisteredType* base = FindRegistered(b.type))
      if (Budget found = base->FindBudget(); found.what) return found;
  return {};
}

// Builds the merged list once and caches it. Nothing changes it afterwards, so the returned
// reference and pointers into it stay valid as long as the type. A call made before this type and
// its bases have finished registering would freeze an incomplete list.
const std::vector<FieldInfo>& RegisteredType::Fields() const {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  if (flattened_) return flat_;
  std::vector<FieldInfo> flat;
  // A field with a known name replaces the earlier one in its position: base fields a, b followed
  // by an own field b give a, b with the new b, not a, b, b.
  auto put = [&flat](FieldInfo f) {
    for (auto& existing : flat)
      if (existing.name == f.name) {
        existing = std::move(f);
        return;
      }
    flat.push_back(std::move(f));
  };
  for (const BaseLink& b : bases_) {
    const RegisteredType* base = FindRegistered(b.type);
    if (!base) continue;  // reported by ComponentRegistry::Check
    for (const FieldInfo& f : base->Fields()) {
      // Without an upcast the base's applier can take the same pointer, so its field is used as it
      // is.
      if (!b.upcast) {
        put(f);
        continue;
      }
      // Works on a copy, leaving the base's cached list as it was. The base's applier expects the
      // address of the base part, which may differ from that of the derived struct, so the pointer
      // is converted first. Over several levels the wrappers nest, each converting one step.
      FieldInfo g = f;
      g.compile = [inner = f.compile, upcast = b.upcast](const Json& j,
                                                         FieldContext& c) -> FieldApplier {
        FieldApplier a = inner(j, c);
        // Passes a failed compile on as empty. Wrapping it would give an applier that looks valid
        // and throws when called.
        if (!a) return {};
        return [a = std::move(a), upcast](void* self, const InstanceContext& x) {
          a(upcast(self), x);
        };
      };
      put(std::move(g));
    }
  }
  // Own fields go last so that they override inherited ones.
  for (const FieldInfo& f : own_) put(f);
  flat_ = std::move(flat);
  flattened_ = true;
  return flat_;
}

const FieldInfo* RegisteredType::FindField(std::string_view name) const {
  for (const FieldInfo& f : Fields())
    if (f.name == name) return &f;
  return nullptr;
}

// Linear search; the result points into this type's own values, and null means an unknown name.
const int64_t* EnumType::Find(std::string_view name) const {
  for (auto& [n, v] : values_)
    if (n == name) return &v;
  return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  auto it = t.componentsByName.find(name);
  return it == t.componentsByName.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  auto it = t.componentsByType.find(type);
  return it == t.componentsByType.end() ? nullptr : it->second;
}

const StructType* ComponentRegistry::FindStruct(std::type_index type) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  auto it = t.structsByType.find(type);
  return it == t.structsByType.end() ? nullptr : it->second;
}

const EnumType* ComponentRegistry::FindEnum(std::type_index type) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  auto it = t.enums.find(type);
  return it == t.enums.end() ? nullptr : it->second.get();
}

// Find() has released the lock by the time the factory runs, so the component's constructor does
// not run under it.
std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  const ComponentType* type = Find(name);
  return type ? type->Create() : nullptr;
}

std::vector<std::string> ComponentRegistry::Names() {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  std::vector<std::string> out;
  for (auto& [name, type] : t.componentsByName) out.push_back(name);
  return out;
}

std::string ComponentRegistry::RegisteredName(const Component& c) {
  // typeid on the reference yields the object's most derived type, not Component.
  if (const ComponentType* type = Find(typeid(c))) return type->name();
  return c.TypeName();
}

std::vector<std::string> ComponentRegistry::Check() {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  std::vector<std::string> out = t.problems;
  auto checkType = [&](const RegisteredType& type, const char* what) {
    // Bases are checked here and not at registration because they may be registered later than the
    // types that derive from them.
    for (const auto& b : type.bases_)
      if (!FindRegistered(b.type))
        out.push_back(std::string(what) + " \"" + type.name() + "\": base " +
                      DemangledName(b.type) + " is not registered");
    for (size_t i = 0; i < type.own_.size(); ++i) {
      const FieldInfo& f = type.own_[i];
      // Compares own fields only, so replacing a base's field is not reported. Each earlier match
      // adds a line: a name registered three times gives three.
      for (size_t k = 0; k < i; ++k)
        if (type.own_[k].name == f.name)
          out.push_back(std::string(what) + " \"" + type.name() + "\": field \"" + f.name +
                        "\" registered twice");
      std::string typeName = f.typeName();
      // Searches the whole text, since the prefix may sit inside a wrapper such as list<...>.
      if (typeName.find("unregistered ") != std::string::npos)
        out.push_back(std::string(what) + " \"" + type.name() + "\": field \"" + f.name +
                      "\" has type " + typeName);
    }
  };
  for (auto& c : t.components) checkType(*c, "component");
  for (auto& s : t.structs) checkType(*s, "struct");
  return out;
}

ComponentType& ComponentRegistry::AddComponent(std::unique_ptr<ComponentType> type) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  ComponentType& ref = *type;
  if (t.componentsByName.count(type->name())) {
    t.problems.push_back("component \"" + type->name() + "\" registered twice");
    Log::Error("[template] component \"" + type->name() + "\" registered twice");
  } else {
    t.componentsByName[type->name()] = &ref;
    t.componentsByType[type->type()] = &ref;
  }
  // A duplicate is stored too, though the maps keep the first: the caller goes on to add fields
  // through the returned reference.
  t.components.push_back(std::move(type));
  return ref;
}

StructType& ComponentRegistry::AddStruct(std::unique_ptr<StructType> type) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  StructType& ref = *type;
  if (t.structsByType.count(type->type())) {
    t.problems.push_back("struct \"" + type->name() + "\" registered twice");
  } else {
    t.structsByType[type->type()] = &ref;
  }
  t.structs.push_back(std::move(type));
  return ref;
}

void ComponentRegistry::AddEnum(std::type_index type, std::unique_ptr<EnumType> e) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  // The first registration stays and the duplicate is destroyed on return; no reference to it is
  // handed out.
  if (t.enums.count(type)) {
    t.problems.push_back("enum \"" + e->name() + "\" registered twice");
    return;
  }
  t.enums[type] = std::move(e);
}

}  // namespace tickle
