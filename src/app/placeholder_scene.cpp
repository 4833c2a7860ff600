/*
 * Fills a scene with a camera, a light, a ground plane, five coloured boxes and a title panel. The
 * builder only sets things up; the motion comes from the Spinner on each box, which turns it a
 * little further at every update. The title is a chain of parents, canvas, panel, then labels, so
 * each must exist before the next is created.
 */
#include "app/placeholder_scene.hpp"

#include "engine/render.hpp"
#include "engine/ui.hpp"

namespace app {

void Spinner::Update() {
  engine::Object& object = GetObject();
  // Scaling by the frame's time keeps the speed independent of the frame rate: at 25 degrees per
  // second, a frame of 0.02 s turns the object by 0.5 degrees.
  const float degrees = degreesPerSecond * engine::Time::DeltaTime();
  // The new turn goes on the left, so it is about the parent's y axis; on the right it would
  // follow the object's own axis, which differs once the object is tilted.
  object.SetLocalRotation(engine::AngleAxis(degrees, {0, 1, 0}) * object.LocalRotation());
}

void BuildPlaceholderScene(engine::Scene& scene) {
  using engine::Vec3;
  using engine::Vec4;

  engine::Object& cameraObject = scene.CreateObject("Camera");
  cameraObject.SetLocalPosition({0.0f, 12.0f, -6.5f});
  cameraObject.SetLocalRotation(engine::Euler(60.0f, 0.0f, 0.0f));
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 60.0f;
  camera.background = {0.55f, 0.72f, 0.86f, 1.0f};

  engine::Object& lightObject = scene.CreateObject("Light");
  lightObject.SetLocalRotation(engine::Euler(50.0f, -30.0f, 0.0f));
  lightObject.AddComponent<engine::Light>();

  engine::Object& ground = scene.CreateObject("Ground");
  auto& groundRenderer = ground.AddComponent<engine::MeshRenderer>();
  groundRenderer.mesh = engine::Mesh::Plane({10.0f, 14.0f});
  groundRenderer.material.colour = {0.45f, 0.45f, 0.42f, 1.0f};

  struct BoxSpec {
    const char* name;
    Vec3 position;
    Vec3 size;
    Vec4 colour;
    float speed;
  };
  // Red on the left, blue on the right: a mirrored picture shows at once.
  const BoxSpec boxes[] = {
      {"Red", {-2.5f, 0.0f, 0.0f}, {1.4f, 1.4f, 1.4f}, {0.90f, 0.15f, 0.12f, 1.0f}, 25.0f},
      {"Blue", {2.5f, 0.0f, 0.0f}, {1.4f, 2.2f, 1.4f}, {0.15f, 0.30f, 0.90f, 1.0f}, -35.0f},
      {"Yellow", {0.0f, 0.0f, 2.5f}, {1.6f, 1.0f, 1.6f}, {0.95f, 0.80f, 0.10f, 1.0f}, 20.0f},
      {"Green", {0.0f, 0.0f, -2.0f}, {1.2f, 1.2f, 1.2f}, {0.15f, 0.75f, 0.25f, 1.0f}, -15.0f},
      {"Purple", {0.0f, 0.0f, 0.3f}, {0.9f, 2.8f, 0.9f}, {0.60f, 0.20f, 0.75f, 1.0f}, 45.0f},
  };
  for (const BoxSpec& spec : boxes) {
    engine::Object& box = scene.CreateObject(spec.name);
    // Standing on the ground: the box's bottom at y = 0.
    box.SetLocalPosition(spec.position + Vec3{0.0f, spec.size.y * 0.5f, 0.0f});
    // The speed doubles as the starting angle in degrees: Red starts at 25 and Blue at -35, so the
    // boxes do not all face the same way. Its sign also sets the direction of the turn.
    box.SetLocalRotation(engine::Euler(0.0f, spec.speed, 0.0f));
    auto& renderer = box.AddComponent<engine::MeshRenderer>();
    renderer.mesh = engine::Mesh::Box(spec.size);
    renderer.material.colour = spec.colour;
    box.AddComponent<Spinner>().degreesPerSecond = spec.speed;
  }

  // The title over the scene: the game's name on a rounded, half-clear panel
  // at the top of the screen, and a caption under it.
  engine::Object& canvasObject = scene.CreateObject("Canvas");
  canvasObject.AddComponent<engine::Canvas>();
  engine::Object& panel = scene.CreateObject("Title panel", &canvasObject);
  panel.AddComponent<engine::RectTransform>().Place({0.5f, 1.0f}, {760.0f, 300.0f}, {0.0f, -230.0f});
  auto& panelImage = panel.AddComponent<engine::Image>();
  panelImage.colour = {0.08f, 0.10f, 0.16f, 0.55f};
  panelImage.cornerRadius = 48.0f;
  panelImage.raycastTarget = false;

  // The box height follows the font size: 128 gives 179.2 and 44 gives 61.6.
  const auto label = [&](const char* name, const char* text, float fontSize, Vec4 colour, float y) {
    engine::Object& object = scene.CreateObject(name, &panel);
    object.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {720.0f, fontSize * 1.4f}, {0.0f, y});
    auto& component = object.AddComponent<engine::Text>();
    component.text = text;
    component.fontSize = fontSize;
    component.colour = colour;
    component.raycastTarget = false;
  };
  label("Title", "Tilepath", 128.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 30.0f);
  // TILEPATH_VERSION has to be a macro for a string literal, since it is joined to the text before
  // it at compile time.
  label("Caption", "Placeholder scene \u2014 v" TILEPATH_VERSION, 44.0f, {0.85f, 0.90f, 1.0f, 1.0f}, -85.0f);
}

}  // namespace app
