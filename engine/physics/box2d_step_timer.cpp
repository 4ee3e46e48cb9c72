// Box2D's step timer, without the clock.
//
// b2World::Step times its phases for b2World::GetProfile with b2Timer, which reads the wall
// clock (gettimeofday) several times a step: in a headless search, which plays millions of
// steps, that was the dearest single call of the 2D step. Nothing of ours reads the profile, so
// the timer is defined here as one that reads no clock. Box2D calls its timer through the
// dynamic linker, and this library comes before libbox2d in the lookup order of every program
// that links it, so these definitions are the ones Box2D's own step calls. Where they were not
// (a program that loads libbox2d first), the profile would merely be measured again: what a
// step simulates never depends on it.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() = default;

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
