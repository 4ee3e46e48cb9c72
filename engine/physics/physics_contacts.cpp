// The 3D step and what follows it: simulated poses written back to transforms, contact pairs
// diffed against the previous step, then trigger messages and collision messages delivered.
//
// Messages are gathered completely (as weak references and copied contact points) before the
// first one is sent, because a handler may disable, destroy or re-shape colliders, which frees
// Bullet's manifolds. A pair of solids counts as touching when a manifold point lies within
// kContactSlop, which is close to where the original engine reports touch; a trigger pair when
// its shapes overlapped in the step's collision pass (physics_triggers.cpp).
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/bullet_proxy.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_messages.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace tickle {

namespace {
constexpr float kContactSlop = 0.01f;

ColliderProxy* ProxyOf(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kOwnerCollider) return static_cast<ColliderProxy*>(o->getUserPointer());
  if (o->getUserIndex() != kOwnerBody) return nullptr;
  auto* bp = static_cast<BodyProxy*>(o->getUserPointer());
  if (bp->solids.empty()) return nullptr;
  if (bp->compound && childIndex >= 0 && size_t(childIndex) < bp->solids.size())
    return bp->solids[size_t(childIndex)];
  return bp->solids[0];
}

Vector3 VelocityOf(const ColliderProxy* cp) {
  return cp->body ? cp->body->preStepVelocity : Vector3{};
}
}  // namespace

void PhysicsWorld::FixedStep(float dt) {
  if (dt <= 0) return;
  if (dt != lastDt_) {
    lastDt_ = dt;
    for (auto& bp : bodies_) bp->mass = -1;  // damping depends on the step length
  }
  SyncTransforms();
  bullet_->dispatcher.triggerTouches.clear();
  bullet_->world.stepSimulation(dt, 0, dt);
  ++stepCount_;
  WriteBackTransforms();
  GatherEvents();
  DeliverEvents();
}

void PhysicsWorld::WriteBackTransforms() {
  for (auto& bpp : bodies_) {
    BodyProxy* bp = bpp.get();
    bool moved = bp->hasMovePosition || bp->hasMoveRotation;
    bp->hasMovePosition = bp->hasMoveRotation = false;
    if (!bp->inWorld) continue;
    btRigidBody* body = bp->body.get();
    if (bp->isKinematic ? !moved : !body->isActive()) continue;
    const btTransform& pose = body->getWorldTransform();
    Transform* t = bp->rb->transform();
    t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    bp->syncedVersion = t->version();
    // Solids on the body's own object are part of its shape; they need no sync for this move.
    for (ColliderProxy* cp : bp->solids)
      if (cp->onBodyObject && !cp->shapeDirty) cp->syncedVersion = bp->syncedVersion;
  }
}

PhysicsWorld::PairRecord* PhysicsWorld::TouchPair(ColliderProxy* c0, ColliderProxy* c1,
                                                  bool trigger, bool awake, bool mayEnter) {
  const bool swap = c0->serial > c1->serial;
  ColliderProxy* a = swap ? c1 : c0;
  ColliderProxy* b = swap ? c0 : c1;
  const uint64_t key = PairKey(a->serial, b->serial, trigger);
  PairRecord* r = nullptr;
  if (mayEnter) {
    r = &pairs_[FindOrAddPair(pairs_, pairIndex_, key, a, b, trigger, stepCount_)];
  } else {
    auto it = pairIndex_.find(key);
    if (it == pairIndex_.end()) return nullptr;
    r = &pairs_[it->second];
  }
  if (r->lastStep != stepCount_) {
    r->lastStep = stepCount_;
    r->active = false;
    r->contacts.clear();
    r->bodyA = a->body ? a->body->rb : nullptr;
    r->bodyB = b->body ? b->body->rb : nullptr;
    r->relativeVelocity = VelocityOf(b) - VelocityOf(a);
  }
  r->active |= awake;
  return r;
}

void PhysicsWorld::GatherEvents() {
  events_.clear();
  eventContacts_.clear();
  const uint64_t step = stepCount_;
  // Trigger pairs were tested in the collision pass; a pair of sleeping objects keeps touching
  // if it touched before.
  for (const TriggerTouch& t : bullet_->dispatcher.triggerTouches)
    TouchPair(t.a, t.b, true, !t.dormant, !t.dormant);

  btCollisionDispatcher& d = bullet_->dispatcher;
  const int manifolds = d.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool awake = o0->isActive() || o1->isActive();
    PairRecord* last = nullptr;
    ColliderProxy *lastC0 = nullptr, *lastC1 = nullptr;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      ColliderProxy* c0 = ProxyOf(o0, pt.m_index0);
      ColliderProxy* c1 = ProxyOf(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1 || pt.getDistance() > kContactSlop) continue;
      if (!last || c0 != lastC0 || c1 != lastC1) {
        last = TouchPair(c0, c1, false, awake, true);
        lastC0 = c0;
        lastC1 = c1;
      }
      // Bullet's normal points from body1 towards body0; ours from b towards a.
      const bool swap = c0->serial > c1->serial;
      ContactPoint cp;
      cp.normal = FromBt(swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
      cp.point = FromBt(swap ? pt.m_positionWorldOnA : pt.m_positionWorldOnB);
      cp.separation = pt.getDistance();
      cp.thisCollider = (swap ? c1 : c0)->col;
      cp.otherCollider = (swap ? c0 : c1)->col;
      last->contacts.push_back(cp);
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
        ev.contactBegin = uint32_t(eventContacts_.size());
        ev.contactCount = uint32_t(r.contacts.size());
        eventContacts_.insert(eventContacts_.end(), r.contacts.begin(), r.contacts.end());
        events_.push_back(ev);
      }
      ++i;
      continue;
    }
    // Gone: Exit, unless a side was destroyed or deactivated (those leave silently).
    Collider* a = r.a.get();
    Collider* b = r.b.get();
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

void PhysicsWorld::SendSide(const Event& ev, bool fromB) {
  Collider* self = (fromB ? ev.b : ev.a).get();
  Collider* other = (fromB ? ev.a : ev.b).get();
  if (!self || !other) return;
  Rigidbody* selfBody = (fromB ? ev.bodyB : ev.bodyA).get();
  Rigidbody* otherBody = (fromB ? ev.bodyA : ev.bodyB).get();
  GameObject* targets[2] = {self->gameObject(), nullptr};
  if (selfBody && selfBody->gameObject() != targets[0]) targets[1] = selfBody->gameObject();
  if (ev.phase == Event::Phase::Stay &&
      !StayHeard<&Component::OnTriggerStay, &Component::OnCollisionStay>(ev.trigger, targets))
    return;
  Ref<Collider> otherRef(other);

  if (ev.trigger) {
    for (GameObject* go : targets) {
      SendToComponents(go, recipients_, [&](Component* c) {
        Collider* o = otherRef.get();
        if (!o) return;
        switch (ev.phase) {
          case Event::Phase::Enter:
            c->OnTriggerEnter(o);
            break;
          case Event::Phase::Stay:
            c->OnTriggerStay(o);
            break;
          case Event::Phase::Exit:
            c->OnTriggerExit(o);
            break;
        }
      });
    }
    return;
  }

  // One Collision per side; handlers get it by const reference for the call only.
  Collision col;
  col.contacts.swap(collision_.contacts);
  col.collider = other;
  col.rigidbody = otherBody;
  col.gameObject = otherBody ? otherBody->gameObject() : other->gameObject();
  col.transform = col.gameObject->transform();
  col.relativeVelocity = fromB ? -ev.relativeVelocity : ev.relativeVelocity;
  col.contacts.clear();
  for (uint32_t i = 0; i < ev.contactCount; ++i) {
    ContactPoint p = eventContacts_[ev.contactBegin + i];
    if (fromB) {
      p.point = p.point + p.normal * p.separation;
      p.normal = -p.normal;
      std::swap(p.thisCollider, p.otherCollider);
    }
    col.contacts.push_back(p);
  }
  for (GameObject* go : targets) {
    SendToComponents(go, recipients_, [&](Component* c) {
      switch (ev.phase) {
        case Event::Phase::Enter:
          c->OnCollisionEnter(col);
          break;
        case Event::Phase::Stay:
          c->OnCollisionStay(col);
          break;
        case Event::Phase::Exit:
          c->OnCollisionExit(col);
          break;
      }
    });
  }
  col.contacts.swap(collision_.contacts);
}

void PhysicsWorld::DeliverEvents() {
  // Trigger messages first, then collision messages, each in pair order.
  for (bool triggers : {true, false}) {
    for (size_t i = 0; i < events_.size(); ++i) {
      if (events_[i].trigger != triggers) continue;
      Event ev = events_[i];
      SendSide(ev, false);
      SendSide(ev, true);
    }
  }
}

uint64_t PhysicsWorld::TouchingDigest() const {
  uint64_t digest = 0;
  for (const PairRecord& r : pairs_) {
    uint64_t k = r.key * 0x9E3779B97F4A7C15ull;
    digest += k ^ (k >> 29);
  }
  return digest;
}

}  // namespace tickle
