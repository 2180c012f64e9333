#pragma once
// A small quad particle system: particles are born at the emission rate up to a total count,
// fly from the emitter at an angle and speed under gravity, and fade and resize from their start
// to their end colour and size over their life. Enough for coin bursts, smoke and sparkles.
// Random variation comes from a seeded generator, so a run is reproducible.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

namespace engine {

struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;
};

class ParticleSystem : public Node {
 public:
  static RefPtr<ParticleSystem> create(int totalParticles = 100);
  static constexpr float kDurationInfinity = -1;
  // Particles that stay where they were born (Free) or move with the emitter (Relative).
  enum class PositionType { Free, Relative };

  void setTotalParticles(int n);
  int getTotalParticles() const { return total_; }
  void setEmissionRate(float perSecond) { rate_ = perSecond; }  // 0: total / life
  float getEmissionRate() const { return rate_; }
  void setDuration(float seconds) { duration_ = seconds; }     // kDurationInfinity: no end
  float getDuration() const { return duration_; }
  void setLife(float s, float variance = 0) { life_ = s; lifeVar_ = variance; }
  float getLife() const { return life_; }
  void setSpeed(float s, float variance = 0) { speed_ = s; speedVar_ = variance; }
  // Degrees counter-clockwise from the x axis (90 = upwards).
  void setAngle(float deg, float variance = 0) { angle_ = deg; angleVar_ = variance; }
  void setGravity(Vec2 g) { gravity_ = g; }
  Vec2 getGravity() const { return gravity_; }
  void setPositionVariance(Vec2 v) { posVar_ = v; }
  void setStartColor(Color4F c, Color4F variance = {0, 0, 0, 0}) { startColor_ = c; startColorVar_ = variance; }
  void setEndColor(Color4F c, Color4F variance = {0, 0, 0, 0}) { endColor_ = c; endColorVar_ = variance; }
  // Sizes in design units; an end size below 0 keeps the start size.
  void setStartSize(float s, float variance = 0) { startSize_ = s; startSizeVar_ = variance; }
  void setEndSize(float s, float variance = 0) { endSize_ = s; endSizeVar_ = variance; }
  void setStartSpin(float degPerLife, float variance = 0) { spin_ = degPerLife; spinVar_ = variance; }
  void setPositionType(PositionType t) { positionType_ = t; }

  void setTexture(RefPtr<Texture2D> t);
  void setTextureWithRect(RefPtr<Texture2D> t, const Rect& rect);
  void setSpriteFrame(SpriteFrame* frame);
  Texture2D* getTexture() const { return texture_.get(); }
  void setBlendMode(BlendMode b) { blend_ = b; }
  BlendMode getBlendMode() const { return blend_; }
  void setBlendAdditive(bool additive) { blend_ = additive ? BlendMode::Additive : BlendMode::Normal; }
  bool isBlendAdditive() const { return blend_ == BlendMode::Additive; }

  // Removes itself from its parent once it stopped and the last particle died.
  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  void setSeed(uint32_t seed) { rng_ = seed ? seed : 1; }

  void resetSystem();   // starts emitting again from scratch
  void stopSystem();    // stops emitting; living particles finish their life
  bool isActive() const { return active_; }
  int getParticleCount() const { return int(particles_.size()); }

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  void draw(Renderer& renderer, const AffineTransform& world) override;

 protected:
  ParticleSystem() = default;

 private:
  struct Particle {
    Vec2 pos, dir;
    Color4F color, deltaColor;
    float size, deltaSize, rotation, deltaRotation, timeToLive;
  };
  float random11();  // -1..1
  void emit();

  int total_ = 100;
  float rate_ = 0;
  float duration_ = kDurationInfinity;
  float life_ = 1, lifeVar_ = 0;
  float speed_ = 50, speedVar_ = 0;
  float angle_ = 90, angleVar_ = 0;
  Vec2 gravity_;
  Vec2 posVar_;
  Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_{1, 1, 1, 0}, endColorVar_{0, 0, 0, 0};
  float startSize_ = 16, startSizeVar_ = 0, endSize_ = -1, endSizeVar_ = 0;
  float spin_ = 0, spinVar_ = 0;
  PositionType positionType_ = PositionType::Free;
  RefPtr<Texture2D> texture_;
  Rect texRect_;
  bool texRotated_ = false;
  BlendMode blend_ = BlendMode::Normal;
  bool autoRemove_ = false;
  bool active_ = true;
  float elapsed_ = 0;
  float emitCounter_ = 0;
  uint32_t rng_ = 0x2545F491u;
  std::vector<Particle> particles_;
  Vec2 emitterWorldAtBirth_;
};

}  // namespace engine
