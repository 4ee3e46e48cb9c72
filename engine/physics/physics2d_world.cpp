// The 2D physics world: Box2D set-up, registration of bodies and colliders, and the sync that
// turns component fields and moved transforms into bodies and fixtures before each step/query.
//
// Fixtures are built in their host body's frame from the collider's transform, so offsets,
// scale (mirroring included) and child colliders of a body all go through one path. A collider
// without a body gets a static body of its own that follows its transform.
#include "engine/physics/physics2d_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/box2d_proxy.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/polygon2d.h"
#include "engine/physics/rigidbody2d.h"

namespace tickle {

namespace {

// Mixes the addresses of this transform and each ancestor into one number, FNV style, so
// reparenting at any level gives a different hash. ResolveAttachment stores it, and SyncCollider
// searches for a host body again when it no longer matches.
size_t ChainHash2D(const Transform* t) {
  size_t h = 1469598103934665603ull;
  for (const Transform* p = t; p; p = p->parent())
    h = (h ^ reinterpret_cast<uintptr_t>(p)) * 1099511628211ull;
  return h;
}

// The size values of a collider, packed: box (w, h), circle (r), polygon (x0, y0, x1, y1, ...).
void ShapeDims(const Collider2D* c, std::vector<float>& out) {
  out.clear();
  switch (c->kind()) {
    case Collider2D::Kind::Box: {
      auto* b = static_cast<const BoxCollider2D*>(c);
      out.assign({b->size.x, b->size.y});
      break;
    }
    case Collider2D::Kind::Circle:
      out.push_back(static_cast<const CircleCollider2D*>(c)->radius);
      break;
    case Collider2D::Kind::Polygon:
      for (Vector2 p : static_cast<const PolygonCollider2D*>(c)->points) {
        out.push_back(p.x);
        out.push_back(p.y);
      }
      break;
  }
}

// Compares without building the packed list (this runs for every collider every step).
bool SameDims(const Collider2D* c, const std::vector<float>& d) {
  switch (c->kind()) {
    case Collider2D::Kind::Box: {
      auto* b = static_cast<const BoxCollider2D*>(c);
      // Exact float comparison is right here: the stored values were copied from these same
      // fields, so a difference means an edit, not round-off.
      return d.size() == 2 && d[0] == b->size.x && d[1] == b->size.y;
    }
    case Collider2D::Kind::Circle:
      return d.size() == 1 && d[0] == static_cast<const CircleCollider2D*>(c)->radius;
    case Collider2D::Kind::Polygon: {
      auto& pts = static_cast<const PolygonCollider2D*>(c)->points;
      // The size test comes first because the loop indexes the packed list by the current point
      // count.
      if (d.size() != pts.size() * 2) return false;
      for (size_t i = 0; i < pts.size(); ++i)
        if (d[2 * i] != pts[i].x || d[2 * i + 1] != pts[i].y) return false;
      return true;
    }
  }
  return false;
}

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Dynamic:
      return b2_dynamicBody;
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
  }
  return b2_dynamicBody;
}

// Flattens a 3D transform to x, y and a turn in the plane. A b2Transform has no room for scale,
// which is why BuildFixtures bakes scale into the fixture points.
b2Transform PoseOf(const Transform* t) {
  Vector3 p = t->position();
  return b2Transform(b2Vec2(p.x, p.y), b2Rot(PlanarAngle(t)));
}

// Box2D asserts when a body's inertia about its centre of mass comes out zero or negative in
// float, which happens when its shapes sit far from the body for their size (a small circle 30
// units off, a child collider thousands of units away). A body is held on fixed rotation while
// its fixtures or type change, and ResetMass lets it turn only when that inertia is safely
// positive.
// Switching fixed rotation zeroes the angular velocity: it is kept to be given back.
void HoldRotation(Body2DProxy* bp) {
  b2Body* body = bp->body;
  // Leaving early when rotation is already fixed protects the saved spin: a second call before
  // ResetMass would read zero and overwrite it.
  if (body->IsFixedRotation()) return;
  bp->heldAngularVelocity = body->GetAngularVelocity();
  body->SetFixedRotation(true);
  bp->massDirty = true;
}

// Sums mass, centre and inertia about the body origin, then takes off mass times squared centre
// distance to get inertia about the centre of mass. A circle of radius 0.5 at density 1 has mass
// 0.785. At distance 30 the total is about 707 and the centred part 0.098, below the 0.707 limit,
// so it fails. At distance 1 the total is 0.88 and the same 0.098 passes easily.
bool InertiaIsSafe(const b2Body* body) {
  double mass = 0, cx = 0, cy = 0, inertia = 0;
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    // Fixtures without density add no mass in Box2D either, so they are left out of the sums.
    if (f->GetDensity() <= 0) continue;
    b2MassData md;
    f->GetMassData(&md);
    mass += md.mass;
    cx += double(md.mass) * md.center.x;
    cy += double(md.mass) * md.center.y;
    inertia += md.I;
  }
  if (!std::isfinite(mass) || !std::isfinite(inertia)) return false;
  if (!(mass > 0) || !(inertia > 0)) return true;  // Box2D gives such a body no inertia at all
  cx /= mass;
  cy /= mass;
  // Float keeps about seven digits: a thousandth of the total is far above its round-off.
  return inertia - mass * (cx * cx + cy * cy) > 1e-3 * inertia;
}

// Only mirroring changed, and the shape is symmetric about its origin: nothing to rebuild.
bool SameUpToMirror(const Vector3& a, const Vector3& b) {
  return std::fabs(a.x) == std::fabs(b.x) && std::fabs(a.y) == std::fabs(b.y);
}

}  // namespace

float PlanarAngle(const Transform* t) {
  // Turns the right axis by the rotation and measures its direction in the xy plane, in radians
  // from -pi to pi. A quarter turn about z maps it to (0, 1), giving pi/2.
  Vector3 right = t->rotation() * Vector3::Right();
  return std::atan2(right.y, right.x);
}

Physics2DWorld::Physics2DWorld(World& world)
    : world_(world), world2d_(std::make_unique<b2World>(ToB2(gravity_))) {}

Physics2DWorld::~Physics2DWorld() {
  // Components can outlive the world, so their pointers into it are cleared before the proxies are
  // freed.
  for (auto& cp : colliders_) {
    cp->col->physics_ = nullptr;
    cp->col->proxy_ = nullptr;
  }
  for (auto& bp : bodies_) {
    bp->rb->physics_ = nullptr;
    bp->rb->proxy_ = nullptr;
  }
  // The b2World frees every body and fixture with it.
}

void Physics2DWorld::SetGravity(Vector2 g) {
  gravity_ = g;
  world2d_->SetGravity(ToB2(g));
  // Changing gravity does not wake sleeping bodies in Box2D, so a resting body would ignore the
  // new value until something touched it.
  for (auto& bp : bodies_)
    if (bp->body->GetType() == b2_dynamicBody) bp->body->SetAwake(true);
}

// ---- Registration -------------------------------------------------------------------------

void Physics2DWorld::AddCollider(Collider2D* c) {
  // Registering twice is harmless: an existing proxy ends the call.
  if (c->proxy_) return;
  auto cp = std::make_unique<Collider2DProxy>();
  cp->col = c;
  cp->transform = c->transform();
  cp->serial = nextSerial_++;
  c->proxy_ = cp.get();
  c->physics_ = this;
  // This finds the host body but creates no fixtures. They are built by the next SyncTransforms.
  ResolveAttachment(cp.get());
  colliders_.push_back(std::move(cp));
}

void Physics2DWorld::RemoveCollider(Collider2D* c) {
  Collider2DProxy* cp = c->proxy_;
  if (!cp) return;
  // Fixtures go first, while cp->body still tells which b2Body holds them. The erase from
  // colliders_ comes last because it frees cp.
  DestroyFixtures(cp);
  if (cp->body) {
    auto& v = cp->body->colliders;
    v.erase(std::remove(v.begin(), v.end(), cp), v.end());
    cp->body->massDirty = true;
  }
  c->proxy_ = nullptr;
  auto it = std::find_if(colliders_.begin(), colliders_.end(),
                         [cp](const auto& p) { return p.get() == cp; });
  if (it != colliders_.end()) colliders_.erase(it);
}

void Physics2DWorld::AddBody(Rigidbody2D* rb) {
  if (rb->proxy_) return;
  auto bp = std::make_unique<Body2DProxy>();
  bp->rb = rb;
  bp->transform = rb->transform();
  bp->serial = nextSerial_++;
  b2BodyDef def;
  def.type = ToB2(rb->bodyType);
  b2Transform pose = PoseOf(bp->transform);
  def.position = pose.p;
  def.angle = pose.q.GetAngle();
  // RemoveBody saves the velocities into these pending fields, so a body that is removed and added
  // again carries on at the same speed. Angular velocity is in degrees on the component and
  // radians in Box2D.
  def.linearVelocity = ToB2(rb->pendingVelocity_);
  def.angularVelocity = rb->pendingAngularVelocity_ * Mathf::Deg2Rad;
  // The proxy is held through a unique_ptr, so this address stays valid when bodies_ grows and
  // moves its elements.
  def.userData.pointer = reinterpret_cast<uintptr_t>(bp.get());
  bp->body = world2d_->CreateBody(&def);
  bp->bodyType = rb->bodyType;
  // Recording the pose just used keeps the first SyncBody from placing the body a second time.
  bp->syncedVersion = bp->transform->version();
  bp->syncedPosition = pose.p;
  bp->syncedAngle = def.angle;
  bp->syncedZ = bp->transform->position().z;
  bp->syncedRotation = bp->transform->rotation();
  rb->proxy_ = bp.get();
  rb->physics_ = this;
  bodies_.push_back(std::move(bp));
  // The new body may be nearer to existing colliders than their present host. The search is left
  // to the next SyncTransforms, so several additions and removals share one pass.
  attachDirty_ = true;
}

void Physics2DWorld::RemoveBody(Rigidbody2D* rb) {
  Body2DProxy* bp = rb->proxy_;
  if (!bp) return;
  // Destroying a b2Body also frees its fixtures, so each collider must drop its fixture pointers
  // and host before that. DestroyFixtures leaves bp->colliders alone, which keeps this loop valid.
  for (Collider2DProxy* cp : bp->colliders) {
    DestroyFixtures(cp);
    cp->body = nullptr;
  }
  // Velocities have to be read before DestroyBody frees the body.
  rb->pendingVelocity_ = FromB2(bp->body->GetLinearVelocity());
  rb->pendingAngularVelocity_ = bp->body->GetAngularVelocity() * Mathf::Rad2Deg;
  world2d_->DestroyBody(bp->body);
  rb->proxy_ = nullptr;
  auto it =
      std::find_if(bodies_.begin(), bodies_.end(), [bp](const auto& p) { return p.get() == bp; });
  if (it != bodies_.end()) bodies_.erase(it);
  attachDirty_ = true;
}

void Physics2DWorld::RefreshBody(Rigidbody2D* rb) {
  if (rb->proxy_) ApplyBodyFields(rb->proxy_, false);
}

void Physics2DWorld::ResolveAttachment(Collider2DProxy* cp) {
  // The nearest object up the chain that holds a simulated body; only objects that hold one
  // of ours are asked for their Rigidbody2D (a type test per component all the way up is dear).
  Rigidbody2D* rb = nullptr;
  // The walk starts at the collider's own object, so a body there wins over one on a parent.
  for (GameObject* g = cp->col->gameObject(); g && !rb; g = g->parent()) {
    const bool holdsBody = std::any_of(bodies_.begin(), bodies_.end(),
                                       [g](const auto& b) { return b->rb->gameObject() == g; });
    if (!holdsBody) continue;
    if (Rigidbody2D* r = g->GetComponent<Rigidbody2D>(); r && r->proxy_) rb = r;
  }
  Body2DProxy* bp = rb ? rb->proxy_ : nullptr;
  // Stored even when the host turns out unchanged; otherwise the old hash would trigger this
  // search again at every later move.
  cp->chainHash = ChainHash2D(cp->transform);
  if (bp == cp->body) return;
  // Must run while cp->body is still the old host, since the fixtures belong to that body.
  DestroyFixtures(cp);
  if (cp->body) {
    auto& v = cp->body->colliders;
    v.erase(std::remove(v.begin(), v.end(), cp), v.end());
    cp->body->massDirty = true;
  }
  cp->body = bp;
  if (bp) bp->colliders.push_back(cp);
  cp->dirty = true;
}

// ---- Fixtures -------------------------------------------------------------------------------

void Physics2DWorld::DestroyFixtures(Collider2DProxy* cp) {
  if (cp->ownBody) WakeAround(cp);  // nothing may stay asleep on a vanished static collider
  // Box2D recomputes mass data as each fixture is removed, and the fixtures left behind may fail
  // its inertia check. Fixed rotation skips that part until ResetMass runs.
  if (cp->body && !cp->fixtures.empty()) HoldRotation(cp->body);
  if (b2Body* host = cp->host())
    for (b2Fixture* f : cp->fixtures) host->DestroyFixture(f);
  cp->fixtures.clear();
  if (cp->ownBody) {
    world2d_->DestroyBody(cp->ownBody);
    cp->ownBody = nullptr;
  }
  cp->dirty = true;
}

void Physics2DWorld::BuildFixtures(Collider2DProxy* cp) {
  DestroyFixtures(cp);
  Collider2D* c = cp->col;
  Transform* t = cp->transform;
  cp->isTrigger = c->isTrigger;
  cp->offset = c->offset;
  ShapeDims(c, cp->dims);
  cp->scale = t->lossyScale();
  cp->syncedVersion = t->version();
  // Cleared after DestroyFixtures, which sets it. A collider whose shape proves unusable is also
  // clean from here on, so it is not rebuilt at every sync.
  cp->dirty = false;

  b2Transform colliderPose = PoseOf(t);
  b2Transform hostPose;
  if (cp->body) {
    // Uses the body's transform rather than the b2Body pose, because colliders are synced before
    // bodies and the b2Body may still be at its old place.
    hostPose = PoseOf(cp->body->transform);
    cp->onBodyObject = c->gameObject() == cp->body->rb->gameObject();
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = colliderPose.p;
    def.angle = colliderPose.q.GetAngle();
    cp->ownBody = world2d_->CreateBody(&def);
    hostPose = colliderPose;
  }
  // The collider's pose seen from its host. With an unrotated body at (10, 0) and a collider at
  // (12, 1), rel.p is (2, 1). For a collider with its own static body it is the identity.
  cp->rel = b2MulT(hostPose, colliderPose);
  const Vector2 s{cp->scale.x, cp->scale.y};
  // Scales in the collider's frame first, then moves into the host's. With scale (-2, 1) and rel.p
  // (2, 1) unrotated, local (1, 0) becomes (-2, 0) and then (0, 1).
  auto toHost = [&](Vector2 local) {
    b2Vec2 scaled(local.x * s.x, local.y * s.y);
    return b2Mul(cp->rel, scaled);
  };

  b2FixtureDef def;
  // On a Rigidbody2D this density sets how mass is shared between shapes; ResetMass then scales
  // the total to the component's mass.
  def.density = 1.0f;
  def.friction = 0.4f;
  def.isSensor = cp->isTrigger;
  def.userData.pointer = reinterpret_cast<uintptr_t>(cp);
  b2Body* host = cp->host();
  if (cp->body) HoldRotation(cp->body);
  auto addPolygon = [&](const std::vector<b2Vec2>& pts) {
    b2PolygonShape poly;
    // Set builds a convex hull, so the reversed corner order produced by mirroring does no harm.
    // CreateFixture clones the shape, so a local one is enough.
    poly.Set(pts.data(), int32(pts.size()));
    def.shape = &poly;
    cp->fixtures.push_back(host->CreateFixture(&def));
  };
  switch (c->kind()) {
    case Collider2D::Kind::Box: {
      Vector2 h{std::fabs(cp->dims[0]) * 0.5f, std::fabs(cp->dims[1]) * 0.5f};
      Vector2 o = cp->offset;
      std::vector<b2Vec2> pts = {toHost({o.x - h.x, o.y - h.y}), toHost({o.x + h.x, o.y - h.y}),
                                 toHost({o.x + h.x, o.y + h.y}), toHost({o.x - h.x, o.y + h.y})};
      if (IsUsablePolygon(pts)) addPolygon(pts);
      break;
    }
    case Collider2D::Kind::Circle: {
      b2CircleShape circle;
      circle.m_p = toHost(cp->offset);
      // A circle cannot be stretched, so the larger axis scale wins: radius 0.5 at scale (2, -3)
      // gives 1.5. The lower bound keeps a zero radius from making an empty shape.
      circle.m_radius = std::max(std::fabs(cp->dims[0]) * std::max(std::fabs(s.x), std::fabs(s.y)),
                                 b2_linearSlop);
      def.shape = &circle;
      cp->fixtures.push_back(host->CreateFixture(&def));
      break;
    }
    case Collider2D::Kind::Polygon: {
      std::vector<b2Vec2> outline;
      for (size_t i = 0; i + 1 < cp->dims.size(); i += 2)
        outline.push_back(toHost(Vector2{cp->dims[i], cp->dims[i + 1]} + cp->offset));
      // A concave outline becomes several convex fixtures that all point back to the same collider
      // proxy.
      auto pieces = SplitConvex(outline);
      if (pieces.empty() && outline.size() >= 3)
        Log::Warning("[physics] PolygonCollider2D on \"" + c->gameObject()->name() +
                     "\": outline is degenerate; the collider has no shape");
      for (auto& piece : pieces) addPolygon(piece);
      break;
    }
  }
  if (cp->body) cp->body->massDirty = true;
}

void Physics2DWorld::WakeAround(Collider2DProxy* cp) {
  // Wakes dynamic bodies whose bounding boxes overlap those of the fixtures, so near neighbours
  // may wake too. Returning true keeps the query going.
  struct Waker : b2QueryCallback {
    bool ReportFixture(b2Fixture* f) override {
      if (f->GetBody()->GetType() == b2_dynamicBody) f->GetBody()->SetAwake(true);
      return true;
    }
  } waker;
  for (b2Fixture* f : cp->fixtures) world2d_->QueryAABB(&waker, f->GetAABB(0));
}

// ---- Sync -----------------------------------------------------------------------------------

void Physics2DWorld::SyncCollider(Collider2DProxy* cp) {
  Collider2D* c = cp->col;
  Transform* t = cp->transform;
  bool moved = t->version() != cp->syncedVersion;
  if (moved) {
    cp->syncedVersion = t->version();
    if (ChainHash2D(t) != cp->chainHash) ResolveAttachment(cp);
    Vector3 s = t->lossyScale();
    if (!(s == cp->scale)) {
      // A zero-offset box or circle is unchanged by a flip, so scale going from (2, 1) to (-2, 1)
      // needs no rebuild. A polygon or an offset shape would land elsewhere.
      bool symmetric = c->kind() != Collider2D::Kind::Polygon && cp->offset == Vector2::Zero();
      if (!symmetric || !SameUpToMirror(s, cp->scale)) cp->dirty = true;
    }
  }
  if (c->isTrigger != cp->isTrigger) {
    // The sensor flag can be switched on live fixtures, so a trigger change alone costs no
    // rebuild.
    for (b2Fixture* f : cp->fixtures) f->SetSensor(c->isTrigger);
    cp->isTrigger = c->isTrigger;
  }
  if (!(c->offset == cp->offset) || !SameDims(c, cp->dims)) cp->dirty = true;
  if (cp->dirty || !cp->host()) {
    BuildFixtures(cp);
    return;
  }
  if (!moved) return;
  if (cp->ownBody) {
    b2Transform pose = PoseOf(t);
    WakeAround(cp);  // what rested on it at the old place
    // SetTransform updates the fixtures' bounding boxes at once, so the second WakeAround searches
    // the new place.
    cp->ownBody->SetTransform(pose.p, pose.q.GetAngle());
    WakeAround(cp);
  } else if (!cp->onBodyObject) {
    // A child collider's transform also changes when its body moves, though its place on the body
    // stays the same. If both shift by 5 units, rel is unchanged and the fixtures stay. The
    // tolerances, about 1e-5 units and 1e-6 radians, absorb round-off.
    b2Transform rel = b2MulT(PoseOf(cp->body->transform), PoseOf(t));
    if (b2DistanceSquared(rel.p, cp->rel.p) > 1e-10f ||
        std::fabs(rel.q.GetAngle() - cp->rel.q.GetAngle()) > 1e-6f)
      BuildFixtures(cp);
  }
}

void Physics2DWorld::ApplyBodyFields(Body2DProxy* bp, bool force) {
  Rigidbody2D* rb = bp->rb;
  b2Body* body = bp->body;
  if (force || rb->bodyType != bp->bodyType) {
    bp->bodyType = rb->bodyType;
    // SetType recomputes mass data, so rotation has to be held before it.
    HoldRotation(bp);
    body->SetType(ToB2(rb->bodyType));
    bp->massDirty = true;
  }
  if (force || rb->simulated != bp->simulated) {
    bp->simulated = rb->simulated;
    body->SetEnabled(rb->simulated);
  }
  if (force || rb->gravityScale != bp->gravityScale) {
    bp->gravityScale = rb->gravityScale;
    body->SetGravityScale(rb->gravityScale);
  }
  if (force || rb->drag != bp->drag || rb->angularDrag != bp->angularDrag) {
    bp->drag = rb->drag;
    bp->angularDrag = rb->angularDrag;
    body->SetLinearDamping(std::max(rb->drag, 0.0f));
    body->SetAngularDamping(std::max(rb->angularDrag, 0.0f));
  }
  if (force || rb->constraints != bp->constraints) {
    bp->constraints = rb->constraints;  // the rotation flag is applied by ResetMass
    bp->massDirty = true;
  }
  if (rb->mass != bp->mass) {
    bp->mass = rb->mass;
    bp->massDirty = true;
  }
  // Runs once after all fields are compared, so several mass-related changes share one
  // recomputation.
  if (bp->massDirty) ResetMass(bp);
}

void Physics2DWorld::ResetMass(Body2DProxy* bp) {
  bp->massDirty = false;
  b2Body* body = bp->body;
  // Constraint bit 4 freezes rotation; bits 1 and 2 freeze x and y in SyncBody.
  const bool turns = !(int(bp->constraints) & 4);
  // While rotation is fixed the live angular velocity is zero, so the spin saved by HoldRotation
  // is used instead.
  const float w = body->IsFixedRotation() ? bp->heldAngularVelocity : body->GetAngularVelocity();
  bp->heldAngularVelocity = 0;
  auto setRotation = [&](bool fixed) {
    if (body->IsFixedRotation() == fixed) return;
    body->SetFixedRotation(fixed);
    if (!fixed) body->SetAngularVelocity(w);
  };
  if (body->GetType() != b2_dynamicBody) {
    setRotation(!turns);  // no inertia to check: Box2D gives these bodies none
    return;
  }
  const bool safe = InertiaIsSafe(body);
  if (turns && !safe && !bp->rotationRefused)
    Log::Warning("[physics] Rigidbody2D on \"" + bp->rb->gameObject()->name() +
                 "\": its colliders lie too far from it for their size; it does not rotate");
  // Remembered so the warning appears once, and again only after the body has become able to turn
  // in between.
  bp->rotationRefused = turns && !safe;
  setRotation(!(turns && safe));
  // Needed even when the rotation flag did not change, because the fixtures may have.
  body->ResetMassData();
  b2MassData md;
  body->GetMassData(&md);
  float mass = bp->rb->mass > 0 ? bp->rb->mass : 1e-4f;
  // Inertia grows in step with mass. A 2 by 1 box at density 1 has mass 2 and inertia 0.83; a
  // component mass of 6 triples it to 2.5. With no fixture mass there is nothing to scale, and the
  // test avoids dividing by zero.
  if (md.mass > 0) md.I *= mass / md.mass;
  md.mass = mass;
  body->SetMassData(&md);
}

void Physics2DWorld::SyncBody(Body2DProxy* bp) {
  ApplyBodyFields(bp, false);
  b2Body* body = bp->body;
  Transform* t = bp->transform;
  // A requested position replaces the transform's x and y, while the angle still comes from the
  // transform.
  if (t->version() != bp->syncedVersion || bp->hasMovePosition) {
    b2Transform pose = PoseOf(t);
    if (bp->hasMovePosition) pose.p = ToB2(bp->movePosition);
    body->SetTransform(pose.p, pose.q.GetAngle());
    if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
    bp->syncedVersion = t->version();
    bp->syncedPosition = pose.p;
    bp->syncedAngle = pose.q.GetAngle();
    bp->syncedZ = t->position().z;
    bp->syncedRotation = t->rotation();
  }
  int c = int(bp->constraints);
  // Frozen axes lose their velocity at each sync, since contacts in an earlier step may have given
  // them some.
  if (c & 3) {
    b2Vec2 v = body->GetLinearVelocity();
    if (c & 1) v.x = 0;
    if (c & 2) v.y = 0;
    body->SetLinearVelocity(v);
  }
  if (bp->pendingForce.x != 0 || bp->pendingForce.y != 0) {
    body->ApplyForceToCenter(bp->pendingForce, true);
    // Box2D has taken the force by now; clearing it stops another sync before the step from adding
    // it twice.
    bp->pendingForce.SetZero();
  }
  // Taken after the constraints are applied and before the solver alters the velocity in contacts.
  bp->preStepVelocity = FromB2(body->GetLinearVelocity());
}

void Physics2DWorld::SyncTransforms() {
  if (attachDirty_) {
    attachDirty_ = false;
    for (auto& cp : colliders_) ResolveAttachment(cp.get());
  }
  // Colliders go before bodies because building or removing fixtures holds rotation and marks the
  // mass dirty. SyncBody then restores both in the same pass, before anything steps.
  for (auto& cp : colliders_) SyncCollider(cp.get());
  anyKinematic_ = false;
  for (auto& bp : bodies_) {
    SyncBody(bp.get());
    anyKinematic_ |= bp->body->GetType() == b2_kinematicBody && bp->body->IsEnabled();
  }
}

}  // namespace tickle
