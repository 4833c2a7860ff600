#include "engine/gl/backdrop_picture.hpp"

#include <cstring>

#include "engine/gl/gl_program.hpp"

namespace engine {

namespace {

// A rectangle over the whole screen, as a strip of two triangles, with no
// vertex buffer. The picture is the screen's size, so each pixel takes its
// one texel.
constexpr const char* kVertexShader = R"(
out vec2 vUv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(
in vec2 vUv;
uniform sampler2D uPicture;
uniform float uFade;
out vec4 fragColour;
void main() {
  vec4 colour = texture(uPicture, vec2(vUv.x, 1.0 - vUv.y));
  fragColour = vec4(colour.rgb * (1.0 - uFade), 1.0);
}
)";

// GL_BGRA_EXT (EXT_texture_format_BGRA8888).
constexpr GLenum kBgra = 0x80E1;

}  // namespace

bool BackdropPicture::OffersBgra() {
  if (bgraRefused_) return false;
  if (bgraOffered_ < 0) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    bgraOffered_ = 0;
    for (GLint i = 0; i < count; ++i) {
      const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
      if (name && std::strcmp(name, "GL_EXT_texture_format_BGRA8888") == 0) bgraOffered_ = 1;
    }
  }
  return bgraOffered_ == 1;
}

BackdropPicture::~BackdropPicture() {
  Release();
  if (program_) glDeleteProgram(program_);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
}

void BackdropPicture::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (sampled_) glDeleteFramebuffers(1, &sampled_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (depth_) glDeleteTextures(1, &depth_);
  if (sampledBuffers_[0]) glDeleteRenderbuffers(2, sampledBuffers_);
  framebuffer_ = sampled_ = texture_ = depth_ = 0;
  sampledBuffers_[0] = sampledBuffers_[1] = 0;
  size_ = IVec2{0};
  samples_ = -1;
  drawn_ = false;
}

bool BackdropPicture::Begin(IVec2 size, int samples, const Vec4& clear) {
  if (size != size_ || samples != samples_) {
    Release();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // In the screen's own byte order where the driver offers it, so that
    // Copy is a plain copy of memory (see there); a picture with samples is
    // resolved into one of their format.
    bgra_ = samples == 0 && OffersBgra();
    if (bgra_) {
      glTexImage2D(GL_TEXTURE_2D, 0, kBgra, size.x, size.y, 0, kBgra, GL_UNSIGNED_BYTE, nullptr);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Its depth, for what moves amid the backdrop to be hidden behind it.
    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    bool complete = true;
    if (samples > 0) {
      // Drawn with the screen's samples, then resolved into the texture, so
      // the backdrop's edges are as smooth as the rest of the frame's.
      glGenRenderbuffers(2, sampledBuffers_);
      glBindRenderbuffer(GL_RENDERBUFFER, sampledBuffers_[0]);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
      glBindRenderbuffer(GL_RENDERBUFFER, sampledBuffers_[1]);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
      complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      glGenFramebuffers(1, &sampled_);
      glBindFramebuffer(GL_FRAMEBUFFER, sampled_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sampledBuffers_[0]);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sampledBuffers_[1]);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
      const bool again = bgra_;
      Release();
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      if (!again) return false;
      bgraRefused_ = true;  // the driver draws into no such picture
      return Begin(size, samples, clear);
    }
    size_ = size;
    samples_ = samples;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sampled_ ? sampled_ : framebuffer_);
  glViewport(0, 0, size.x, size.y);
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

void BackdropPicture::End(const std::vector<std::byte>& key, GLuint framebuffer) {
  if (sampled_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sampled_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y,
                      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, size_.x, size_.y);
  key_ = key;
  drawn_ = true;
  ++draws_;
}

bool BackdropPicture::Link(std::string& error) {
  if (program_) return true;
  if (failed_) return false;
  program_ = LinkProgram("backdrop", kVertexShader, kFragmentShader, error);
  if (!program_) {
    failed_ = true;
    return false;
  }
  FindUniforms(program_, {{"uPicture", &pictureUniform_}, {"uFade", &fadeUniform_}});
  glGenVertexArrays(1, &vertexArray_);
  return true;
}

bool BackdropPicture::Copy(float fade) {
  if (!drawn_ || fade > 0.0f) return false;
  GLint framebuffer = 0;
  GLint samples = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_SAMPLES, &samples);
  if (samples > 0) return false;  // a blit cannot write samples
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  // Turned the right way up as it is copied. (Mesa's software renderer
  // addresses a window's rows from the top and a picture's from the bottom:
  // from a picture upside down and in the window's byte order its blit is a
  // plain copy of memory. The attract mode at 1080x1920 on 2 cores then took
  // the processor time it takes without the setting, 8.1 to 9.3 s for 600
  // frames against 8.2; the right way up, or in RGBA, 12.8 to 13.8 s.)
  glBlitFramebuffer(0, size_.y, size_.x, 0, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  return true;
}

void BackdropPicture::Show(float fade) {
  if (!program_ || !drawn_) return;
  glUseProgram(program_);
  glUniform1i(pictureUniform_, 0);
  glUniform1f(fadeUniform_, fade);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
