// How field values are read: the value kinds a registered field may have, each a FieldCodec that
// turns a JSON value into an applier once, when a template compiles. Include registry.h, not this.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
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

namespace tickle {

using Json = nlohmann::json;

enum class FieldKind : uint8_t {
  Bool,
  Int,
  Float,
  Double,
  String,
  Enum,
  Vector2,
  Vector3,
  Quaternion,
  Color,
  ObjectRef,     // Ref<GameObject>
  TransformRef,  // Ref<Transform>
  ComponentRef,  // Ref<SomeComponent>
  Asset,         // Asset<T>
  Struct,        // a registered plain struct
  List,          // std::vector of any of these
  Custom,        // a FieldCodec written elsewhere
};
const char* FieldKindName(FieldKind kind);

/// What the objects and components of one instance are while its fields are applied: the
/// template's flat object and component arrays (an applier's indexes are relative to them).
struct InstanceContext {
  GameObject* const* objects = nullptr;
  Component* const* components = nullptr;
};

/// Applies one compiled value to a destination. Built once when a template is compiled.
template <class V>
using ValueApplier = std::function<void(V&, const InstanceContext&)>;
/// Applies one compiled field to an object (a Component* or a struct, passed as void*).
using FieldApplier = std::function<void(void* self, const InstanceContext&)>;

/// A compiled value: empty `apply` means it did not compile (the errors are already reported).
template <class V>
struct Compiled {
  ValueApplier<V> apply;
  /// False when the value is a constant (no references): it can be evaluated once.
  bool usesInstance = false;
  explicit operator bool() const { return bool(apply); }
};

class ComponentType;
class StructType;
class Template;
class EnumType;

namespace detail {
class CompileState;
}

/// Where a reference points inside the template being compiled.
struct RefTarget {
  enum Kind : uint8_t { Failed, Null, Object, Component };
  Kind kind = Failed;
  uint32_t index = 0;  // into the template's objects or components
};

/// What a reference field accepts.
struct RefQuery {
  FieldKind kind;                         // ObjectRef, TransformRef or ComponentRef
  std::type_index type;                   // the referenced C++ type
  bool (*matches)(const ComponentType&);  // ComponentRef: is a component of this type a T?
};

/// The closed range every number of a field's value must lie in; unbounded by default.
struct FieldRange {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool bounded() const {
    return min > -std::numeric_limits<double>::infinity() ||
           max < std::numeric_limits<double>::infinity();
  }
};

/// The compiler's side of one field being compiled: reading helpers that report errors at the
/// field's path ("object "Board/Cell_2" > component "Trap" > field "steps[1].originalCell"").
/// Every Read* returns false after reporting an error.
class FieldContext {
 public:
  explicit FieldContext(detail::CompileState& state) : state_(&state) {}

  void Error(std::string_view message);
  /// A short rendering of a value for error lines: numbers, bools and null as written, strings
  /// quoted and cut after 40 characters, lists and objects by kind only.
  static std::string Describe(const Json& j);
  /// Appends ".name" or "[index]" to the field path for the lifetime of the returned guard.
  class PathGuard {
   public:
    PathGuard(FieldContext& c, std::string segment);
    ~PathGuard();
    PathGuard(const PathGuard&) = delete;
    PathGuard& operator=(const PathGuard&) = delete;

   private:
    FieldContext& c_;
    size_t size_;
  };

  bool ReadBool(const Json& j, bool& out);
  bool ReadInteger(const Json& j, int64_t lo, uint64_t hi, int64_t& out);
  bool ReadUnsigned(const Json& j, uint64_t hi, uint64_t& out);
  /// A finite number.
  bool ReadNumber(const Json& j, double& out);
  /// A number that is finite as a float.
  bool ReadFloat(const Json& j, float& out);
  bool ReadString(const Json& j, std::string& out);
  /// An array of exactly `n` numbers.
  bool ReadFloats(const Json& j, float* out, size_t n);
  /// [r,g,b], [r,g,b,a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
  bool ReadColor(const Json& j, Color& out);
  bool ReadEnum(const Json& j, std::type_index type, int64_t& out);
  /// Array size, or -1 (reported) when `j` is not an array.
  int64_t ListSize(const Json& j);
  const Json& Element(const Json& j, size_t i);
  /// `{"ref": "id"}` or null.
  RefTarget ResolveRef(const Json& j, const RefQuery& query);
  /// Checks an asset path (a string, or null for none). When a loader for `type` is registered
  /// and the asset is not a template, it is loaded now and returned; templates are only checked
  /// for existence (a nested template may refer back to its parent through a field).
  bool ReadAsset(const Json& j, std::type_index type, bool isTemplate, std::string& path,
                 std::shared_ptr<const void>& loaded);
  /// Compiles an object of fields of a registered struct.
  bool CompileStruct(const Json& j, std::type_index type, std::vector<FieldApplier>& appliers);
  /// Reports "value V is out of range (MIN to MAX)"; false.
  bool OutOfRange(double value, const FieldRange& range);

 private:
  friend class PathGuard;
  detail::CompileState* state_;
};

std::string DemangledName(std::type_index type);

/// How values of type V are read from JSON. Specialize it for a new kind of field.
template <class V>
struct FieldCodec;

namespace detail {
template <class V>
Compiled<V> Constant(V value) {
  return {[v = std::move(value)](V& d, const InstanceContext&) { d = v; }, false};
}
template <class V>
struct IsSpecialField : std::false_type {};
template <class T>
struct IsSpecialField<Ref<T>> : std::true_type {};
template <class T>
struct IsSpecialField<Asset<T>> : std::true_type {};
template <class T, class A>
struct IsSpecialField<std::vector<T, A>> : std::true_type {};
template <>
struct IsSpecialField<std::string> : std::true_type {};

template <class T>
bool IsA(const ComponentType& type);

/// Values made of numbers: numbers, vectors and lists of them. Only these take a FieldRange.
template <class V>
struct HasNumbers : std::bool_constant<(std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) ||
                                       std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3>> {};
template <class E, class A>
struct HasNumbers<std::vector<E, A>> : HasNumbers<E> {};

/// Calls `f` with every number of a value (a number, a vector, a list of them) until it returns
/// false; false then.
template <class V, class F>
bool EachNumber(const V& v, F&& f) {
  if constexpr (std::is_arithmetic_v<V>) {
    return f(double(v));
  } else if constexpr (std::is_same_v<V, Vector2>) {
    return f(double(v.x)) && f(double(v.y));
  } else if constexpr (std::is_same_v<V, Vector3>) {
    return f(double(v.x)) && f(double(v.y)) && f(double(v.z));
  } else {
    for (const auto& e : v)
      if (!EachNumber(e, f)) return false;
    return true;
  }
}

/// Checks a compiled constant against `range`, reporting the first number outside it.
template <class V>
bool CheckRange(const Compiled<V>& compiled, const FieldRange& range, FieldContext& c) {
  if (compiled.usesInstance) return true;  // only constants have numbers to check
  V value{};
  compiled.apply(value, InstanceContext{});
  return EachNumber(value, [&](double x) {
    return (x >= range.min && x <= range.max) || c.OutOfRange(x, range);
  });
}

/// "[i]", the path segment of a list element.
std::string IndexSegment(size_t i);
/// The registered name of a type, else its C++ name.
std::string RegisteredTypeName(std::type_index type);
/// As RegisteredTypeName, for types that must be registered to be read (structs, enums): an
/// unregistered one reads "unregistered <C++ name>".
std::string RequiredTypeName(std::type_index type);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static constexpr FieldKind kKind = FieldKind::Bool;
  static std::string TypeName() { return "bool"; }
  static Compiled<bool> Compile(const Json& j, FieldContext& c) {
    bool v;
    return c.ReadBool(j, v) ? detail::Constant(v) : Compiled<bool>{};
  }
};

template <class V>
requires(std::is_integral_v<V> && !std::is_same_v<V, bool>) struct FieldCodec<V> {
  static constexpr FieldKind kKind = FieldKind::Int;
  static std::string TypeName() { return std::is_signed_v<V> ? "int" : "unsigned"; }
  static Compiled<V> Compile(const Json& j, FieldContext& c) {
    if constexpr (std::is_signed_v<V>) {
      int64_t v;
      if (!c.ReadInteger(j, std::numeric_limits<V>::min(), uint64_t(std::numeric_limits<V>::max()),
                         v))
        return {};
      return detail::Constant(V(v));
    } else {
      uint64_t v;
      if (!c.ReadUnsigned(j, std::numeric_limits<V>::max(), v)) return {};
      return detail::Constant(V(v));
    }
  }
};

template <std::floating_point V>
struct FieldCodec<V> {
  static constexpr FieldKind kKind =
      sizeof(V) == sizeof(float) ? FieldKind::Float : FieldKind::Double;
  static std::string TypeName() { return sizeof(V) == sizeof(float) ? "float" : "double"; }
  static Compiled<V> Compile(const Json& j, FieldContext& c) {
    if constexpr (sizeof(V) == sizeof(float)) {
      float v;
      return c.ReadFloat(j, v) ? detail::Constant(V(v)) : Compiled<V>{};
    } else {
      double v;
      return c.ReadNumber(j, v) ? detail::Constant(V(v)) : Compiled<V>{};
    }
  }
};

template <>
struct FieldCodec<std::string> {
  static constexpr FieldKind kKind = FieldKind::String;
  static std::string TypeName() { return "string"; }
  static Compiled<std::string> Compile(const Json& j, FieldContext& c) {
    std::string v;
    return c.ReadString(j, v) ? detail::Constant(std::move(v)) : Compiled<std::string>{};
  }
};

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
  static constexpr FieldKind kKind = FieldKind::Enum;
  static std::string TypeName() { return detail::RequiredTypeName(typeid(E)); }
  static Compiled<E> Compile(const Json& j, FieldContext& c) {
    int64_t v;
    return c.ReadEnum(j, typeid(E), v) ? detail::Constant(E(v)) : Compiled<E>{};
  }
};

template <>
struct FieldCodec<Vector2> {
  static constexpr FieldKind kKind = FieldKind::Vector2;
  static std::string TypeName() { return "Vector2"; }
  static Compiled<Vector2> Compile(const Json& j, FieldContext& c) {
    float f[2];
    return c.ReadFloats(j, f, 2) ? detail::Constant(Vector2(f[0], f[1])) : Compiled<Vector2>{};
  }
};

template <>
struct FieldCodec<Vector3> {
  static constexpr FieldKind kKind = FieldKind::Vector3;
  static std::string TypeName() { return "Vector3"; }
  static Compiled<Vector3> Compile(const Json& j, FieldContext& c) {
    float f[3];
    return c.ReadFloats(j, f, 3) ? detail::Constant(Vector3(f[0], f[1], f[2]))
                                 : Compiled<Vector3>{};
  }
};

/// Quaternions are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<Quaternion> {
  static constexpr FieldKind kKind = FieldKind::Quaternion;
  static std::string TypeName() { return "Quaternion"; }
  static Compiled<Quaternion> Compile(const Json& j, FieldContext& c) {
    float f[3];
    return c.ReadFloats(j, f, 3) ? detail::Constant(Quaternion::Euler(f[0], f[1], f[2]))
                                 : Compiled<Quaternion>{};
  }
};

template <>
struct FieldCodec<Color> {
  static constexpr FieldKind kKind = FieldKind::Color;
  static std::string TypeName() { return "Color"; }
  static Compiled<Color> Compile(const Json& j, FieldContext& c) {
    Color v;
    return c.ReadColor(j, v) ? detail::Constant(v) : Compiled<Color>{};
  }
};

/// References: {"ref": "id"} (an object or component id of the same template) or null.
template <class T>
struct FieldCodec<Ref<T>> {
  static constexpr FieldKind kKind = std::is_same_v<T, GameObject>  ? FieldKind::ObjectRef
                                     : std::is_same_v<T, Transform> ? FieldKind::TransformRef
                                                                    : FieldKind::ComponentRef;
  static std::string TypeName() { return "Ref<" + detail::RegisteredTypeName(typeid(T)) + ">"; }
  static Compiled<Ref<T>> Compile(const Json& j, FieldContext& c) {
    static_assert(std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>,
                  "references name game objects or components");
    bool (*matches)(const ComponentType&) = nullptr;
    if constexpr (kKind == FieldKind::ComponentRef) matches = &detail::IsA<T>;
    RefTarget t = c.ResolveRef(j, RefQuery{kKind, typeid(T), matches});
    const uint32_t i = t.index;
    switch (t.kind) {
      case RefTarget::Failed:
        return {};
      case RefTarget::Null:
        return detail::Constant(Ref<T>());
      case RefTarget::Object:
        if constexpr (std::is_same_v<T, GameObject>) {
          return {[i](Ref<T>& d, const InstanceContext& x) { d = x.objects[i]; }, true};
        } else if constexpr (std::is_same_v<T, Transform>) {
          return {[i](Ref<T>& d, const InstanceContext& x) { d = x.objects[i]->transform(); },
                  true};
        } else {
          return {};  // the compiler resolves object ids to a component for component refs
        }
      case RefTarget::Component:
        if constexpr (std::is_same_v<T, GameObject>) {
          return {[i](Ref<T>& d, const InstanceContext& x) { d = x.components[i]->gameObject(); },
                  true};
        } else {
          return {
              [i](Ref<T>& d, const InstanceContext& x) { d = static_cast<T*>(x.components[i]); },
              true};
        }
    }
    return {};
  }
};

/// Assets: the resource path as a string ("Sprites/Ogre", "Prefabs/Cell"), or null for none.
template <class T>
struct FieldCodec<Asset<T>> {
  static constexpr FieldKind kKind = FieldKind::Asset;
  static std::string TypeName() { return "Asset<" + detail::RegisteredTypeName(typeid(T)) + ">"; }
  static Compiled<Asset<T>> Compile(const Json& j, FieldContext& c) {
    std::string path;
    std::shared_ptr<const void> loaded;
    if (!c.ReadAsset(j, typeid(T), std::is_same_v<T, Template>, path, loaded)) return {};
    return detail::Constant(Asset<T>(std::move(path), std::static_pointer_cast<const T>(loaded)));
  }
};

/// Lists: a JSON array of the element's kind.
template <class E, class A>
struct FieldCodec<std::vector<E, A>> {
  static constexpr FieldKind kKind = FieldKind::List;
  static std::string TypeName() { return "list<" + FieldCodec<E>::TypeName() + ">"; }
  static Compiled<std::vector<E, A>> Compile(const Json& j, FieldContext& c) {
    const int64_t n = c.ListSize(j);
    if (n < 0) return {};
    std::vector<Compiled<E>> elems;
    elems.reserve(size_t(n));
    bool ok = true, usesInstance = false;
    for (int64_t i = 0; i < n; ++i) {
      FieldContext::PathGuard g(c, detail::IndexSegment(size_t(i)));
      Compiled<E> e = FieldCodec<E>::Compile(c.Element(j, size_t(i)), c);
      ok = ok && bool(e);
      usesInstance = usesInstance || e.usesInstance;
      elems.push_back(std::move(e));
    }
    if (!ok) return {};
    if (!usesInstance) {
      std::vector<E, A> value;
      value.reserve(elems.size());
      for (auto& e : elems) {
        E v{};
        e.apply(v, InstanceContext{});
        value.push_back(std::move(v));
      }
      return detail::Constant(std::move(value));
    }
    return {[elems = std::move(elems)](std::vector<E, A>& d, const InstanceContext& x) {
              std::vector<E, A> value;
              value.reserve(elems.size());
              for (auto& e : elems) {
                E v{};
                e.apply(v, x);
                value.push_back(std::move(v));
              }
              d = std::move(value);
            },
            true};
  }
};

/// Plain structs registered with TICKLE_STRUCT: a JSON object of their fields. Fields not given
/// keep the destination's current value.
template <class S>
requires(std::is_class_v<S> && !detail::IsSpecialField<S>::value) struct FieldCodec<S> {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static std::string TypeName() { return detail::RequiredTypeName(typeid(S)); }
  static Compiled<S> Compile(const Json& j, FieldContext& c) {
    std::vector<FieldApplier> fields;
    if (!c.CompileStruct(j, typeid(S), fields)) return {};
    return {[fields = std::move(fields)](S& d, const InstanceContext& x) {
              for (auto& f : fields) f(static_cast<void*>(&d), x);
            },
            true};
  }
};

}  // namespace tickle
