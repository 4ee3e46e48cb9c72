// The 2D step and what follows it: poses written back, touching pairs diffed against the previous
// step, then 2D trigger and collision messages.
//
// Box2D only pairs fixtures when one body is dynamic (b2Body::ShouldCollide runs before any user
// filter), but a trigger on a kinematic body must also see static and kinematic colliders, and a
// static trigger must see kinematic ones. Those pairs come from an extra overlap pass over the
// non-dynamic triggers after each step.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box2d_proxy.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_world.h"
#include "engine/physics/physics_messages.h"
#include "engine/physics/rigidbody2d.h"

namespace tickle {

namespace {
constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 3;

Collider2DProxy* ProxyOf(b2Fixture* f) {
  return reinterpret_cast<Collider2DProxy*>(f->GetUserData().pointer);
}
Vector2 VelocityOf(const Collider2DProxy* cp) {
  return cp->body ? cp->body->preStepVelocity : Vector2{};
}

}  // namespace

void Physics2DWorld::FixedStep(float dt) {
  if (dt <= 0) return;
  SyncTransforms();
  world2d_->Step(dt, kVelocityIterations, kPositionIterations);
  ++stepCount_;
  WriteBackTransforms();
  GatherEvents();
  DeliverEvents();
}

void Physics2DWorld::WriteBackTransforms() {
  for (auto& bpp : bodies_) {
    Body2DProxy* bp = bpp.get();
    bool moved = bp->hasMovePosition;
    bp->hasMovePosition = false;
    b2Body* body = bp->body;
    if (!body->IsEnabled() || body->GetType() == b2_staticBody) continue;
    if (!body->IsAwake() && !moved) continue;
    b2Vec2 p = body->GetPosition();
    float angle = body->GetAngle();
    int c = int(bp->constraints);
    if (c & 3) {
      // Box2D has no per-axis lock: put the frozen coordinates back.
      if (c & 1) p.x = bp->syncedPosition.x;
      if (c & 2) p.y = bp->syncedPosition.y;
      body->SetTransform(p, angle);
    }
    if (p == bp->syncedPosition && angle == bp->syncedAngle) continue;
    // The transform still holds what the last sync saw (its version says so), so its z and
    // rotation are taken from the proxy rather than recomputed from the hierarchy.
    Transform* t = bp->transform;
    if (angle != bp->syncedAngle) {
      float delta = (angle - bp->syncedAngle) * Mathf::Rad2Deg;
      bp->syncedRotation = Quaternion::AngleAxis(delta, Vector3::Forward()) * bp->syncedRotation;
      t->SetPositionAndRotation({p.x, p.y, bp->syncedZ}, bp->syncedRotation);
    } else {
      t->SetPosition({p.x, p.y, bp->syncedZ});
    }
    bp->syncedVersion = t->version();
    bp->syncedPosition = p;
    bp->syncedAngle = angle;
    // Fixtures on the body's own object moved with it; nothing to sync for them.
    for (Collider2DProxy* cp : bp->colliders)
      if (cp->onBodyObject && !cp->dirty) cp->syncedVersion = bp->syncedVersion;
  }
}

Physics2DWorld::PairRecord& Physics2DWorld::Touch(Collider2DProxy* c0, Collider2DProxy* c1,
                                                  bool trigger) {
  Collider2DProxy* a = c0->serial < c1->serial ? c0 : c1;
  Collider2DProxy* b = a == c0 ? c1 : c0;
  const uint64_t key = PairKey(a->serial, b->serial, trigger);
  size_t index = pairCursor_;
  if (index >= pairs_.size() || pairs_[index].key != key)
    index = FindOrAddPair(pairs_, pairIndex_, key, a, b, trigger, stepCount_);
  pairCursor_ = index + 1;
  PairRecord& r = pairs_[index];
  if (r.lastStep != stepCount_) {
    r.lastStep = stepCount_;
    r.active = false;
    r.contacts.clear();
    r.bodyA = a->body ? a->body->rb : nullptr;
    r.bodyB = b->body ? b->body->rb : nullptr;
    r.relativeVelocity = VelocityOf(b) - VelocityOf(a);
  }
  return r;
}

void Physics2DWorld::GatherEvents() {
  events_.clear();
  pairCursor_ = 0;
  const uint64_t step = stepCount_;

  for (b2Contact* c = world2d_->GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching()) continue;
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    Collider2DProxy* pa = ProxyOf(fa);
    Collider2DProxy* pb = ProxyOf(fb);
    if (!pa || !pb || pa == pb) continue;
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    PairRecord& r = Touch(pa, pb, trigger);
    // Every contact of a pair joins the same two bodies, so the first one settles `active`.
    const bool awake = fa->GetBody()->IsAwake() || fb->GetBody()->IsAwake();
    r.active |= awake;
    // Points are only read by this step's Enter or Stay message.
    if (trigger || !(awake || r.firstStep == step)) continue;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    const bool aIsFixtureA = pa->serial < pb->serial;
    // Box2D's normal points from fixture A to fixture B; ours from the other side towards a.
    b2Vec2 n = aIsFixtureA ? -wm.normal : wm.normal;
    for (int32 i = 0; i < c->GetManifold()->pointCount; ++i) {
      ContactPoint2D p;
      p.point = FromB2(wm.points[i]);
      p.normal = FromB2(n);
      p.separation = wm.separations[i];
      p.otherCollider = aIsFixtureA ? pa->col : pb->col;
      p.collider = aIsFixtureA ? pb->col : pa->col;
      r.contacts.push_back(p);
    }
  }

  // Trigger pairs with no dynamic body, which Box2D never creates.
  struct Overlaps : b2QueryCallback {
    Physics2DWorld* self;
    Collider2DProxy* trigger;
    b2Fixture* fixture;
    bool ReportFixture(b2Fixture* other) override {
      Collider2DProxy* q = ProxyOf(other);
      if (!q || q == trigger) return true;
      b2Body* ba = fixture->GetBody();
      b2Body* bb = other->GetBody();
      if (ba == bb || bb->GetType() == b2_dynamicBody) return true;
      if (ba->GetType() != b2_kinematicBody && bb->GetType() != b2_kinematicBody) return true;
      if (!b2TestOverlap(fixture->GetShape(), 0, other->GetShape(), 0, ba->GetTransform(),
                         bb->GetTransform()))
        return true;
      self->Touch(trigger, q, true).active = true;
      return true;
    }
  } overlaps;
  overlaps.self = this;
  // Each such pair has a kinematic body on one side: without one there is nothing to find.
  for (size_t i = 0, n = anyKinematic_ ? colliders_.size() : 0; i < n; ++i) {
    Collider2DProxy* cp = colliders_[i].get();
    b2Body* host = cp->host();
    if (!cp->isTrigger || !host || !host->IsEnabled() || host->GetType() == b2_dynamicBody)
      continue;
    overlaps.trigger = cp;
    for (b2Fixture* f : cp->fixtures) {
      overlaps.fixture = f;
      world2d_->QueryAABB(&overlaps, f->GetAABB(0));
    }
  }

  for (size_t i = 0; i < pairs_.size();) {
    PairRecord& r = pairs_[i];
    if (r.lastStep == step) {
      const bool enter = r.firstStep == step;
      if (enter || r.active) {
        Event ev{enter ? Event::Phase::Enter : Event::Phase::Stay,
                 r.trigger,
                 r.a,
                 r.b,
                 r.bodyA,
                 r.bodyB,
                 r.relativeVelocity};
        ev.contacts = r.contacts.data();
        ev.contactCount = uint32_t(r.contacts.size());
        events_.push_back(ev);
      }
      ++i;
      continue;
    }
    Collider2D* a = r.a.get();
    Collider2D* b = r.b.get();
    if (a && b && a->gameObject()->activeInHierarchy() && b->gameObject()->activeInHierarchy())
      events_.push_back(
          Event{Event::Phase::Exit, r.trigger, r.a, r.b, r.bodyA, r.bodyB, r.relativeVelocity});
    pairIndex_.erase(r.key);
    if (i + 1 != pairs_.size()) {
      pairs_[i] = std::move(pairs_.back());
      pairIndex_[pairs_[i].key] = uint32_t(i);
    }
    pairs_.pop_back();
  }
}

void Physics2DWorld::SendSide(const Event& ev, bool fromB) {
  Collider2D* self = (fromB ? ev.b : ev.a).get();
  if (!self) return;
  Rigidbody2D* selfBody = (fromB ? ev.bodyB : ev.bodyA).get();
  GameObject* targets[2] = {self->gameObject(), nullptr};
  if (selfBody && selfBody->gameObject() != targets[0]) targets[1] = selfBody->gameObject();
  if (ev.phase == Event::Phase::Stay &&
      !StayHeard<&Component::OnTriggerStay2D, &Component::OnCollisionStay2D>(ev.trigger, targets))
    return;
  Collider2D* other = (fromB ? ev.a : ev.b).get();
  if (!other) return;
  Rigidbody2D* otherBody = (fromB ? ev.bodyA : ev.bodyB).get();
  Ref<Collider2D> otherRef(other);

  if (ev.trigger) {
    for (GameObject* go : targets) {
      SendToComponents(go, recipients_, [&](Component* c) {
        Collider2D* o = otherRef.get();
        if (!o) return;
        switch (ev.phase) {
          case Event::Phase::Enter:
            c->OnTriggerEnter2D(o);
            break;
          case Event::Phase::Stay:
            c->OnTriggerStay2D(o);
            break;
          case Event::Phase::Exit:
            c->OnTriggerExit2D(o);
            break;
        }
      });
    }
    return;
  }

  Collision2D col;
  col.contacts.swap(collision_.contacts);
  col.collider = other;
  col.otherCollider = self;
  col.rigidbody = otherBody;
  col.otherRigidbody = selfBody;
  col.gameObject = otherBody ? otherBody->gameObject() : other->gameObject();
  col.transform = col.gameObject->transform();
  col.relativeVelocity = fromB ? -ev.relativeVelocity : ev.relativeVelocity;
  col.contacts.clear();
  for (uint32_t i = 0; i < ev.contactCount; ++i) {
    ContactPoint2D p = ev.contacts[i];
    if (fromB) {
      p.normal = -p.normal;
      std::swap(p.collider, p.otherCollider);
    }
    col.contacts.push_back(p);
  }
  for (GameObject* go : targets) {
    SendToComponents(go, recipients_, [&](Component* c) {
      switch (ev.phase) {
        case Event::Phase::Enter:
          c->OnCollisionEnter2D(col);
          break;
        case Event::Phase::Stay:
          c->OnCollisionStay2D(col);
          break;
        case Event::Phase::Exit:
          c->OnCollisionExit2D(col);
          break;
      }
    });
  }
  col.contacts.swap(collision_.contacts);
}

void Physics2DWorld::DeliverEvents() {
  for (bool triggers : {true, false}) {
    for (size_t i = 0; i < events_.size(); ++i) {
      if (events_[i].trigger != triggers) continue;
      Event ev = events_[i];
      SendSide(ev, false);
      SendSide(ev, true);
    }
  }
}

}  // namespace tickle
