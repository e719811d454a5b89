// Camera effects, the multisample resolve, the 2D draw list and reading the frame back.
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/desktop/gl_renderer.h"
#include "platform/render/screen.h"

namespace tb {

// Resolves the multisampled 3D view into a plain texture, runs depth of field and then blur on it,
// draws the 2D list, and reads the finished frame back. The effects pass the picture between the
// two resolved_ targets, with current_ naming the one that holds the newest picture. Blurring goes
// through the two scratch_ targets and leaves its result in the second. These steps share the GL
// state, so each sets the program, target and viewport it needs, and the effects put depth testing
// and writing back on.
void GlRenderer::resolve() {
  if (!view_.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, view_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_[current_].fbo);
  glBlitFramebuffer(0, 0, view_.width, view_.height, 0, 0, view_.width, view_.height,
                    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Blurs across into scratch_[0], then down into scratch_[1], where callers pick up the result. A
// radius of 8 with 4 iterations gives a step of 2 times 2, so 4 pixels; a radius of 1 with 0
// iterations gets the smallest step, 0.5.
void GlRenderer::blur_into_scratch(GLuint source, float radius_px, int iterations) {
  GlProgram& p = program("blur");
  glUseProgram(p.id);
  glUniform1i(p.loc("u_source"), 0);
  glViewport(0, 0, scratch_[0].width, scratch_[0].height);
  // Nine taps a quarter of the radius apart reach about the radius. Blurring n times widens a
  // Gaussian by the root of n, so one pass with taps that much further apart gives the same
  // picture at a fraction of the fill.
  const float step = std::max(0.5f, radius_px / 4.0f) * std::sqrt(float(std::max(1, iterations)));
  glBindFramebuffer(GL_FRAMEBUFFER, scratch_[0].color_fbo);
  // Divided by the size of the resolved picture, not of scratch_, so the step is measured in the
  // picture's pixels whatever size the scratch targets have.
  glUniform2f(p.loc("u_step"), step / float(resolved_[0].width), 0.0f);
  glBindTexture(GL_TEXTURE_2D, source);
  fullscreen(p);
  glBindFramebuffer(GL_FRAMEBUFFER, scratch_[1].color_fbo);
  glUniform2f(p.loc("u_step"), 0.0f, step / float(resolved_[0].height));
  glBindTexture(GL_TEXTURE_2D, scratch_[0].color);
  fullscreen(p);
}

bool GlRenderer::apply_effects(Camera& camera) {
  auto* blur = camera.object().get_component<BlurEffect>();
  auto* dof = camera.object().get_component<DepthOfFieldEffect>();
  const bool do_blur = blur && blur->enabled();
  const bool do_dof = dof && dof->enabled();
  if (!do_blur && !do_dof) return false;
  // The effect shaders read ordinary textures, so the samples must be merged first.
  resolve();
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  const float scale = screen::reference_scale();
  if (do_dof) {
    blur_into_scratch(resolved_[current_].color, dof->max_blur * scale, 1);
    GlProgram& p = program("dof");
    // Program, target and viewport are set after the blur above, which leaves its own in place.
    glUseProgram(p.id);
    // Draws into the other target, because a texture cannot be read while it is being drawn to.
    // From current_ 0, depth of field writes 1, then blur reads 1 and writes 0.
    glBindFramebuffer(GL_FRAMEBUFFER, resolved_[1 - current_].color_fbo);
    glViewport(0, 0, resolved_[0].width, resolved_[0].height);
    glUniform1i(p.loc("u_sharp"), 0);
    glUniform1i(p.loc("u_blurred"), 1);
    glUniform1i(p.loc("u_depth"), 2);
    glUniform2f(p.loc("u_clip"), camera.near_clip, camera.far_clip);
    glUniform2f(p.loc("u_focus"), dof->focus_distance, dof->focus_range);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scratch_[1].color);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, resolved_[0].depth);
    // Unit 0 is made active last, since blur_into_scratch() binds its textures to whichever unit
    // is active.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resolved_[current_].color);
    fullscreen(p);
    current_ = 1 - current_;
    clock_.lap(Pass::dof);
  }
  if (do_blur) {
    blur_into_scratch(resolved_[current_].color, blur->radius * scale, blur->iterations);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved_[1 - current_].color_fbo);
    glViewport(0, 0, resolved_[0].width, resolved_[0].height);
    blit(scratch_[1].color);
    current_ = 1 - current_;
    clock_.lap(Pass::blur);
  }
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  return true;
}

void GlRenderer::draw_list(const draw2d::DrawList& list, int width, int height) {
  ui_vertices_.clear();
  // All batches go into one buffer in list order, so a running offset is enough to find each one's
  // vertices.
  for (const auto& b : list.batches) ui_vertices_.insert(ui_vertices_.end(), b.vertices.begin(), b.vertices.end());
  if (ui_vertices_.empty()) return;
  GlProgram& p = program("ui");
  glUseProgram(p.id);
  glUniform2f(p.loc("u_screen"), float(width), float(height));
  glUniform1i(p.loc("u_image"), 0);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.75, where the
  // colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(ui_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui_vertices_.size() * sizeof(draw2d::Vertex)), ui_vertices_.data(), GL_STREAM_DRAW);
  // Neighbouring batches with the same image go out as one draw.
  GLint first = 0;
  GLsizei pending = 0;
  GLuint bound = 0;
  for (const auto& b : list.batches) {
    const GLsizei n = GLsizei(b.vertices.size());
    if (n == 0) continue;
    const GLuint tex = image_for(b.image);
    // A change of image sends out the run so far. Batches of 6 and 6 vertices with one image and 3
    // with another become two draws, 12 from offset 0 and 3 from offset 12. On the first batch
    // nothing is pending, so nothing is drawn.
    if (tex != bound && pending) {
      glBindTexture(GL_TEXTURE_2D, bound);
      glDrawArrays(GL_TRIANGLES, first, pending);
      ++draw_calls_;
      first += pending;
      pending = 0;
    }
    bound = tex;
    pending += n;
  }
  // The last run has no change of image after it to send it out.
  if (pending) {
    glBindTexture(GL_TEXTURE_2D, bound);
    glDrawArrays(GL_TRIANGLES, first, pending);
    ++draw_calls_;
  }
  glDisable(GL_BLEND);
}

bool GlRenderer::read_frame(std::vector<unsigned char>& rgba, int& width, int& height) {
  if (frame_width_ == 0) return false;
  width = frame_width_;
  height = frame_height_;
  // Widened before multiplying, so a large frame cannot overflow int. A 540 by 960 frame takes
  // 2073600 bytes.
  rgba.resize(std::size_t(width) * std::size_t(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

}  // namespace tb
