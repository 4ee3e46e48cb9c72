// The one macro a component's header needs to let the registry reach its private fields.
#pragma once

namespace tickle {
template <class Owner>
class TypeRegistrar;
}  // namespace tickle

/// In a class body: lets the type's registration function (TICKLE_COMPONENT / TICKLE_STRUCT in
/// its .cpp) take pointers to private fields.
#define TICKLE_REGISTERED(Type) \
  friend void TickleRegisterFields_##Type(::tickle::TypeRegistrar<Type>& r)
