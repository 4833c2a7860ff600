// The component kinds the renderers draw, in one list. The renderers reach
// components only through the lookups below, which take nothing but a kind
// on the list (or a base of kinds on it, such as Graphic); the frame digest
// (frame_digest.cpp) has an entry for every kind on it, and does not compile
// without one. So a kind that comes to be drawn joins the list first, and
// with it the digest, which decides whether a frame is drawn at all.
#pragma once

#include <type_traits>
#include <vector>

#include "engine/object.hpp"
#include "engine/particles.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"

namespace engine {

template <class... Kinds>
struct KindList {};

using DrawnKinds =
    KindList<Camera, Light, MeshRenderer, ParticleSystem, Canvas, RectTransform, Image, Text, Button>;

namespace detail {
template <class T, class List>
struct DrawnOrBase;
template <class T, class... Kinds>
struct DrawnOrBase<T, KindList<Kinds...>> : std::bool_constant<(std::is_base_of_v<T, Kinds> || ...)> {};

// How many kinds on the list `Kind` is a base of (itself included).
template <class Kind, class... Kinds>
constexpr int kDerivedAmong = (0 + ... + static_cast<int>(std::is_base_of_v<Kind, Kinds>));
template <class... Kinds>
constexpr bool NoKindDerivesFromAnother(KindList<Kinds...>) {
  return ((kDerivedAmong<Kinds, Kinds...> == 1) && ...);
}
}  // namespace detail

// Each drawn component is of exactly one kind on the list.
static_assert(detail::NoKindDerivesFromAnother(DrawnKinds{}));

// A kind on the list, or a base of some kind on it (not Component itself).
template <class T>
concept Drawn = !std::is_same_v<std::remove_cv_t<T>, Component> &&
                detail::DrawnOrBase<std::remove_cv_t<T>, DrawnKinds>::value;

template <Drawn T>
const T* DrawnComponent(const Object& object) {
  return object.GetComponent<const T>();
}

template <Drawn T>
std::vector<const T*> DrawnComponents(const Object& object) {
  return object.GetComponents<const T>();
}

template <Drawn T>
const T* AsDrawn(const Component* component) {
  return dynamic_cast<const T*>(component);
}

}  // namespace engine
