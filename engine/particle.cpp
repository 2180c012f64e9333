/*
 * Simulates small textured quads and hands them to the renderer. Entering the running scene
 * schedules update, which first emits the births that are due, then ages and moves the living
 * particles; draw turns them into quads. Both work on one packed vector whose order carries no
 * meaning. Life, velocity, colours, sizes and spin are fixed into a particle at birth, while
 * gravity, texture and blending act on particles already in flight.
 */
#include "engine/particle.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer.h"

namespace engine {

RefPtr<ParticleSystem> ParticleSystem::create(int total) {
  RefPtr<ParticleSystem> p(new ParticleSystem());
  if (!p->init()) return nullptr;
  p->setTotalParticles(total);
  return p;
}

// Shrinking cuts particles from the end of the vector at once. Reserving the full count keeps
// births from reallocating during a frame.
void ParticleSystem::setTotalParticles(int n) {
  total_ = std::clamp(n, 0, 100000);
  if (int(particles_.size()) > total_) particles_.resize(size_t(total_));
  particles_.reserve(size_t(total_));
}

void ParticleSystem::setTexture(RefPtr<Texture2D> t) {
  texture_ = std::move(t);
  texRect_ = texture_ ? Rect(Vec2(), texture_->getContentSize()) : Rect();
  texRotated_ = false;
}

void ParticleSystem::setTextureWithRect(RefPtr<Texture2D> t, const Rect& rect) {
  texture_ = std::move(t);
  texRect_ = rect;
  texRotated_ = false;
}

void ParticleSystem::setSpriteFrame(SpriteFrame* f) {
  if (!f) return;
  texture_ = f->getTexture();
  texRect_ = f->getRect();
  texRotated_ = f->isRotated();
}

float ParticleSystem::random11() {
  // xorshift32: small, fast and the same on every machine.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The low 24 bits are scaled to about 0..2 and shifted down by 1. The state must never be zero,
  // because xorshift would then stay at zero for good.
  return float(rng_ & 0xFFFFFF) / float(0x7FFFFF) - 1.0f;
}

// The generator state is kept, so the next run continues the random sequence unless setSeed is
// called again.
void ParticleSystem::resetSystem() {
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  particles_.clear();
}

void ParticleSystem::stopSystem() {
  active_ = false;
  elapsed_ = duration_;
  emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void ParticleSystem::onExit() {
  unscheduleUpdate();
  Node::onExit();
}

void ParticleSystem::emit() {
  Particle p;
  float life = std::max(0.0f, life_ + lifeVar_ * random11());
  p.timeToLive = life;
  // Free particles live in the parent's space so they stay behind when the emitter moves.
  Vec2 origin = positionType_ == PositionType::Free ? getPosition() : Vec2();
  p.pos = origin + Vec2(posVar_.x * random11(), posVar_.y * random11());
  auto channel = [&](float v, float var) { return std::clamp(v + var * random11(), 0.0f, 1.0f); };
  Color4F s{channel(startColor_.r, startColorVar_.r), channel(startColor_.g, startColorVar_.g),
            channel(startColor_.b, startColorVar_.b), channel(startColor_.a, startColorVar_.a)};
  Color4F e{channel(endColor_.r, endColorVar_.r), channel(endColor_.g, endColorVar_.g),
            channel(endColor_.b, endColorVar_.b), channel(endColor_.a, endColorVar_.a)};
  p.color = s;
  // A zero life gives zero rates instead of a division by zero; such a particle dies in the same
  // update.
  float inv = life > 0 ? 1.0f / life : 0;
  p.deltaColor = {(e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv};
  float size0 = std::max(0.0f, startSize_ + startSizeVar_ * random11());
  float size1 = endSize_ < 0 ? size0 : std::max(0.0f, endSize_ + endSizeVar_ * random11());
  p.size = size0;
  p.deltaSize = (size1 - size0) * inv;
  p.rotation = 0;
  p.deltaRotation = (spin_ + spinVar_ * random11()) * inv;
  float a = (angle_ + angleVar_ * random11()) * kDegToRad;
  float v = speed_ + speedVar_ * random11();
  p.dir = Vec2(std::cos(a) * v, std::sin(a) * v);
  particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
  if (active_) {
    float rate = rate_ > 0 ? rate_ : (life_ > 0 ? float(total_) / life_ : 0);
    if (rate > 0) {
      float interval = 1.0f / rate;
      // At 100 births a second the interval is 0.01: a frame of 0.016 emits one and carries 0.006
      // over, so the next has 0.022, emits two and keeps 0.002.
      emitCounter_ += dt;
      // The epsilon keeps float frame sums from missing a birth that is due exactly now.
      while (int(particles_.size()) < total_ && emitCounter_ + 1e-5f >= interval) {
        emit();
        emitCounter_ -= interval;
      }
      // While full, at most one interval of waiting time is kept, so freed slots are not filled by
      // a burst of overdue births.
      if (int(particles_.size()) >= total_) emitCounter_ = std::min(emitCounter_, interval);
    }
    elapsed_ += dt;
    if (duration_ >= 0 && elapsed_ + 1e-5f >= duration_) stopSystem();
  }
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // The last particle takes the freed slot and i stays put, so the moved one is still aged in
      // this pass.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.dir += gravity_ * dt;
    p.pos += p.dir * dt;
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }
  // Must stay last: the parent owns its children, so the removal may destroy this object.
  if (!active_ && particles_.empty() && autoRemove_) removeFromParentAndCleanup(true);
}

void ParticleSystem::draw(Renderer& r, const AffineTransform& world) {
  if (!texture_ || particles_.empty()) return;
  // Free particles were stored in the parent's space; undo our own transform for them.
  AffineTransform base = world;
  // world already contains the node-to-parent step, so putting its inverse in front leaves
  // parent-to-world, and a moving emitter does not drag its old particles along.
  if (positionType_ == PositionType::Free) base = getNodeToParentTransform().inverted().concat(world);
  const float o = float(displayedOpacity_) / 255.0f;
  const Color3B nc = displayedColor_;
  auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  for (const Particle& p : particles_) {
    if (p.size <= 0) continue;
    AffineTransform t;
    if (p.rotation != 0) {
      float s = std::sin(p.rotation * kDegToRad), c = std::cos(p.rotation * kDegToRad);
      t = {c, -s, s, c, 0, 0};
    }
    t.tx = p.pos.x;
    t.ty = p.pos.y;
    float h = p.size * 0.5f;
    Color4B col(uint8_t(byte(p.color.r) * nc.r / 255), uint8_t(byte(p.color.g) * nc.g / 255),
                uint8_t(byte(p.color.b) * nc.b / 255), byte(p.color.a * o));
    r.drawTexture(texture_.get(), texRect_, texRotated_, t.concat(base), Rect(-h, -h, p.size, p.size),
                  col, blend_);
  }
}

}  // namespace engine
