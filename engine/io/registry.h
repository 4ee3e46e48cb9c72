// The component registry: every component type, plain struct and enum that content can name,
// with its serialized fields, declared once next to the type's own code. The template loader,
// debug views and content checks all read this one declaration.
//
//   // in a component's .cpp (inside the type's own namespace):
//   TICKLE_COMPONENT(BoxCollider) {
//     r.Base<Collider>();                 // the registered fields of a base come first
//     r.Field("size", &BoxCollider::size);
//   }
//   TICKLE_ABSTRACT_COMPONENT(Collider) { r.Field("isTrigger", &Collider::isTrigger); }
//   TICKLE_STRUCT(HintStep) { r.Field("originalCell", &HintStep::originalCell); }
//   TICKLE_ENUM(LoopType, {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}});
//
// Private fields: put TICKLE_REGISTERED(Type) (engine/io/registered.h) in the class body. The
// serialized kinds and their JSON spelling are listed in engine/io/TEMPLATES.md; a new kind is a
// FieldCodec specialization.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/io/asset.h"
#include "engine/io/field_codec.h"
#include "engine/io/registered.h"

namespace tickle {

/// One serialized field of a registered type.
struct FieldInfo {
  std::string name;
  FieldKind kind;
  std::string (*typeName)();  // "float", "list<HintStep>", "Ref<Trap>" (for tools)
  /// Compiles a JSON value into an applier; empty after reporting errors.
  std::function<FieldApplier(const Json&, FieldContext&)> compile;
};

/// A registered component type or plain struct: its name and its fields (base fields first).
class RegisteredType {
 public:
  RegisteredType(std::string name, std::type_index type) : name_(std::move(name)), type_(type) {}
  virtual ~RegisteredType() = default;
  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }
  /// Every field, those of registered bases first; a field re-registered by a derived type
  /// replaces the base's. Valid after static initialization.
  const std::vector<FieldInfo>& Fields() const;
  const FieldInfo* FindField(std::string_view name) const;

  /// How many components of a kind one template may hold (colliders: their cost grows with the
  /// square of how many overlap). Set on a type with TypeRegistrar::Budget; derived types share
  /// their base's. `what` names the kind in error lines ("colliders").
  struct Budget {
    const char* what = nullptr;
    size_t perTemplate = 0;
    const RegisteredType* owner = nullptr;  // the type that set it: all its kind counts together
  };
  /// This type's budget, or its nearest registered base's; `what` null when none.
  Budget FindBudget() const;

 private:
  template <class Owner>
  friend class TypeRegistrar;
  friend class ComponentRegistry;
  struct BaseLink {
    std::type_index type;
    void* (*upcast)(void*);  // null: same address (components are passed as Component*)
  };
  std::string name_;
  std::type_index type_;
  std::vector<FieldInfo> own_;
  std::vector<BaseLink> bases_;
  Budget budget_;
  mutable std::vector<FieldInfo> flat_;
  mutable bool flattened_ = false;
};

class ComponentType : public RegisteredType {
 public:
  using Factory = std::unique_ptr<Component> (*)();
  ComponentType(std::string name, std::type_index type, Factory factory, void (*thrower)())
      : RegisteredType(std::move(name), type), factory_(factory), thrower_(thrower) {}
  bool isAbstract() const { return factory_ == nullptr; }
  /// A new, unattached component; null for abstract types.
  std::unique_ptr<Component> Create() const { return factory_ ? factory_() : nullptr; }
  /// Throws a null pointer of the registered type: lets IsA<T> test "derives from T" without an
  /// instance (a catch clause matches public base classes).
  void ThrowNull() const { thrower_(); }

 private:
  Factory factory_;
  void (*thrower_)();
};

class StructType : public RegisteredType {
 public:
  using RegisteredType::RegisteredType;
};

class EnumType {
 public:
  EnumType(std::string name, std::vector<std::pair<std::string, int64_t>> values)
      : name_(std::move(name)), values_(std::move(values)) {}
  const std::string& name() const { return name_; }
  const std::vector<std::pair<std::string, int64_t>>& values() const { return values_; }
  const int64_t* Find(std::string_view name) const;

 private:
  std::string name_;
  std::vector<std::pair<std::string, int64_t>> values_;
};

/// The registry of every component type, struct and enum. Registration happens during static
/// initialization (the macros); lookups after it. Main thread, or any thread once registered.
class ComponentRegistry {
 public:
  static const ComponentType* Find(std::string_view name);
  static const ComponentType* Find(std::type_index type);
  static const StructType* FindStruct(std::type_index type);
  static const EnumType* FindEnum(std::type_index type);
  /// A new component of the registered type `name`; null when unknown or abstract.
  static std::unique_ptr<Component> Create(std::string_view name);
  /// Every registered component type name (abstract ones too), sorted.
  static std::vector<std::string> Names();
  /// The registered name of a component's type; its TypeName() when the type is unregistered.
  static std::string RegisteredName(const Component& c);
  /// Problems with the registrations themselves (a duplicate name, a base or a field's struct or
  /// enum type that is not registered, a duplicate field), one line each; empty when all is well.
  static std::vector<std::string> Check();

  // Used by the macros.
  static ComponentType& AddComponent(std::unique_ptr<ComponentType> type);
  static StructType& AddStruct(std::unique_ptr<StructType> type);
  static void AddEnum(std::type_index type, std::unique_ptr<EnumType> e);
};

/// Collects the fields of `Owner` (a component or a plain struct) in its registration function.
template <class Owner>
class TypeRegistrar {
 public:
  explicit TypeRegistrar(RegisteredType& type) : type_(type) {}

  /// Inherits the registered fields of base `B` (registered elsewhere, in any order).
  template <class B>
  TypeRegistrar& Base() {
    static_assert(std::is_base_of_v<B, Owner> && !std::is_same_v<B, Owner>);
    void* (*upcast)(void*) = nullptr;
    if constexpr (!std::is_base_of_v<Component, Owner>)
      upcast = [](void* p) -> void* { return static_cast<B*>(static_cast<Owner*>(p)); };
    type_.bases_.push_back({typeid(B), upcast});
    return *this;
  }

  /// At most `perTemplate` components of this type and those derived from it in one template.
  TypeRegistrar& Budget(const char* what, size_t perTemplate) {
    type_.budget_ = {what, perTemplate, &type_};
    return *this;
  }

  /// Registers `member` under `name` (the key in templates).
  template <class M, class V>
  TypeRegistrar& Field(const char* name, V M::*member) {
    return Field(name, member, FieldRange{});
  }
  /// As above, for a number, a vector or a list of them whose every number must lie in `range`
  /// (sizes and positions the physics engines can take); a value outside is a load error.
  template <class M, class V>
  TypeRegistrar& Field(const char* name, V M::*member, FieldRange range) {
    static_assert(std::is_base_of_v<M, Owner>, "the member belongs to another type");
    FieldInfo f{name, FieldCodec<V>::kKind, &FieldCodec<V>::TypeName,
                [member, range](const Json& j, FieldContext& c) -> FieldApplier {
                  Compiled<V> v = FieldCodec<V>::Compile(j, c);
                  if (!v) return {};
                  if constexpr (detail::HasNumbers<V>::value) {
                    if (range.bounded() && !detail::CheckRange(v, range, c)) return {};
                  } else {
                    (void)range;  // only numbers have a range
                  }
                  return [member, a = std::move(v.apply)](void* self, const InstanceContext& x) {
                    a(Self(self)->*member, x);
                  };
                }};
    type_.own_.push_back(std::move(f));
    return *this;
  }

  static Owner* Self(void* p) {
    if constexpr (std::is_base_of_v<Component, Owner>)
      return static_cast<Owner*>(static_cast<Component*>(p));
    else
      return static_cast<Owner*>(p);
  }

 private:
  RegisteredType& type_;
};

namespace detail {
template <class T>
bool IsA(const ComponentType& type) {
  try {
    type.ThrowNull();
  } catch (T*) {
    return true;
  } catch (...) {
  }
  return false;
}

template <class T>
bool RegisterComponent(const char* name, void (*fields)(TypeRegistrar<T>&), bool abstract) {
  ComponentType::Factory factory = nullptr;
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    if (!abstract) factory = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
  }
  auto& type = ComponentRegistry::AddComponent(std::make_unique<ComponentType>(
      name, typeid(T), factory, [] { throw static_cast<T*>(nullptr); }));
  TypeRegistrar<T> r(type);
  fields(r);
  return true;
}

template <class T>
bool RegisterStruct(const char* name, void (*fields)(TypeRegistrar<T>&)) {
  static_assert(std::is_default_constructible_v<T> && std::is_copy_constructible_v<T>);
  auto& type = ComponentRegistry::AddStruct(std::make_unique<StructType>(name, typeid(T)));
  TypeRegistrar<T> r(type);
  fields(r);
  return true;
}

template <class E>
bool RegisterEnum(const char* name, std::initializer_list<std::pair<const char*, E>> values) {
  std::vector<std::pair<std::string, int64_t>> v;
  for (auto& [n, e] : values) v.emplace_back(n, int64_t(e));
  ComponentRegistry::AddEnum(typeid(E), std::make_unique<EnumType>(name, std::move(v)));
  return true;
}
}  // namespace detail

}  // namespace tickle

#define TICKLE_REGISTRY_CONCAT2(a, b) a##b
#define TICKLE_REGISTRY_CONCAT(a, b) TICKLE_REGISTRY_CONCAT2(a, b)

/// Registers component `Type` (named by its unqualified name) with a factory; the braces that
/// follow are its field list, with `r` the TypeRegistrar. Use it in the namespace of the type.
#define TICKLE_COMPONENT(Type) TICKLE_REGISTER_COMPONENT_IMPL(Type, false)
/// Registers a base whose fields derived types inherit with r.Base<Type>(); it has no factory.
#define TICKLE_ABSTRACT_COMPONENT(Type) TICKLE_REGISTER_COMPONENT_IMPL(Type, true)

#define TICKLE_REGISTER_COMPONENT_IMPL(Type, abstract)                                          \
  void TickleRegisterFields_##Type(::tickle::TypeRegistrar<Type>& r);                           \
  [[maybe_unused]] static const bool TICKLE_REGISTRY_CONCAT(tickleRegistered_, __COUNTER__) =   \
      ::tickle::detail::RegisterComponent<Type>(#Type, &TickleRegisterFields_##Type, abstract); \
  void TickleRegisterFields_##Type([[maybe_unused]] ::tickle::TypeRegistrar<Type>& r)

/// Registers plain struct `Type` (used as a field, alone or in lists).
#define TICKLE_STRUCT(Type)                                                                   \
  void TickleRegisterFields_##Type(::tickle::TypeRegistrar<Type>& r);                         \
  [[maybe_unused]] static const bool TICKLE_REGISTRY_CONCAT(tickleRegistered_, __COUNTER__) = \
      ::tickle::detail::RegisterStruct<Type>(#Type, &TickleRegisterFields_##Type);            \
  void TickleRegisterFields_##Type([[maybe_unused]] ::tickle::TypeRegistrar<Type>& r)

/// Registers the names of enum `Type`'s values: TICKLE_ENUM(LoopType, {{"Yoyo", LoopType::Yoyo}}).
/// `Type` may be qualified (Trap::Kind); the registered name is the text given.
#define TICKLE_ENUM(Type, ...)                                                                \
  [[maybe_unused]] static const bool TICKLE_REGISTRY_CONCAT(tickleRegistered_, __COUNTER__) = \
      ::tickle::detail::RegisterEnum<Type>(#Type, __VA_ARGS__)
