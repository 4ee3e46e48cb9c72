// 2D queries: line casts (with the colliders containing the start), point overlaps, and the
// engine-style Physics2D helpers on the current world.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box2d_proxy.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_world.h"
#include "engine/physics/rigidbody2d.h"

namespace tickle {

namespace {

// Null when no world is current; the helpers at the end of the file then return their fallback
// values.
Physics2DWorld* CurrentPhysics2D() {
  World* w = World::Current();
  return w ? w->System<Physics2DWorld>() : nullptr;
}

// Collects the colliders that contain a point. The tree query offers fixtures whose boxes overlap,
// so each still needs the exact point test.
struct Containing : b2QueryCallback {
  b2Vec2 point;
  std::vector<Collider2DProxy*> found;
  bool ReportFixture(b2Fixture* f) override {
    auto* cp = reinterpret_cast<Collider2DProxy*>(f->GetUserData().pointer);
    // A collider may own several fixtures, and a point on a shared edge can lie in two; the search
    // lists the collider once.
    if (cp && f->TestPoint(point) && std::find(found.begin(), found.end(), cp) == found.end())
      found.push_back(cp);
    // Returning false would end the query at the first fixture.
    return true;
  }
};

std::vector<Collider2DProxy*> ProxiesContaining(b2World& world, b2Vec2 p) {
  Containing q;
  q.point = p;
  b2AABB box;
  // The small margin gives the query box some area; it only widens the candidate set, as the exact
  // test still uses the point itself.
  box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
  world.QueryAABB(&q, box);
  return q.found;
}

}  // namespace

// Returns at most one hit per collider, nearest first: colliders around the start come from a
// point query, the rest from a ray cast, and both are merged by fraction.
std::vector<RaycastHit2D> Physics2DWorld::LinecastAll(Vector2 a, Vector2 b) {
  SyncTransforms();
  std::vector<RaycastHit2D> hits;
  Vector2 d = b - a;
  float length = d.Magnitude();
  // Start hits have no surface normal, so they face back along the line: a cast from (0, 0) to (4,
  // 0) gives (-1, 0). A zero-length line gives a zero normal and avoids the division.
  Vector2 back = length > 0 ? -(d / length) : Vector2{};
  // Box2D's ray cast skips convex shapes that contain its start, so these are added separately at
  // fraction 0.
  for (Collider2DProxy* cp : ProxiesContaining(*world2d_, ToB2(a)))
    hits.push_back({cp->col, a, back, 0.0f, 0.0f});
  // A ray needs a direction; when both ends coincide, only the start hits remain.
  if (length > 0) {
    struct Along : b2RayCastCallback {
      std::vector<RaycastHit2D>* hits;
      float length;
      float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                          float fraction) override {
        auto* cp = reinterpret_cast<Collider2DProxy*>(f->GetUserData().pointer);
        if (!cp) return 1;
        // Another piece of a collider already listed replaces its hit only when nearer, so a start
        // hit at fraction 0 stays.
        auto same = std::find_if(hits->begin(), hits->end(),
                                 [cp](const RaycastHit2D& h) { return h.collider == cp->col; });
        RaycastHit2D hit{cp->col, FromB2(point), FromB2(normal), fraction, fraction * length};
        if (same == hits->end()) {
          hits->push_back(hit);
        } else if (fraction < same->fraction) {
          *same = hit;  // a concave collider's nearer piece
        }
        return 1;  // keep going: every collider is wanted
      }
    } along;
    along.hits = &hits;
    along.length = length;
    world2d_->RayCast(&along, ToB2(a), ToB2(b));
  }
  // Box2D reports fixtures in no distance order. The stable sort keeps start hits, added first,
  // ahead of others at fraction 0.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& x, const RaycastHit2D& y) {
    return x.fraction < y.fraction;
  });
  return hits;
}

// Runs the full cast and takes the nearest hit; a miss yields a hit that tests false.
RaycastHit2D Physics2DWorld::Linecast(Vector2 a, Vector2 b) {
  auto hits = LinecastAll(a, b);
  return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<Collider2D*> Physics2DWorld::OverlapPointAll(Vector2 p) {
  SyncTransforms();
  std::vector<Collider2D*> out;
  for (Collider2DProxy* cp : ProxiesContaining(*world2d_, ToB2(p))) out.push_back(cp->col);
  return out;
}

// Among overlapping colliders the lowest z wins, so -1 beats 0; on a tie the first one reported
// stays.
Collider2D* Physics2DWorld::OverlapPoint(Vector2 p) {
  auto all = OverlapPointAll(p);
  Collider2D* best = nullptr;
  for (Collider2D* c : all)
    if (!best || c->transform()->position().z < best->transform()->position().z) best = c;
  return best;
}

Rigidbody2D* RaycastHit2D::rigidbody() const {
  return collider ? collider->attachedRigidbody() : nullptr;
}

Transform* RaycastHit2D::transform() const {
  if (Rigidbody2D* rb = rigidbody()) return rb->transform();
  return collider ? collider->transform() : nullptr;
}

namespace Physics2D {
std::vector<RaycastHit2D> LinecastAll(Vector2 a, Vector2 b) {
  Physics2DWorld* p = CurrentPhysics2D();
  return p ? p->LinecastAll(a, b) : std::vector<RaycastHit2D>{};
}
RaycastHit2D Linecast(Vector2 a, Vector2 b) {
  Physics2DWorld* p = CurrentPhysics2D();
  return p ? p->Linecast(a, b) : RaycastHit2D{};
}
Collider2D* OverlapPoint(Vector2 p) {
  Physics2DWorld* w = CurrentPhysics2D();
  return w ? w->OverlapPoint(p) : nullptr;
}
std::vector<Collider2D*> OverlapPointAll(Vector2 p) {
  Physics2DWorld* w = CurrentPhysics2D();
  return w ? w->OverlapPointAll(p) : std::vector<Collider2D*>{};
}
Vector2 gravity() {
  Physics2DWorld* w = CurrentPhysics2D();
  return w ? w->gravity() : Vector2{0, -9.81f};
}
// Without a current world the value is dropped, not kept for a later one.
void SetGravity(Vector2 g) {
  if (Physics2DWorld* w = CurrentPhysics2D()) w->SetGravity(g);
}
void SyncTransforms() {
  if (Physics2DWorld* w = CurrentPhysics2D()) w->SyncTransforms();
}
}  // namespace Physics2D

}  // namespace tickle
