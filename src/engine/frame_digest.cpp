#include "engine/frame_digest.hpp"

#include <cstring>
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

  template <class T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
  }
  void Put(const std::string& text) {
    Put(text.size());
    const std::size_t at = bytes_.size();
    bytes_.resize(at + text.size());
    std::memcpy(bytes_.data() + at, text.data(), text.size());
  }
  template <class T>
  void PutId(const std::shared_ptr<const T>& shared) {
    Put(shared ? shared->Id() : std::uint64_t{0});
  }

 private:
  std::vector<std::byte>& bytes_;
};

void PutComponent(Writer& out, const Component& component) {
  if (const auto* camera = dynamic_cast<const Camera*>(&component)) {
    out.Put(Tag::Camera);
    out.Put(camera->View());
    out.Put(camera->fieldOfView);
    out.Put(camera->nearClip);
    out.Put(camera->farClip);
    out.Put(camera->orthographic);
    out.Put(camera->orthographicSize);
    out.Put(camera->background);
  } else if (const auto* light = dynamic_cast<const Light*>(&component)) {
    out.Put(Tag::Light);
    out.Put(light->Direction());
    out.Put(light->colour);
    out.Put(light->intensity);
    out.Put(light->ambient);
  } else if (const auto* renderer = dynamic_cast<const MeshRenderer*>(&component)) {
    if (!renderer->mesh) return;
    out.Put(Tag::Mesh);
    out.PutId(renderer->mesh);
    out.Put(renderer->GetObject().LocalToWorld());
    const Material& material = renderer->material;
    out.Put(material.colour);
    out.PutId(material.texture);
    out.Put(material.lit);
    for (const auto& [name, offset] : material.textureOffsets) {
      out.Put(name);
      out.Put(offset);
    }
  } else if (const auto* system = dynamic_cast<const ParticleSystem*>(&component)) {
    if (!system->IsPlaying()) return;
    out.Put(Tag::Particles);
    out.Put(system->startSize);
    out.Put(system->Particles().size());
    for (const ParticleSystem::Particle& particle : system->Particles()) {
      out.Put(particle.position);
      out.Put(system->ColourOf(particle));
    }
  } else if (const auto* canvas = dynamic_cast<const Canvas*>(&component)) {
    out.Put(Tag::Canvas);
    out.Put(canvas->referenceSize);
    out.Put(canvas->sortOrder);
  } else if (const auto* rect = dynamic_cast<const RectTransform*>(&component)) {
    out.Put(Tag::Rect);
    out.Put(rect->ScreenRect());
    out.Put(rect->GetObject().LocalScale());
  } else if (const auto* image = dynamic_cast<const Image*>(&component)) {
    out.Put(Tag::Image);
    out.Put(image->colour);
    out.PutId(image->picture);
    out.Put(image->fill);
    out.Put(image->fillAmount);
    out.Put(image->preserveAspect);
    out.Put(image->cornerRadius);
  } else if (const auto* text = dynamic_cast<const Text*>(&component)) {
    out.Put(Tag::Text);
    out.Put(text->colour);
    out.Put(text->text);
    out.Put(text->fontSize);
    out.Put(text->alignment);
  } else if (const auto* button = dynamic_cast<const Button*>(&component)) {
    out.Put(Tag::Button);
    out.Put(button->interactable);
    out.Put(button->disabledTint);
  }
}

}  // namespace

void FrameDigest::Take(const Engine& engine) {
  bytes_.clear();
  Writer out(bytes_);
  out.Put(engine.ScreenSize());
  ForEachActiveObject(engine, [&](const Object& object) {
    out.Put(Tag::Object);
    for (const auto& component : object.Components()) {
      if (component->Enabled()) PutComponent(out, *component);
    }
  });
}

}  // namespace engine
