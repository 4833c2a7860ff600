#include "engine/frame_digest.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/engine.hpp"
#include "engine/particles.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"

namespace engine {

namespace {

// Tags keep the records of different kinds apart.
enum class Tag : std::uint8_t { Object, Camera, Light, Mesh, Particles, Canvas, Rect, Image, Text, Button };

class Writer {
 public:
  explicit Writer(std::vector<std::byte>& bytes) : bytes_(bytes) {}

  template <class... T>
  void Put(const T&... values) {
    (PutOne(values), ...);
  }

 private:
  template <class T>
  void PutOne(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
  }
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
};

void PutComponent(Writer& out, Writer& ambient, const Component& component) {
  if (const auto* camera = dynamic_cast<const Camera*>(&component)) {
    out.Put(Tag::Camera, camera->View(), camera->fieldOfView, camera->nearClip, camera->farClip,
            camera->orthographic, camera->orthographicSize, camera->background);
  } else if (const auto* light = dynamic_cast<const Light*>(&component)) {
    out.Put(Tag::Light, light->Direction(), light->colour, light->intensity, light->ambient);
  } else if (const auto* renderer = dynamic_cast<const MeshRenderer*>(&component)) {
    if (!renderer->mesh) return;
    const Material& material = renderer->material;
    out.Put(Tag::Mesh, renderer->mesh, renderer->GetObject().LocalToWorld(), material.colour,
            material.texture, material.lit);
    Writer& offsets = renderer->ambientMotion ? ambient : out;
    for (const auto& [name, offset] : material.textureOffsets) offsets.Put(name, offset);
  } else if (const auto* system = dynamic_cast<const ParticleSystem*>(&component)) {
    if (!system->IsPlaying()) return;
    out.Put(Tag::Particles, system->startSize, system->Particles().size());
    for (const ParticleSystem::Particle& particle : system->Particles()) {
      out.Put(particle.position, system->ColourOf(particle));
    }
  } else if (const auto* canvas = dynamic_cast<const Canvas*>(&component)) {
    out.Put(Tag::Canvas, canvas->referenceSize, canvas->sortOrder);
  } else if (const auto* rect = dynamic_cast<const RectTransform*>(&component)) {
    out.Put(Tag::Rect, rect->ScreenRect(), rect->GetObject().LocalScale());
  } else if (const auto* image = dynamic_cast<const Image*>(&component)) {
    out.Put(Tag::Image, image->colour, image->picture, image->fill, image->fillAmount, image->preserveAspect,
            image->cornerRadius);
  } else if (const auto* text = dynamic_cast<const Text*>(&component)) {
    out.Put(Tag::Text, text->colour, text->text, text->fontSize, text->alignment);
  } else if (const auto* button = dynamic_cast<const Button*>(&component)) {
    out.Put(Tag::Button, button->interactable, button->disabledTint);
  }
}

}  // namespace

void FrameDigest::Take(const Engine& engine) {
  bytes_.clear();
  ambient_.clear();
  Writer out(bytes_);
  Writer ambient(ambient_);
  out.Put(engine.ScreenSize());
  ForEachActiveObject(engine, [&](const Object& object) {
    out.Put(Tag::Object);
    for (const auto& component : object.Components()) {
      if (component->Enabled()) PutComponent(out, ambient, *component);
    }
  });
}

}  // namespace engine
