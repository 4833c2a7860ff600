/*
 * Flattens the values that drawing depends on into two byte vectors, so that comparing frames
 * becomes comparing memory. Take empties both, writes the screen size, then hands each enabled
 * component of the active objects to PutComponent, which matches it against DrawnKinds and calls
 * that kind's PutDrawn. PutDrawn picks the fields and a Writer appends their bytes, to the still
 * vector or, through Ambient(), to the ambient one. Nothing in the bytes names a field, so equal
 * frames must be written in the same order.
 */
#include "engine/frame_digest.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/drawn.hpp"
#include "engine/engine.hpp"

namespace engine {

namespace {

// Tags keep the records of different kinds apart.
enum class Tag : std::uint8_t { Object, Camera, Light, Mesh, Particles, Canvas, Rect, Image, Text, Button };

// Holds references, so a copied Writer appends to the same vectors, which must outlive it.
class Writer {
 public:
  // `ambient` takes what ambient motion changes (Ambient()).
  Writer(std::vector<std::byte>& bytes, std::vector<std::byte>& ambient) : bytes_(bytes), ambient_(ambient) {}

  // The writer of what only ambient motion changes.
  Writer Ambient() const { return Writer(ambient_, ambient_); }

  template <class... T>
  void Put(const T&... values) {
    (PutOne(values), ...);
  }

 private:
  template <class T>
  void PutOne(const T& value) {
    // A std::vector, say, would be copied as its internals instead of its contents; this refuses
    // it at compile time.
    static_assert(std::is_trivially_copyable_v<T>);
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
  }
  // The length goes first so that neighbouring strings cannot run together: "ab", "c" gives 2 ab 1
  // c, while "a", "bc" gives 1 a 2 bc.
  void PutOne(const std::string& text) {
    PutOne(text.size());
    const std::size_t at = bytes_.size();
    bytes_.resize(at + text.size());
    std::memcpy(bytes_.data() + at, text.data(), text.size());
  }
  // Meshes and pictures never change: their id stands for them.
  template <class T>
  void PutOne(const std::shared_ptr<const T>& shared) {
    PutOne(shared ? shared->Id() : std::uint64_t{0});
  }

  std::vector<std::byte>& bytes_;
  std::vector<std::byte>& ambient_;
};

// What a drawn component of each kind shows, field by field: everything its
// renderer reads. A kind on DrawnKinds without an entry here does not
// compile.
template <class Kind>
void PutDrawn(Writer& out, const Kind& component) = delete;

template <>
void PutDrawn(Writer& out, const Camera& camera) {
  out.Put(Tag::Camera, camera.View(), camera.fieldOfView, camera.nearClip, camera.farClip,
          camera.orthographic, camera.orthographicSize, camera.background);
}

template <>
void PutDrawn(Writer& out, const Light& light) {
  out.Put(Tag::Light, light.Direction(), light.colour, light.intensity, light.ambient);
}

template <>
void PutDrawn(Writer& out, const MeshRenderer& renderer) {
  // GlRenderer::Collect skips a renderer without a mesh too, so it adds nothing to the picture.
  if (!renderer.mesh) return;
  const Material& material = renderer.material;
  out.Put(Tag::Mesh, renderer.mesh, material.colour, material.texture, material.lit, renderer.backdrop);
  // With ambientMotion the transform and offsets go to the ambient bytes and SameStill ignores
  // them; otherwise `moving` is a plain copy of `out` and they count as still.
  Writer moving = renderer.ambientMotion ? out.Ambient() : out;
  moving.Put(renderer.GetObject().LocalToWorld());
  for (const auto& [name, offset] : material.textureOffsets) moving.Put(name, offset);
}

template <>
void PutDrawn(Writer& out, const ParticleSystem& system) {
  if (!system.IsPlaying()) return;
  // The count tells where this system's particles end.
  out.Put(Tag::Particles, system.startSize, system.Particles().size());
  for (const ParticleSystem::Particle& particle : system.Particles()) {
    out.Put(particle.position, system.ColourOf(particle));
  }
}

template <>
void PutDrawn(Writer& out, const Canvas& canvas) {
  out.Put(Tag::Canvas, canvas.referenceSize, canvas.sortOrder);
}

template <>
void PutDrawn(Writer& out, const RectTransform& rect) {
  out.Put(Tag::Rect, rect.ScreenRect(), rect.GetObject().LocalScale());
}

template <>
void PutDrawn(Writer& out, const Image& image) {
  out.Put(Tag::Image, image.colour, image.picture, image.fill, image.fillAmount, image.preserveAspect,
          image.cornerRadius);
}

template <>
void PutDrawn(Writer& out, const Text& text) {
  out.Put(Tag::Text, text.colour, text.text, text.fontSize, text.alignment);
}

template <>
void PutDrawn(Writer& out, const Button& button) {
  // A press draws the button smaller and darker.
  out.Put(Tag::Button, button.interactable, button.disabledTint, button.VisualScale(), button.Shade());
}

template <class Kind>
bool PutIfOfKind(Writer& out, const Component& component) {
  const auto* drawn = dynamic_cast<const Kind*>(&component);
  if (drawn) PutDrawn<Kind>(out, *drawn);
  return drawn != nullptr;
}

// The fold stops at the first kind that matches, so a component is written at most once; one of no
// drawn kind writes nothing.
template <class... Kinds>
void PutComponent(Writer& out, const Component& component, KindList<Kinds...>) {
  static_cast<void>((PutIfOfKind<Kinds>(out, component) || ...));
}

}  // namespace

void FrameDigest::Take(const Engine& engine) {
  bytes_.clear();
  ambient_.clear();
  Writer out(bytes_, ambient_);
  out.Put(engine.ScreenSize());
  ForEachActiveObject(engine, [&](const Object& object) {
    // Marks where each object begins, even one with nothing drawn, so a component that moves to
    // another object changes the bytes.
    out.Put(Tag::Object);
    for (const auto& component : object.Components()) {
      if (component->Enabled()) PutComponent(out, *component, DrawnKinds{});
    }
  });
}

}  // namespace engine
